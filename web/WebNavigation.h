#pragma once

#include "compiler/WebCompiler.h"
#include "platform/Exception.h"
#include "store/WebDirectory.h"
#include "web/PageLookup.h"
#include "web/PageOutline.h"

#include <QString>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace store {
class WebReader;
}

namespace web {

// The stored contents cannot be read.
class ENavigationUnreadable : public platform::Exception {
public:
    ENavigationUnreadable() : Exception("The contents of the web cannot be read") {}
};

// What the contents and the index are made of, as a compile stores it: the
// contents page with its lists, and the title, headings and keywords of
// every page in walk order. Protected pages are left out, since every
// reader has the file; a reader whose library opens them reads them anew.
struct StoredNavigation {
    std::string contentsPage; // its entry name; empty when the web has none
    std::vector<ContentsItem> contents;
    std::vector<std::pair<std::string, PageOutline>> pages;

    bool operator==(const StoredNavigation&) const = default;
};

std::vector<std::uint8_t> encodeNavigation(const StoredNavigation& stored);
// Raises ENavigationUnreadable for bytes it did not write.
StoredNavigation decodeNavigation(std::span<const std::uint8_t> bytes);

// Picks a web's contents page from the pages that may be it, as they come
// in walk order: the first that marks itself, else CONTENTS.HTM or TOC.HTM
// at the root (".HTML" too), in that order. Only those it may pick are kept.
class ContentsChoice {
public:
    void offer(const std::string& name, bool marked, std::vector<ContentsItem> contents);
    // Fills the contents page and its lists; none chosen leaves them empty.
    void choose(StoredNavigation& stored);

private:
    std::vector<std::pair<std::string, std::vector<ContentsItem>>> candidates_;
    std::optional<std::size_t> marked_;
};

// Gathers the stored navigation from a web's pages as they come in walk
// order.
class NavigationGatherer {
public:
    // What one page gives, made from its bytes on any thread.
    struct Page {
        bool isProtected = false;
        PageOutline outline;
        std::optional<std::vector<ContentsItem>> contents; // when it may be the contents page
    };
    static Page read(const std::string& name, std::span<const std::uint8_t> bytes);

    void add(const std::string& name, Page page);
    StoredNavigation finish();

private:
    StoredNavigation stored_;
    ContentsChoice contents_;
};

// Stores the navigation of a compiled web as its entry NavigationEntry.
// Each page's outline is coded on the worker that compresses the page and
// set aside in a temporary file, so the compile's memory does not grow with
// the web; the entry is the same bytes encodeNavigation gives.
class NavigationCollector : public compiler::PageCollector {
public:
    NavigationCollector();
    std::unique_ptr<Kept> keep(const std::string& name, std::span<const std::uint8_t> bytes,
                               const store::TCompDef& fields) const override;
    void start(compiler::WorkerSlots&) override {}
    void addPage(const std::string& name, std::unique_ptr<Kept> kept) override;
    std::optional<Entry> finish(const std::function<void()>& whileWaiting) override;

private:
    std::shared_ptr<std::FILE> pages_; // the coded outlines, in walk order
    std::uint32_t pageCount_ = 0;
    std::uint64_t pageBytes_ = 0;
    ContentsChoice contents_;
};

// An entry of the contents tree. `entry` is the directory entry it shows
// (-1 for a label that only holds others), `anchor` the part after "#".
struct ContentsNode {
    std::string text; // UTF-8
    int entry = -1;
    std::string anchor;
    int parent = -1;
    std::vector<int> children;
};

// A keyword of the index and the pages it leads to.
struct IndexEntry {
    std::string keyword; // UTF-8, as the first page writes it
    QString key;         // what the filter compares: without case or accents
    struct Target {
        std::string title;
        int entry;
    };
    std::vector<Target> pages;
};

// The text the index filter compares: case folded, accents dropped.
QString indexKey(const QString& text);

// The contents and the index of a web as its reader may see them: a page
// the reader's libraries refuse shows as its alternate, or not at all.
class WebNavigation {
public:
    std::vector<ContentsNode> nodes;
    std::vector<int> roots;
    std::vector<IndexEntry> index; // by key
    bool fromContentsPage = false;

    // The index entries whose key starts like `typed` (as indexKey has it):
    // [first, last).
    std::pair<std::size_t, std::size_t> filter(const QString& typed) const;
    // The node that shows `entry` (with that anchor when one has it), or -1.
    int nodeOf(int entry, std::string_view anchor = {}) const;

    // Fills the look-up nodeOf uses; the builders call it.
    void indexNodes();

private:
    std::map<std::pair<int, std::string>, int> byTarget_;
};

// What the contents and the index are built from.
struct NavigationSource {
    const store::WebDirectory& directory;
    // A page's bytes by directory entry; none when it cannot be read.
    std::function<std::optional<std::vector<std::uint8_t>>(int entry)> bytes;
    const StoredNavigation* stored = nullptr; // none: every page is read
    PageGuard guard;                          // none: every page opens
};

WebNavigation buildNavigation(const NavigationSource& source);

// The navigation of a compiled web for a reader whose libraries `granted`
// asks: the stored one, with the protected pages they open read anew; a web
// compiled without it has every page read. A damaged entry raises
// ENavigationUnreadable.
WebNavigation navigationOfWeb(store::WebReader& web, const search::AccessCheck& granted);

// A web folder on disk, read whole, its pages named as a compile names them.
struct FolderNavigation {
    std::vector<compiler::WebFile> files; // by directory entry
    store::WebDirectory directory;
    StoredNavigation stored;
    WebNavigation navigation;
};
FolderNavigation navigationOfFolder(const std::filesystem::path& root);

} // namespace web
