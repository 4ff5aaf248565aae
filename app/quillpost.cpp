#include "shell/MainForm.h"
#include "shell/PrintCommand.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    if (const auto status =
            shell::RunPrintCommand(args, QCoreApplication::applicationFilePath().toStdString()))
        return *status;
    shell::TMainForm window(shell::ParseCommandLine(QCoreApplication::arguments()));
    if (!window.FormShow()) return 0;
    window.show();
    return app.exec();
}
