#pragma once

#include "platform/Stream.h"
#include "store/WebDirectory.h"
#include "store/WebReader.h"

#include <functional>
#include <string>
#include <string_view>

namespace web {

// A page name split at its first "#": the anchor keeps the "#".
struct AnchorSplit {
    std::string file;
    std::string anchor;
};
AnchorSplit SplitAnchor(std::string_view name);

// The part up to and including the last "\" or ":" (empty when there is none).
std::string DirectoryPart(std::string_view name);
// The part after the last "\" or ":".
std::string FileNamePart(std::string_view name);

// The last entry whose file name (without its directory) matches, or -1.
int FindByFileName(const store::WebDirectory& web, std::string_view name);
// The entry reached by dropping leading directories from name, else the last
// entry whose name ends like name, else like name's file name; -1 for
// Internet addresses and when nothing matches.
int FindByPathSuffix(const store::WebDirectory& web, std::string_view name);

// Every fall-back a page link may need to find its stored file: the exact
// name, ".HTM" also as ".HTML", relative to the current page, without a
// leading "\", by file name and by path suffix. -1 when none matches.
int FindPage(const store::WebDirectory& web, std::string_view name, std::string_view currentPage);

// What the protection of a page allows.
struct PageAccess {
    enum Kind { Granted, Alternate, Refused };
    Kind kind = Granted;
    std::string alternate; // the page to show instead, for Alternate
};
// Decides on a found entry; a refusal tells the user itself.
using PageGuard = std::function<PageAccess(const store::WebDirectory::Entry&)>;

// Finds the page with FindPage, lets the guard judge it (following alternate
// pages), and expands it into target. False when no page could be found or
// access was refused. `found` receives the index of the entry expanded.
// Expansion errors propagate.
bool ExtractPage(store::WebReader& web, std::string_view name, std::string_view currentPage,
                 const PageGuard& guard, platform::Stream& target, int* found = nullptr);

} // namespace web
