/*
 * Gives a printing copy fixed pictures of the form controls its source shows.
 * CopyControlsForPrinting walks source and copy in step, makes a TPrintedControl for each
 * TFormControlObj and stores them in a form that the copy's document owns. The copy's paragraphs
 * hold plain pointers into that form, and TSection::DrawLineText frames each control before
 * calling DrawPrinted.
 */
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
        std::vector<TFormControlBase*> Out;
        for (const auto& C : Items) Out.push_back(C.get());
        return Out;
    }
    // Held by pointer so that a control keeps its address while the list grows; the paragraphs
    // already point at it.
    std::vector<std::unique_ptr<TPrintedControl>> Items;
};

void copyControls(const TCell& From, TCell& Into, TPrintedForm& Form) {
    // Just the sections both sides have are walked, and the same goes for rows and cells.
    const int N = std::min(From.Count(), Into.Count());
    for (int I = 0; I < N; ++I) {
        if (const auto* S = dynamic_cast<const TSection*>(&From[I])) {
            auto* C = dynamic_cast<TSection*>(&Into[I]);
            if (!C) continue;
            C->FormControls.clear();
            for (const TFormControlBase* B : S->FormControls)
                if (const auto* Obj = dynamic_cast<const TFormControlObj*>(B)) {
                    Form.Items.push_back(std::make_unique<TPrintedControl>(*Obj));
                    C->FormControls.push_back(Form.Items.back().get());
                }
        } else if (const auto* St = dynamic_cast<const ThtmlTable*>(&From[I])) {
            auto* Ct = dynamic_cast<ThtmlTable*>(&Into[I]);
            if (!Ct) continue;
            copyControls(St->Caption->Cell, Ct->Caption->Cell, Form);
            for (std::size_t R = 0; R < std::min(St->Rows.size(), Ct->Rows.size()); ++R)
                for (std::size_t K = 0; K < std::min(St->Rows[R]->size(), Ct->Rows[R]->size()); ++K)
                    copyControls((*St->Rows[R])[K]->Cell, (*Ct->Rows[R])[K]->Cell, Form);
        }
    }
}

} // namespace

TPrintedControl::TPrintedControl(const TFormControlObj& Source)
    : Width(Source.WinWidth()), Height(Source.WinHeight()), Baseline(Source.OnBaseline()),
      Ellipse(Source.PrintsAsEllipse()), Checked(Source.ShownChecked()), Lines(Source.ShownText()),
      Font(Source.Window() ? Source.Window()->font() : platform::Font{}) {
    // The copied text still carries the control's mark at this index, and TSection::ControlAt
    // finds the control by it.
    Pos = Source.Pos;
}

void TPrintedControl::DrawPrinted(Canvas& Canvas, const platform::Rect& Box) const {
    if (Checked) {
        // A cross in a box, a dot in a circle.
        const platform::Rect In{Box.left + 3, Box.top + 3, Box.right - 3, Box.bottom - 3};
        if (Ellipse) {
            const platform::Colour Black = 0;
            Canvas.drawEllipse(In, 0, &Black);
        } else {
            Canvas.drawLine({In.left, In.top}, {In.right, In.bottom}, 0);
            Canvas.drawLine({In.left, In.bottom}, {In.right, In.top}, 0);
        }
    }
    if (Lines.empty()) return;
    Canvas.setFont(Font);
    const platform::TextMetrics M = Canvas.textMetrics();
    if (M.height <= 0) return;
    // The first baseline: with a top of 100, height 16 and descent 4 it is 114.
    int BaseY = Box.top + 2 + M.height - M.descent;
    for (const std::string& Line : Lines) {
        // A line with its baseline below the box is left out; one partly outside is clipped to it.
        if (BaseY > Box.bottom) break;
        Canvas.drawText(Box.left + 3, BaseY, platform::utf16FromUtf8(Line), 0, &Box);
        BaseY += M.height;
    }
}

void CopyControlsForPrinting(const TCell& Source, TCell& Copy, TDocumentState& CopyDoc) {
    auto Form = std::make_unique<TPrintedForm>();
    copyControls(Source, Copy, *Form);
    // Moving the owner leaves the form and its controls where they are, so the paragraphs'
    // pointers hold.
    if (!Form->Items.empty()) CopyDoc.DocForms.push_back(std::move(Form));
}

} // namespace layout
