#include "platform/ProgramFile.h"
#include "shell/MainForm.h"
#include "shell/PrintCommand.h"
#include "shell/StartCommand.h"
#include "shell/UnattendedDialogs.h"
#include "viewer/PageAccessible.h"

#include <QApplication>

#include <filesystem>
#include <iostream>
#include <optional>

int main(int argc, char** argv) {
    platform::TakeLauncherNote();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    // Help and refused options need no screen, so they come before Qt.
    if (const auto status = shell::RunStartCommand(
            args, std::filesystem::path(argv[0]).filename().string(), std::cout, std::cerr))
        return *status;
    // Printing to a file shows no window, so it runs where there is no screen.
    if (shell::IsPrintCommand(args) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    viewer::InstallPageAccessible();
    shell::StartOptions start = shell::ParseCommandLine(QCoreApplication::arguments());
    // No one answers a dialog in these runs: its text goes to standard error.
    std::optional<shell::TUnattendedDialogs> unattended;
    if (shell::IsPrintCommand(args) || start.unattended()) unattended.emplace();
    const auto failed = [&] { return unattended && unattended->Failed(); };
    if (const auto status = shell::RunPrintCommand(args, platform::ProgramFile().toStdString()))
        return failed() ? 1 : *status;
    shell::TMainForm window(std::move(start));
    if (!window.FormShow()) return failed() ? 1 : window.EndStatus();
    if (failed()) return 1;
    window.show();
    const int status = app.exec();
    return failed() ? 1 : status;
}
