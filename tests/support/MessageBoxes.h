#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <string>
#include <vector>

namespace testsupport {

// A message box that no one answers holds a test for ever. While this lives,
// each one that comes up is noted and closed, so a command that fails shows
// its text in the test's failure instead of hanging the run.
class MessageBoxes {
public:
    MessageBoxes() {
        QObject::connect(&poll_, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                shown.push_back(box->text().toStdString());
                box->done(QMessageBox::Ok);
            }
        });
        poll_.start(20);
    }
    std::vector<std::string> shown; // the texts of the boxes closed so far

private:
    QTimer poll_;
};

} // namespace testsupport
