#pragma once

#include "platform/QtFormWidgets.h"

#include <memory>

class QPainter;
class QRect;
class QWidget;

namespace viewer {

// The window a document's form controls live in. The paragraphs that draw
// the controls move them into place; a picture of the document then takes
// their looks from the widgets themselves.
class FormPanel {
public:
    FormPanel();
    ~FormPanel();

    // The surface the document creates its controls on.
    platform::FormSurface* Surface() { return &FormSurface; }
    QWidget& Widget() { return *Panel; }
    // Paints every shown control that meets Area at its place in the panel.
    void PaintControls(QPainter& Painter, const QRect& Area) const;

private:
    std::unique_ptr<QWidget> Panel;
    platform::QtFormSurface FormSurface;
};

} // namespace viewer
