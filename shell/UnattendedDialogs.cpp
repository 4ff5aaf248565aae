#include "shell/UnattendedDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <cstdio>

namespace shell {

TUnattendedDialogs::TUnattendedDialogs() {
    QApplication::instance()->installEventFilter(this);
}

TUnattendedDialogs::~TUnattendedDialogs() {
    QApplication::instance()->removeEventFilter(this);
}

bool TUnattendedDialogs::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Show) return false;
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (!dialog || dialog->windowModality() == Qt::NonModal) return false;
    auto* box = qobject_cast<QMessageBox*>(dialog);
    QString text = box ? box->text() : dialog->windowTitle();
    if (box && !box->informativeText().isEmpty()) text += "\n" + box->informativeText();
    fprintf(stderr, "quillpost: %s\n", qPrintable(text));
    fflush(stderr);
    failed_ = true;
    // The dialog's own loop starts only once it shows, so it is closed from
    // there; the run then ends at once.
    QTimer::singleShot(0, dialog, [dialog = QPointer<QDialog>(dialog)] {
        if (dialog) dialog->done(QDialog::Rejected);
        QCoreApplication::exit(1);
    });
    return false;
}

} // namespace shell
