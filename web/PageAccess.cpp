/*
 * Decides whether a protected page may open by asking a library on the reader's machine.
 * CheckPageAccess builds the library's file name from the entry, takes the first folder that holds
 * it and compares the level given for the owner with the entry's level. pageGuard wraps that check
 * in the guard used by the page lookup.
 */
#include "web/PageAccess.h"

#include "platform/ProgramFile.h"
#include "web/SecurityLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QStandardPaths>

namespace web {

namespace {

using GiveLevel = void (*)(std::int32_t number, std::int32_t* level);

// The library's level for `owner`, or nothing when it cannot say.
std::optional<std::int32_t> grantedLevel(const QString& path, std::int32_t owner) {
    QLibrary library(path);
    auto give = reinterpret_cast<GiveLevel>(library.resolve("GIVELEVEL"));
    if (!give) return std::nullopt;
    // Stays at -1 when the library writes nothing, which is too low for an entry level of 0 or
    // more.
    std::int32_t granted = -1;
    give(owner, &granted);
    library.unload();
    return granted;
}

} // namespace

std::vector<std::string> securityLibraryFolders() {
    std::vector<std::string> folders;
    if (QCoreApplication::instance()) folders.push_back(platform::ProgramFolder().toStdString());
    // The application data folder of "Quillpost", whatever the compiled web's
    // file is called (Qt would name the folder after the program file).
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty()) folders.push_back((data + "/Quillpost/Quillpost").toStdString());
    return folders;
}

bool CheckPageAccess(const store::TCompDef& entry, std::int32_t owner,
                     const std::vector<std::string>& folders) {
    // Tested before the name becomes part of a file path.
    if (!isSecurityLibraryName(entry.SecurityDLL)) return false;
    const QString file = QString::fromStdString(entry.SecurityDLL) +
                         QString::fromUtf8(SecurityLibrarySuffix.data(),
                                           static_cast<qsizetype>(SecurityLibrarySuffix.size()));
    for (const std::string& folder : folders) {
        const QFileInfo candidate(QDir(QString::fromStdString(folder)), file);
        if (!candidate.isFile()) continue;
        auto granted = grantedLevel(candidate.absoluteFilePath(), owner);
        // The first folder holding the file decides: a refusal or a failed load here is final, and
        // later folders are not tried.
        return granted && *granted >= entry.SecurityLevel;
    }
    return false;
}

PageGuard pageGuard(std::int32_t owner, std::vector<std::string> folders,
                    std::function<void()> refused) {
    // The guard owns its copies of owner and folders, so it can outlive the caller's.
    return pageGuard(
        [owner, folders = std::move(folders)](const store::TCompDef& def) {
            return CheckPageAccess(def, owner, folders);
        },
        std::move(refused));
}

} // namespace web
