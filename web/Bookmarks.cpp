/*
 * Keeps each web's bookmarks in a settings group of its own, named by a hash of the web's key. The
 * two key functions build that key; loading and saving take it unchanged and must be given the
 * same one.
 */
#include "web/Bookmarks.h"

#include <QCryptographicHash>
#include <QDir>
#include <QSettings>

namespace web {

namespace {

QSettings store() {
    // QSettings cannot be copied; returning the temporary builds it directly in the caller's
    // variable.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quillpost", "Quillpost");
}

// A group name any web's key can have: captions and folders hold slashes
// and characters the settings file would have to escape.
QString groupOf(const QString& webKey) {
    return "Bookmarks/" +
           QString::fromLatin1(
               QCryptographicHash::hash(webKey.toUtf8(), QCryptographicHash::Sha1).toHex());
}

} // namespace

QString compiledWebKey(std::int32_t ownerNumber, const QString& caption) {
    // The caption goes in last, so a %1 inside it stays as text. Owner 7 with caption Help gives
    // "web 7 Help".
    return QString("web %1 %2").arg(ownerNumber).arg(caption);
}

QString folderWebKey(const QString& folder) {
    // The canonical path is empty for a folder that does not exist; the cleaned path then serves
    // as the key.
    const QString canonical = QDir(folder).canonicalPath();
    return "folder " + (canonical.isEmpty() ? QDir::cleanPath(folder) : canonical);
}

std::vector<Bookmark> loadBookmarks(const QString& webKey) {
    QSettings s = store();
    s.beginGroup(groupOf(webKey));
    std::vector<Bookmark> list;
    // A different web whose key hashes alike keeps its own.
    if (s.value("Web").toString() != webKey) return list;
    const int count = s.beginReadArray("Items");
    for (int i = 0; i < count; ++i) {
        s.setArrayIndex(i);
        Bookmark b{s.value("Title").toString(), s.value("Page").toString(),
                   s.value("Position").toInt()};
        // An entry without a page is dropped, so the list can be shorter than the stored count.
        if (!b.page.isEmpty()) list.push_back(std::move(b));
    }
    s.endArray();
    return list;
}

void saveBookmarks(const QString& webKey, const std::vector<Bookmark>& bookmarks) {
    QSettings s = store();
    // Removing the group first keeps items of a longer old list from staying behind; an empty list
    // leaves no group at all.
    s.remove(groupOf(webKey));
    if (bookmarks.empty()) return;
    s.beginGroup(groupOf(webKey));
    s.setValue("Web", webKey);
    s.beginWriteArray("Items", static_cast<int>(bookmarks.size()));
    for (int i = 0; i < static_cast<int>(bookmarks.size()); ++i) {
        s.setArrayIndex(i);
        const Bookmark& b = bookmarks[static_cast<std::size_t>(i)];
        s.setValue("Title", b.title);
        s.setValue("Page", b.page);
        s.setValue("Position", b.position);
    }
    s.endArray();
    s.endGroup();
    s.sync();
}

} // namespace web
