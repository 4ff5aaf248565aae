#pragma once

#include "layout/FormControls.h"

#include <string>
#include <vector>

namespace layout {

class TCell;

// A printing copy's stand-in for a live control: the control's size and
// what it showed when the copy was made, printed inside its outline.
class TPrintedControl : public TFormControlBase {
public:
    explicit TPrintedControl(const TFormControlObj& Source);

    int WinWidth() const override { return Width; }
    int WinHeight() const override { return Height; }
    bool OnBaseline() const override { return Baseline; }
    bool HasWindow() const override { return false; }
    void ShowAt(int, int) override { IsDisplayed = true; }
    void Hide() override {}
    bool PrintsAsEllipse() const override { return Ellipse; }
    void DrawPrinted(platform::Canvas& Canvas, const platform::Rect& Box) const override;

    int Width = 0, Height = 0;
    bool Baseline = false, Ellipse = false, Checked = false;
    std::vector<std::string> Lines;
    platform::Font Font;
};

// Gives a printing copy (TSectionList::Duplicate, whose paragraphs have no
// controls) stand-ins for the controls of Source at the same places, held
// by a form of Copy's document. Source and Copy must have the same shape.
void CopyControlsForPrinting(const TCell& Source, TCell& Copy, TDocumentState& CopyDoc);

} // namespace layout
