#pragma once

#include <QApplication>
#include <QTimer>

#include <functional>

namespace testsupport {

// Answers the next modal dialog of type D as soon as it is up, so that the
// call that opens it can run to its end; modal dialogs of other types (a
// progress or transmission dialog) are left to run.
template <class D> void answerNextModal(std::function<void(D&)> answer) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        if (auto* d = dynamic_cast<D*>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            answer(*d);
        }
    });
    poll->start(20);
}

} // namespace testsupport
