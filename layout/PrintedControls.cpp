#include "layout/PrintedControls.h"

#include "layout/DocumentState.h"
#include "layout/HtmlTable.h"
#include "layout/Section.h"

#include "platform/Unicode.h"

#include <algorithm>

namespace layout {

using platform::Canvas;

namespace {

// The copy's controls: sizes stay as measured on screen.
class TPrintedForm : public ThtmlFormBase {
public:
    void MeasureControls(Canvas&) override {}
    std::vector<TFormControlBase*> Controls() const override {
        std::vector<TFormControlBase*> out;
        for (const auto& c : Items) out.push_back(c.get());
        return out;
    }
    std::vector<std::unique_ptr<TPrintedControl>> Items;
};

void copyControls(const TCell& source, TCell& copy, TPrintedForm& form) {
    const int n = std::min(source.Count(), copy.Count());
    for (int i = 0; i < n; ++i) {
        if (const auto* s = dynamic_cast<const TSection*>(&source[i])) {
            auto* c = dynamic_cast<TSection*>(&copy[i]);
            if (!c) continue;
            c->FormControls.clear();
            for (const TFormControlBase* b : s->FormControls)
                if (const auto* obj = dynamic_cast<const TFormControlObj*>(b)) {
                    form.Items.push_back(std::make_unique<TPrintedControl>(*obj));
                    c->FormControls.push_back(form.Items.back().get());
                }
        } else if (const auto* st = dynamic_cast<const ThtmlTable*>(&source[i])) {
            auto* ct = dynamic_cast<ThtmlTable*>(&copy[i]);
            if (!ct) continue;
            copyControls(st->Caption->Cell, ct->Caption->Cell, form);
            for (std::size_t r = 0; r < std::min(st->Rows.size(), ct->Rows.size()); ++r)
                for (std::size_t k = 0; k < std::min(st->Rows[r]->size(), ct->Rows[r]->size()); ++k)
                    copyControls((*st->Rows[r])[k]->Cell, (*ct->Rows[r])[k]->Cell, form);
        }
    }
}

} // namespace

TPrintedControl::TPrintedControl(const TFormControlObj& Source)
    : Width(Source.WinWidth()), Height(Source.WinHeight()), Baseline(Source.OnBaseline()),
      Ellipse(Source.PrintsAsEllipse()), Checked(Source.ShownChecked()), Lines(Source.ShownText()),
      Font(Source.Window() ? Source.Window()->font() : platform::Font{}) {
    Pos = Source.Pos;
}

void TPrintedControl::DrawPrinted(Canvas& Canvas, const platform::Rect& Box) const {
    if (Checked) {
        // A cross in a box, a dot in a circle.
        const platform::Rect in{Box.left + 3, Box.top + 3, Box.right - 3, Box.bottom - 3};
        if (Ellipse) {
            const platform::Colour black = 0;
            Canvas.drawEllipse(in, 0, &black);
        } else {
            Canvas.drawLine({in.left, in.top}, {in.right, in.bottom}, 0);
            Canvas.drawLine({in.left, in.bottom}, {in.right, in.top}, 0);
        }
    }
    if (Lines.empty()) return;
    Canvas.setFont(Font);
    const platform::TextMetrics m = Canvas.textMetrics();
    if (m.height <= 0) return;
    int baseline = Box.top + 2 + m.height - m.descent;
    for (const std::string& line : Lines) {
        if (baseline > Box.bottom) break;
        Canvas.drawText(Box.left + 3, baseline, platform::utf16FromUtf8(line), 0, &Box);
        baseline += m.height;
    }
}

void CopyControlsForPrinting(const TCell& Source, TCell& Copy, TDocumentState& CopyDoc) {
    auto form = std::make_unique<TPrintedForm>();
    copyControls(Source, Copy, *form);
    if (!form->Items.empty()) CopyDoc.DocForms.push_back(std::move(form));
}

} // namespace layout
