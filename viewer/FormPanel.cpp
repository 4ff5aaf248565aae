/*
 * Owns the widget that a document's form controls live in, and paints those controls into
 * pictures.
 */
#include "viewer/FormPanel.h"

#include <QPainter>
#include <QWidget>

namespace viewer {

// Panel is created first because FormSurface is built on its pointer.
FormPanel::FormPanel() : Panel(std::make_unique<QWidget>()), FormSurface(Panel.get()) {}

FormPanel::~FormPanel() = default;

// Only direct children are visited, since DrawChildren makes each render its own.
void FormPanel::PaintControls(QPainter& Painter, const QRect& Area) const {
    for (QWidget* Child : Panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!Child->isHidden() && Child->geometry().intersects(Area))
            Child->render(&Painter, Child->pos(), QRegion(), QWidget::DrawChildren);
}

} // namespace viewer
