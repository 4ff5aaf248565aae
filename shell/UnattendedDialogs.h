#pragma once

#include <QObject>

namespace shell {

// The modes that run with no one at the screen (--grab, --exit-after-paint,
// --print, --print-all) must never wait for an answer. While this lives,
// every modal dialog that comes up has its text written to standard error
// and is closed, and the run ends with status 1.
class TUnattendedDialogs : public QObject {
public:
    TUnattendedDialogs();
    ~TUnattendedDialogs() override;

    // A dialog came up: the run has failed.
    bool Failed() const { return failed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool failed_ = false;
};

} // namespace shell
