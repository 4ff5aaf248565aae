#include "shell/MainForm.h"
#include "shell/PrintCommand.h"
#include "shell/StartCommand.h"

#include <QApplication>

#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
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
    if (const auto status =
            shell::RunPrintCommand(args, QCoreApplication::applicationFilePath().toStdString()))
        return *status;
    shell::TMainForm window(shell::ParseCommandLine(QCoreApplication::arguments()));
    if (!window.FormShow()) return 0;
    window.show();
    return app.exec();
}
