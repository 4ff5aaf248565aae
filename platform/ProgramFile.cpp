/*
 * Works out which file and folders the program belongs to. The launcher's note, read on first use
 * and cached, decides between the portable case and a plain start for ProgramFile(),
 * ProgramFolder() and RuntimeFolder(). PortableStub() and ProgramDataFolder() leave the note aside
 * and search from the program path they are given.
 */
#include "platform/ProgramFile.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace platform {

namespace {

// Read once: the launcher's note lives in our environment only until main
// takes it out.
QString& launcherNote() {
    static QString note = qEnvironmentVariable(ProgramFileVariable);
    return note;
}

} // namespace

void TakeLauncherNote() {
    // The value must be cached before the variable goes, or every later call would see a plain
    // start.
    launcherNote();
    qunsetenv(ProgramFileVariable);
}

QString ProgramFile() {
    const QString& note = launcherNote();
    return note.isEmpty() ? QCoreApplication::applicationFilePath() : note;
}

QString ProgramFolder() {
    return QFileInfo(ProgramFile()).absolutePath();
}

QString RuntimeFolder() {
    // The carried loader is the process's executable, at the runtime's root.
    return launcherNote().isEmpty() ? QString() : QCoreApplication::applicationDirPath();
}

std::filesystem::path PortableStub(const std::filesystem::path& program) {
    const std::filesystem::path folder = program.parent_path();
    for (const auto& candidate : {folder / "quillpost-portable",
                                  folder / ".." / "lib" / "quillpost" / "quillpost-portable"}) {
        const std::filesystem::path file = candidate.lexically_normal();
        std::error_code ec;
        if (std::filesystem::is_regular_file(file, ec)) return file;
    }
    return {};
}

std::filesystem::path ProgramDataFolder(const std::filesystem::path& program) {
    const std::filesystem::path folder = program.parent_path();
    std::error_code ec;
    if (std::filesystem::is_directory(folder / "demoweb", ec)) return folder;
    // This path is returned without a check that it exists.
    return (folder / ".." / "share" / "quillpost").lexically_normal();
}

} // namespace platform
