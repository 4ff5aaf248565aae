#include "web/ProgramCall.h"

#include "platform/Exception.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace web {

namespace {

std::string writeResultFile(const TResults& All) {
    QTemporaryFile File(QDir::tempPath() + "/qpXXXXXX");
    File.setAutoRemove(false);
    const std::string Text = ResultFileText(All);
    if (!File.open() ||
        File.write(Text.data(), static_cast<qint64>(Text.size())) !=
            static_cast<qint64>(Text.size()) ||
        !File.flush())
        throw platform::EStreamError("Cannot write the results for the program to " +
                                     QDir::tempPath().toStdString());
    return QFileInfo(File).absoluteFilePath().toStdString();
}

// The program's path, or the code that says why there is none.
QString resolveProgram(const QString& Program, const QDir& ProgramDir, int& Code) {
    QString Path = ProgramDir.absoluteFilePath(Program);
    if (!Program.contains('/') && !QFileInfo(Path).isFile()) {
        Path = QStandardPaths::findExecutable(Program);
        if (Path.isEmpty()) {
            Code = 2;
            return {};
        }
    }
    const QFileInfo Info(Path);
    if (!Info.exists())
        Code = Info.absoluteDir().exists() ? 2 : 3;
    else if (!Info.isFile() || !Info.isExecutable())
        Code = 5;
    return Code ? QString() : Info.absoluteFilePath();
}

} // namespace

TCallOutcome CallProgram(const std::string& Program, const TResults& All,
                         const std::string& ProgramDir) {
    TCallOutcome Outcome;
    Outcome.ResultFile = writeResultFile(All);
    const QString Dir = QString::fromStdString(ProgramDir);
    const QString Path = resolveProgram(QString::fromStdString(Program), QDir(Dir), Outcome.Code);
    if (!Outcome.Code &&
        !QProcess::startDetached(Path, {QString::fromStdString(Outcome.ResultFile)}, Dir))
        Outcome.Code = 11;
    return Outcome;
}

std::string CallFailedMessage(const std::string& Program, int Code) {
    return "Call to " + Program + " failed code " + std::to_string(Code);
}

} // namespace web
