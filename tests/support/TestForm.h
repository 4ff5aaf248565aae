#pragma once

#include "shell/MainForm.h"

#include <QString>
#include <QStringList>

namespace testsupport {

// The main window with its message boxes caught, so that a test reads what
// they would have said instead of waiting for someone to close them.
class Form : public shell::TMainForm {
public:
    using TMainForm::TMainForm;
    QStringList messages, errors;

protected:
    void ShowMessage(const QString& text) override { messages << text; }
    void ShowError(const QString& text) override { errors << text; }
};

// The window started on this program file, without the About box of a first
// run. Another window of the test answers no hand-off while the test's one
// thread waits for it, so a start never waits.
inline shell::StartOptions start(const QString& program, const QString& argument = {}) {
    shell::StartOptions o;
    o.executable = program;
    o.argument = argument;
    o.showAbout = false;
    o.handOffMilliseconds = 0;
    return o;
}

} // namespace testsupport
