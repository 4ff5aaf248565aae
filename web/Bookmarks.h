#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace web {

// A place the reader marked: a page with its scroll position, under a name.
struct Bookmark {
    QString title;
    QString page; // as the window loads it: an entry name, or a file with its folder
    std::int32_t position = 0;

    bool operator==(const Bookmark&) const = default;
};

// Which web bookmarks belong to: a compiled web by its owner number and
// caption (the same web under another file name keeps them), a web on disk
// by its folder.
QString compiledWebKey(std::int32_t ownerNumber, const QString& caption);
QString folderWebKey(const QString& folder);

// The bookmarks of a web, kept in the user's settings (never in the web
// file), in the reader's order. Writes that fail are ignored, as all
// settings are.
std::vector<Bookmark> loadBookmarks(const QString& webKey);
void saveBookmarks(const QString& webKey, const std::vector<Bookmark>& bookmarks);

} // namespace web
