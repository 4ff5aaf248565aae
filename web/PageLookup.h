#pragma once

#include "platform/Stream.h"
#include "search/PageAccess.h"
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

// What the protection of a page allows.
struct PageAccess {
    enum Kind { Granted, Alternate, Refused };
    Kind kind = Granted;
    std::string alternate; // the page to show instead, for Alternate
};
// Decides on a found entry; a refusal tells the user itself.
using PageGuard = std::function<PageAccess(const store::WebDirectory::Entry&)>;

// Which stored file a name means. The window's pages, map files and
// templates, the viewer's pictures, print-all, the search of a web and the
// check of a compile all ask here, so they never disagree about a name.
class StoredNames {
public:
    explicit StoredNames(const store::WebDirectory& directory) : directory_(directory) {}

    // A page, map file or template named by a link of currentPage, through
    // every fall-back: the exact name, ".HTM" also as ".HTML", relative to
    // the current page, without a leading "\", by file name and by path
    // suffix. Never the search index; -1 when none matches.
    int page(std::string_view name, std::string_view currentPage) const;
    // A picture: the exact name (upper-cased), without a leading "\" or
    // "/", by path suffix; -1 when none matches.
    int image(std::string_view name) const;
    // A picture a page names: looked up in the page's folder first
    // (`inFolder`), then as the page writes it; -1 when neither matches.
    int image(std::string_view inFolder, std::string_view asWritten) const;
    // The page shown for name once the guard has judged every page found:
    // a refused page with an alternate gives way to it (looked up afresh,
    // from the same current page, and judged in turn). -1 when a page is
    // missing or refused; a chain that comes back to a page ends as that
    // page's refusal.
    int shown(std::string_view name, std::string_view currentPage, const PageGuard& guard) const;

private:
    int stored(std::string_view name, std::string_view currentPage) const;

    const store::WebDirectory& directory_;
};

// The page StoredNames::shown finds, expanded into target. False when no
// page could be found or access was refused. `found` receives the index of
// the entry expanded. Expansion errors propagate.
bool ExtractPage(store::WebReader& web, std::string_view name, std::string_view currentPage,
                 const PageGuard& guard, platform::Stream& target, int* found = nullptr);

// The guard StoredNames asks for every page found: granted when the page is
// unprotected or `granted` says so, else its alternate page to try instead,
// else refused (after `refused` has told the reader).
PageGuard pageGuard(search::AccessCheck granted, std::function<void()> refused);

// The pages the search of a compiled web may list: those the window shows
// as themselves when asked for them by name, under the same guard, so a
// protected page the reader's library refuses is never listed.
class SearchAccess : public search::PageAccess {
public:
    SearchAccess(const store::WebDirectory& directory, search::AccessCheck granted)
        : directory_(directory), guard_(pageGuard(std::move(granted), {})) {}
    bool opens(const std::string& name) override;

private:
    const store::WebDirectory& directory_;
    PageGuard guard_;
};

} // namespace web
