#include "shell/MainForm.h"
#include "shell/PrintCommand.h"

#include <QApplication>

int main(int argc, char** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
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
