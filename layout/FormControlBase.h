#pragma once

#include "platform/Canvas.h"

#include <vector>

namespace layout {

// What a paragraph needs from a form control standing at one of its marker
// characters. The live controls (and their windows) are made by the form
// controls themselves; a control without a window still has a size.
class TFormControlBase {
public:
    virtual ~TFormControlBase() = default;

    int Pos = 0;              // marker position in its paragraph's text
    bool IsDisplayed = false; // placed by the last Draw since the last scroll

    virtual int WinWidth() const = 0;
    virtual int WinHeight() const = 0;
    // Check boxes and radio buttons sit on the baseline, the rest on the
    // bottom of the text band.
    virtual bool OnBaseline() const = 0;
    virtual bool HasWindow() const = 0;
    // Moves the window to (X, Y) of the paint panel and makes it visible.
    virtual void ShowAt(int X, int Y) = 0;
    virtual void Hide() = 0;
    // A radio button prints as an ellipse, other controls as a rectangle.
    virtual bool PrintsAsEllipse() const { return false; }
    // What a printout shows inside that outline (the value entered).
    virtual void DrawPrinted(platform::Canvas& Canvas, const platform::Rect& Box) const {
        (void)Canvas;
        (void)Box;
    }
};

// What the document needs from a form: sizing its controls before layout and
// reaching them for scrolling.
class ThtmlFormBase {
public:
    virtual ~ThtmlFormBase() = default;
    virtual void MeasureControls(platform::Canvas& Canvas) = 0;
    virtual std::vector<TFormControlBase*> Controls() const = 0;
};

} // namespace layout
