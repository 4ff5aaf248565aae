#pragma once

#include <string_view>

namespace store {

// The entry that holds a web's search index, a compressed SQLite image. The
// compiler's walk can never make this name: its names are relative to the
// web's root, so they never start with "\", and it stores no ".FTS5" file.
// Readers that know nothing of the index simply never ask for it.
inline constexpr std::string_view SearchIndexEntry = "\\QUILLPOST.FTS5";

// The entry that holds a web's contents and index: the tree of its contents
// page, or its pages' titles and headings, and their keywords.
inline constexpr std::string_view NavigationEntry = "\\QUILLPOST.NAV";

// Entries the program adds after the files, which no link may name.
inline bool isReservedEntry(std::string_view name) {
    return name.starts_with('\\');
}

} // namespace store
