#include "shell/WindowContext.h"

#include <QWidget>

namespace shell {

void TWindowContext::Guarded(const std::function<void()>& work) const {
    try {
        work();
    } catch (const std::exception& e) {
        report(QString::fromLocal8Bit(e.what()));
    }
}

void TWindowContext::BringToFront() const {
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

} // namespace shell
