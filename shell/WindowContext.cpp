/*
 * Window and reporting helpers shared by the commands; `window` and `report` must be set before
 * they are used.
 */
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
    // Clears only the minimised bit, so a maximised window comes back maximised.
    if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

void TWindowContext::ShowTitle(const std::string& pageTitle) const {
    // Trims and collapses white space, so a title of blanks counts as untitled.
    const QString title = QString::fromStdString(pageTitle).simplified();
    window->setWindowTitle(title.isEmpty() ? caption : title + " - " + caption);
}

} // namespace shell
