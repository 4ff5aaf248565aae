#include "viewer/FormPanel.h"

#include <QPainter>
#include <QWidget>

namespace viewer {

FormPanel::FormPanel() : Panel(std::make_unique<QWidget>()), FormSurface(Panel.get()) {}

FormPanel::~FormPanel() = default;

void FormPanel::PaintControls(QPainter& Painter) const {
    for (QWidget* Child : Panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!Child->isHidden())
            Child->render(&Painter, Child->pos(), QRegion(), QWidget::DrawChildren);
}

} // namespace viewer
