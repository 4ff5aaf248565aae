/*
 * Produces the contents tree and keyword index for a reader, and the coded entry that carries
 * their raw material inside a compiled web. While compiling, NavigationCollector codes each page's
 * outline, appends it to a temporary file and finally puts a head in front. For reading,
 * navigationOfWeb decodes that entry, or gathers from the pages if there is none, and
 * navigationOfFolder gathers from disk; both pass the result to Builder. Builder takes the tree
 * from the contents page or else from the pages' headings, and then makes the index. Writer and
 * Reader must agree field by field, and ContentsChoice picks the contents page wherever pages are
 * gathered.
 */
#include "web/WebNavigation.h"

#include "compiler/SpecialComments.h"
#include "platform/TextCase.h"
#include "platform/Windows1252.h"
#include "search/PageSource.h"
#include "store/Compress.h"
#include "store/SearchEntry.h"
#include "store/WebReader.h"
#include "web/LinkTarget.h"
#include "web/PrintAllList.h"

#include <QChar>

#include <algorithm>
#include <cstring>
#include <set>

namespace web {

namespace {

// "QPNAV" and the version of the layout below.
constexpr std::string_view Magic = "QPNAV1";

// Codes numbers as four bytes, lowest first, and texts as their length followed by their bytes
// without a terminator. Reader undoes exactly this, so a change here needs the same change there.
class Writer {
public:
    // 258 becomes the bytes 2, 1, 0, 0, whatever the byte order of the machine.
    void number(std::uint32_t n) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    }
    void text(std::string_view s) {
        number(static_cast<std::uint32_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    // Each item is followed at once by its children's list, which for a leaf is just the count 0.
    // The smallest item is therefore 12 bytes: two empty texts and that count.
    void items(const std::vector<ContentsItem>& list) {
        number(static_cast<std::uint32_t>(list.size()));
        for (const ContentsItem& i : list) {
            text(i.text);
            text(i.link);
            items(i.children);
        }
    }
    // The smallest page takes 16 bytes: two empty texts and two counts of 0. The mark that a page
    // calls itself contents is not stored.
    void page(const std::string& name, const PageOutline& outline) {
        text(name);
        text(outline.title);
        number(static_cast<std::uint32_t>(outline.headings.size()));
        for (const Heading& h : outline.headings) {
            number(static_cast<std::uint32_t>(h.level));
            text(h.text);
            text(h.anchor);
        }
        number(static_cast<std::uint32_t>(outline.keywords.size()));
        for (const std::string& k : outline.keywords) text(k);
    }
    // What stands before the pages.
    void head(const StoredNavigation& stored, std::size_t pages) {
        // assign replaces whatever the writer held, so the head has to be written first. The pages
        // announced by the count are added by the caller.
        bytes.assign(Magic.begin(), Magic.end());
        text(stored.contentsPage);
        items(stored.contents);
        number(static_cast<std::uint32_t>(pages));
    }
    std::vector<std::uint8_t> bytes;
};

// Takes the coded bytes apart in the order Writer put them down. The position never passes the
// end, so the subtractions of it from the size cannot wrap round.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint32_t number() {
        need(4);
        std::uint32_t n = 0;
        for (int i = 0; i < 4; ++i) n |= std::uint32_t(bytes_[at_ + std::size_t(i)]) << (8 * i);
        at_ += 4;
        return n;
    }
    // A count of things each at least `least` bytes long, so a damaged
    // count cannot ask for more than the bytes hold.
    std::size_t count(std::size_t least) {
        const std::size_t n = number();
        // Dividing what is left avoids an overflow that multiplying the count could cause. With 20
        // bytes left and at least 12 for each thing, 20 / 12 is 1, so a count of 2 is refused
        // before any memory is asked for.
        if (n > (bytes_.size() - at_) / least) throw ENavigationUnreadable();
        return n;
    }
    std::string text() {
        const std::size_t n = count(1);
        std::string s(reinterpret_cast<const char*>(bytes_.data() + at_), n);
        at_ += n;
        return s;
    }
    std::vector<ContentsItem> items(int depth = 0) {
        // Bounds the recursion, since nested lists cost few bytes each and could otherwise exhaust
        // the stack. Depths 0 to 1000 are read.
        if (depth > 1000) throw ENavigationUnreadable();
        std::vector<ContentsItem> list(count(12));
        for (ContentsItem& i : list) {
            i.text = text();
            i.link = text();
            i.children = items(depth + 1);
        }
        return list;
    }
    void need(std::size_t n) const {
        if (bytes_.size() - at_ < n) throw ENavigationUnreadable();
    }
    bool atEnd() const { return at_ == bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

// Root names a contents page goes by, in the order they count.
constexpr std::array<std::string_view, 4> ContentsNames = {"CONTENTS.HTM", "CONTENTS.HTML",
                                                           "TOC.HTM", "TOC.HTML"};

// Compares the entire name, so "TOC.HTM" in the root qualifies but "DOCS\TOC.HTM" does not.
bool mayBeContents(const std::string& name) {
    const std::string upper = platform::asciiUpper(name);
    return std::find(ContentsNames.begin(), ContentsNames.end(), upper) != ContentsNames.end();
}

// A page as the collector keeps it: its outline already coded.
struct KeptPage : compiler::PageCollector::Kept {
    bool isProtected = false;
    bool marksContents = false;
    std::vector<std::uint8_t> coded;
    // Unset for a page that cannot be the contents page; an empty list still makes it a candidate.
    std::optional<std::vector<ContentsItem>> contents;
};

// The entry's bytes as they are compressed: the head from memory, then the
// coded pages from the collector's temporary file.
class EntryStream : public platform::Stream {
public:
    // Shares ownership of the temporary file, which must stay open until the entry has been
    // compressed. The size is fixed here, so no pages may be added afterwards.
    EntryStream(std::vector<std::uint8_t> head, std::shared_ptr<std::FILE> pages,
                std::uint64_t pageBytes)
        : head_(std::move(head)), pages_(std::move(pages)),
          size_(static_cast<std::int64_t>(head_.size() + pageBytes)) {}

    std::int64_t position() const override { return position_; }
    std::int64_t size() const override { return size_; }
    void seek(std::int64_t position) override {
        position_ = std::clamp<std::int64_t>(position, 0, size_);
    }
    // One read may span both parts: with a head of 100 bytes, a position of 90 and a buffer of 50,
    // 10 bytes come from the head and up to 40 from the file. At the end it returns fewer bytes,
    // finally 0.
    std::size_t read(std::span<std::uint8_t> buffer) override {
        const auto headSize = static_cast<std::int64_t>(head_.size());
        std::size_t done = 0;
        if (position_ < headSize) {
            done = std::min(buffer.size(), std::size_t(headSize - position_));
            std::memcpy(buffer.data(), head_.data() + position_, done);
            position_ += static_cast<std::int64_t>(done);
        }
        // Bytes are left to fetch only once the head is used up, since a read that ends within the
        // head has filled the buffer. The file offset below is thus never negative.
        const std::size_t rest = std::min(buffer.size() - done, std::size_t(size_ - position_));
        if (rest > 0) {
            // Positions the file on each read, because writing the pages left it at their end and
            // C asks for a reposition or flush between writing and reading.
            if (fseeko(pages_.get(), position_ - headSize, SEEK_SET) != 0 ||
                std::fread(buffer.data() + done, 1, rest, pages_.get()) != rest)
                throw platform::EStreamError("Cannot read the contents' temporary file");
            position_ += static_cast<std::int64_t>(rest);
            done += rest;
        }
        return done;
    }
    void write(std::span<const std::uint8_t>) override { refuse(); }
    void truncate(std::int64_t) override { refuse(); }

private:
    [[noreturn]] static void refuse() {
        throw platform::EStreamError("The contents' entry is read only");
    }
    std::vector<std::uint8_t> head_;
    std::shared_ptr<std::FILE> pages_;
    std::int64_t size_;
    std::int64_t position_ = 0;
};

} // namespace

void ContentsChoice::offer(const std::string& name, bool marked,
                           std::vector<ContentsItem> contents) {
    // After the first that marks itself only the root names may still count,
    // and they only when none marks itself.
    const bool first = marked && !marked_;
    // For TOC.HTM unmarked, then A.HTM marked, then B.HTM marked, the first two are kept and B.HTM
    // is dropped. Once a page has marked itself, nothing more is taken.
    if (!first && (marked_ || !mayBeContents(name))) return;
    // The size before the append is the index the new candidate gets.
    if (first) marked_ = candidates_.size();
    candidates_.emplace_back(name, std::move(contents));
}

// A marked page wins over the root names. If there is no candidate, the fields of `stored` stay
// untouched, and an empty contentsPage then tells that there is no contents page.
void ContentsChoice::choose(StoredNavigation& stored) {
    std::optional<std::size_t> chosen = marked_;
    // The wanted names form the outer loop, so CONTENTS.HTM beats TOC.HTM even if it was offered
    // later. The test of `chosen` ends the search at the first hit.
    for (std::string_view wanted : ContentsNames) {
        for (std::size_t i = 0; !chosen && i < candidates_.size(); ++i)
            if (platform::asciiUpper(candidates_[i].first) == wanted) chosen = i;
    }
    if (chosen) {
        stored.contentsPage = candidates_[*chosen].first;
        stored.contents = std::move(candidates_[*chosen].second);
    }
    candidates_.clear();
    marked_.reset();
}

// Gives the layout that NavigationCollector writes in pieces; both go through Writer's head and
// page.
std::vector<std::uint8_t> encodeNavigation(const StoredNavigation& stored) {
    Writer w;
    w.head(stored, stored.pages.size());
    for (const auto& [name, outline] : stored.pages) w.page(name, outline);
    return std::move(w.bytes);
}

// Accepts only a complete entry of this layout. A wrong start, a count larger than the bytes allow
// or a text cut short throws ENavigationUnreadable.
StoredNavigation decodeNavigation(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < Magic.size() || std::memcmp(bytes.data(), Magic.data(), Magic.size()) != 0)
        throw ENavigationUnreadable();
    Reader r(bytes.subspan(Magic.size()));
    StoredNavigation stored;
    stored.contentsPage = r.text();
    stored.contents = r.items();
    // The least sizes given to count follow from Writer: 16 bytes for a page, below 12 for a
    // heading (a level and two text lengths) and 4 for a keyword (its length).
    stored.pages.resize(r.count(16));
    for (auto& [name, outline] : stored.pages) {
        name = r.text();
        outline.title = r.text();
        outline.headings.resize(r.count(12));
        for (Heading& h : outline.headings) {
            h.level = static_cast<int>(r.number());
            h.text = r.text();
            h.anchor = r.text();
        }
        outline.keywords.resize(r.count(4));
        for (std::string& k : outline.keywords) k = r.text();
    }
    // Bytes left over mean that the counts did not describe the data, so the entry is refused.
    if (!r.atEnd()) throw ENavigationUnreadable();
    return stored;
}

// The outline is read for protected pages as well, and it is left to the caller whether to use it.
// A contents list is read only for an unprotected page that marks itself or has one of the root
// names.
NavigationGatherer::Page NavigationGatherer::read(const std::string& name,
                                                  std::span<const std::uint8_t> bytes) {
    Page page;
    store::TCompDef fields;
    compiler::scanSpecialComments(bytes.first(std::min(bytes.size(), compiler::SpecialCommentSpan)),
                                  fields);
    // Only the leading SpecialCommentSpan bytes are scanned, or the whole page if it is shorter.
    page.isProtected = !fields.SecurityDLL.empty();
    page.outline = readOutline(bytes);
    if (!page.isProtected && (page.outline.marksContents || mayBeContents(name)))
        page.contents = readContentsList(bytes);
    return page;
}

// Protected pages leave no trace in what is stored, neither title nor keywords. Call it in page
// order, as the first page that marks itself becomes the contents page.
void NavigationGatherer::add(const std::string& name, Page page) {
    if (page.isProtected) return;
    if (page.contents) contents_.offer(name, page.outline.marksContents, std::move(*page.contents));
    // The mark has done its work once the page is offered. Clearing it makes gathered outlines
    // equal to decoded ones, which do not carry it.
    page.outline.marksContents = false;
    stored_.pages.emplace_back(name, std::move(page.outline));
}

// Settles the contents page and moves everything out, so it is the gatherer's last call.
StoredNavigation NavigationGatherer::finish() {
    contents_.choose(stored_);
    return std::move(stored_);
}

NavigationCollector::NavigationCollector()
    : pages_(std::tmpfile(), [](std::FILE* f) {
          // A shared_ptr runs its deleter for a null pointer too, so without the test a failed
          // tmpfile would reach fclose when the constructor throws.
          if (f) std::fclose(f);
      }) {
    if (!pages_) throw platform::EStreamError("Cannot create a temporary file for the contents");
}

// Works on its arguments alone and leaves the collector unchanged; the file, the counts and the
// choice of contents are touched in addPage. A protected page comes back with nothing but its
// flag.
std::unique_ptr<compiler::PageCollector::Kept>
NavigationCollector::keep(const std::string& name, std::span<const std::uint8_t> bytes,
                          const store::TCompDef&) const {
    NavigationGatherer::Page page = NavigationGatherer::read(name, bytes);
    auto kept = std::make_unique<KeptPage>();
    kept->isProtected = page.isProtected;
    if (page.isProtected) return kept;
    kept->marksContents = page.outline.marksContents;
    kept->contents = std::move(page.contents);
    Writer w;
    w.page(name, page.outline);
    kept->coded = std::move(w.bytes);
    return kept;
}

// The order of these calls is the order of the pages in the entry and decides which marked page
// comes first. A null or protected page adds nothing.
void NavigationCollector::addPage(const std::string& name, std::unique_ptr<Kept> kept) {
    auto* page = dynamic_cast<KeptPage*>(kept.get());
    if (!page || page->isProtected) return;
    if (page->contents) contents_.offer(name, page->marksContents, std::move(*page->contents));
    if (std::fwrite(page->coded.data(), 1, page->coded.size(), pages_.get()) != page->coded.size())
        throw platform::EStreamError("Cannot write the contents' temporary file");
    // Counted only after a full write, because the head repeats this count and the entry's size
    // rests on the byte total.
    ++pageCount_;
    pageBytes_ += page->coded.size();
}

// The head is made last, since the page count and the contents page are known only after the final
// addPage.
std::optional<compiler::PageCollector::Entry>
NavigationCollector::finish(const std::function<void()>&) {
    if (std::fflush(pages_.get()) != 0)
        throw platform::EStreamError("Cannot write the contents' temporary file");
    StoredNavigation contents;
    contents_.choose(contents);
    Writer head;
    head.head(contents, pageCount_);
    auto bytes = std::make_shared<EntryStream>(std::move(head.bytes), pages_, pageBytes_);
    // The lambda's copy of `bytes` keeps the head and the temporary file alive until the entry is
    // written, even if the collector is gone by then.
    return Entry{std::string(store::NavigationEntry), [bytes](platform::Stream& out) {
                     store::TCompress compressor;
                     compressor.CompressStream(out, *bytes, store::cmLZH);
                 }};
}

// Decomposition splits "É" into "E" and an accent mark, the mark is dropped and the rest is
// case-folded, so "Élan" gives "elan". Index keys and typed text must both pass through here to be
// comparable.
QString indexKey(const QString& text) {
    QString key;
    for (QChar c : text.normalized(QString::NormalizationForm_KD))
        if (c.category() != QChar::Mark_NonSpacing) key += c;
    return key.toCaseFolded();
}

// Returns a half-open range of positions in the index, which must be sorted by key so that equal
// beginnings stand together. With the keys "apple", "print", "printer" and "zoom", typing "Pri "
// gives {1, 3}. Blank input selects the whole index, and no match gives two equal positions.
std::pair<std::size_t, std::size_t> WebNavigation::filter(const QString& typed) const {
    const QString key = indexKey(typed.trimmed());
    const auto first =
        std::lower_bound(index.begin(), index.end(), key,
                         [](const IndexEntry& e, const QString& k) { return e.key < k; });
    auto last = first;
    while (last != index.end() && last->key.startsWith(key)) ++last;
    return {std::size_t(first - index.begin()), std::size_t(last - index.begin())};
}

// An anchor that no node carries falls back to the node of its page; -1 means that the page has no
// node at all.
int WebNavigation::nodeOf(int entry, std::string_view anchor) const {
    if (!anchor.empty()) {
        if (auto it = byTarget_.find({entry, platform::asciiUpper(anchor)}); it != byTarget_.end())
            return it->second;
    }
    auto it = byTarget_.find({entry, std::string()});
    return it == byTarget_.end() ? -1 : it->second;
}

// Has to run again after nodes change, since nodeOf looks only at this map. try_emplace lets the
// earliest node win when several lead to the same place.
void WebNavigation::indexNodes() {
    byTarget_.clear();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].entry < 0) continue;
        byTarget_.try_emplace({nodes[i].entry, platform::asciiUpper(nodes[i].anchor)}, int(i));
        // A page reached only through its anchors is still found.
        byTarget_.try_emplace({nodes[i].entry, std::string()}, int(i));
    }
}

namespace {

// Builds one WebNavigation and gives it away, so it serves a single build. The source is only
// referenced; guard answers and outlines read on the way are kept for reuse.
class Builder {
public:
    explicit Builder(const NavigationSource& source) : source_(source), names_(source.directory) {
        if (source.stored)
            for (std::size_t i = 0; i < source.stored->pages.size(); ++i)
                storedAt_.try_emplace(platform::asciiUpper(source.stored->pages[i].first), i);
    }

    WebNavigation build() {
        const StoredNavigation* stored = source_.stored;
        // A stored contents page that the directory no longer holds gives -1, and the tree is then
        // made from headings.
        const int contents =
            stored && !stored->contentsPage.empty() ? pageEntry(stored->contentsPage) : -1;
        if (contents >= 0) {
            nav_.fromContentsPage = true;
            for (const ContentsItem& item : stored->contents) addItem(item, -1, contents);
        } else {
            for (int entry : printOrder()) addPage(entry);
        }
        // Keywords come from every page the reader may see, whether or not the tree mentions it.
        for (int entry : pages()) addKeywords(entry);
        // Sorting must wait until all keywords are in, because keyed_ holds positions in the
        // unsorted index. filter depends on this order.
        std::stable_sort(nav_.index.begin(), nav_.index.end(),
                         [](const IndexEntry& a, const IndexEntry& b) { return a.key < b.key; });
        nav_.indexNodes();
        return std::move(nav_);
    }

private:
    const store::WebDirectory::Entry& at(int entry) const {
        return source_.directory[static_cast<std::size_t>(entry)];
    }

    int pageEntry(const std::string& name) const {
        const int i = source_.directory.FindEntry(name);
        return i >= 0 && !store::isReservedEntry(name) ? i : -1;
    }

    // Every page of the directory in its order.
    std::vector<int> pages() const {
        std::vector<int> list;
        for (std::size_t i = 0; i < source_.directory.size(); ++i) {
            const std::string& name = source_.directory[i].name;
            // Of several entries with one name only the one FindEntry answers with is listed, as
            // the others cannot be reached by name.
            if (!store::isReservedEntry(name) && search::isPageName(name) &&
                source_.directory.FindEntry(name) == int(i))
                list.push_back(int(i));
        }
        return list;
    }

    // The print-all sequence, then the other pages as the walk met them.
    std::vector<int> printOrder() const {
        std::vector<int> order;
        std::set<int> seen;
        // A page the print-all list names twice keeps its first place. If the list gives C, A, C
        // and the directory holds A, B, C, the order is C, A, B.
        for (const std::string& name : PrintAllList(source_.directory))
            if (int i = pageEntry(name); i >= 0 && seen.insert(i).second) order.push_back(i);
        for (int i : pages())
            if (!seen.count(i)) order.push_back(i);
        return order;
    }

    // The guard is asked at most once for each entry and its answer is kept. Without a guard, or
    // for a page without a SecurityDLL, the default access applies.
    PageAccess judge(int entry) {
        if (!source_.guard || at(entry).def.SecurityDLL.empty()) return {};
        auto [it, added] = judged_.try_emplace(entry);
        if (added) it->second = source_.guard(at(entry));
        return it->second;
    }

    // The outline of a page the reader may see as itself; none otherwise.
    const PageOutline* outline(int entry) {
        if (judge(entry).kind != PageAccess::Granted) return nullptr;
        if (auto it = read_.find(entry); it != read_.end())
            return it->second ? &*it->second : nullptr;
        // For an unprotected page the stored outlines are final: one missing there gives null and
        // the page is not expanded. Protected pages are not stored, so they are read from their
        // bytes below.
        if (source_.stored && at(entry).def.SecurityDLL.empty()) {
            auto s = storedAt_.find(platform::asciiUpper(at(entry).name));
            return s == storedAt_.end() ? nullptr : &source_.stored->pages[s->second].second;
        }
        // The slot is made before reading, so a page that cannot be read stays in the map as empty
        // and is not tried again. Map elements keep their address, which makes the returned
        // pointers good for later calls.
        auto& slot = read_[entry];
        if (auto bytes = source_.bytes(entry)) slot = readOutline(*bytes);
        return slot ? &*slot : nullptr;
    }

    // The page shown for a name, as the window shows it.
    int shown(std::string_view name, std::string_view from) const {
        if (!source_.guard) return names_.page(name, from);
        return names_.shown(name, from, [this](const store::WebDirectory::Entry& e) {
            // judge stores its answers, so it cannot be const. The cast is allowed because
            // buildNavigation creates the Builder as a non-const object.
            auto& self = const_cast<Builder&>(*this);
            // The entry's number is its distance from the first one, which requires a reference
            // into the directory itself and not to a copy.
            return self.judge(int(&e - &*source_.directory.begin()));
        });
    }

    std::string titleOf(int entry) {
        // A page without a title, or one whose outline is withheld or unreadable, goes by its file
        // name.
        const PageOutline* o = outline(entry);
        if (o && !o->title.empty()) return o->title;
        return platform::utf8FromWindows1252(FileNamePart(at(entry).name));
    }

    static ContentsNode nodeFor(std::string text, int entry, std::string anchor = {}) {
        ContentsNode node;
        node.text = std::move(text);
        node.entry = entry;
        node.anchor = std::move(anchor);
        return node;
    }

    // Nodes refer to each other by index, since push_back may move the vector and would break
    // pointers. A parent of -1 puts the node among the roots.
    int addNode(ContentsNode node, int parent) {
        const int index = int(nav_.nodes.size());
        node.parent = parent;
        nav_.nodes.push_back(std::move(node));
        (parent < 0 ? nav_.roots : nav_.nodes[std::size_t(parent)].children).push_back(index);
        return index;
    }

    void addItem(const ContentsItem& item, int parent, int contentsPage) {
        ContentsNode node = nodeFor(item.text, -1);
        if (!item.link.empty()) {
            // A link that is not to a page leaves the entry at -1, so the item survives only as a
            // heading over its children.
            const LinkAction link = ClassifyLink(item.link, false, nullptr);
            if (link.kind == LinkAction::Page) {
                const AnchorSplit split = SplitAnchor(link.name);
                const std::string file = split.file.substr(0, split.file.find('?'));
                // A link that is only an anchor, such as "#part2", means a place in the contents
                // page itself.
                node.entry = file.empty() ? contentsPage : shown(file, at(contentsPage).name);
                // Drops the leading "#", as headings store their anchors without it.
                if (node.entry >= 0 && !split.anchor.empty()) node.anchor = split.anchor.substr(1);
            }
            // An entry that leads nowhere for this reader goes, unless it
            // holds others.
            if (node.entry < 0 && item.children.empty()) return;
        }
        // The parent goes in before its children, which need its index. If none of them stays and
        // it leads nowhere itself, it is taken out again; this also removes plain text without a
        // link.
        const int index = addNode(std::move(node), parent);
        for (const ContentsItem& child : item.children) addItem(child, index, contentsPage);
        if (nav_.nodes[std::size_t(index)].entry < 0 &&
            nav_.nodes[std::size_t(index)].children.empty())
            dropLast(index);
    }

    // Works only for the newest node: with all its children gone, it stands last both in the node
    // list and in its parent's list.
    void dropLast(int index) {
        const int parent = nav_.nodes[std::size_t(index)].parent;
        (parent < 0 ? nav_.roots : nav_.nodes[std::size_t(parent)].children).pop_back();
        nav_.nodes.pop_back();
    }

    void addPage(int entry) {
        const PageAccess access = judge(entry);
        if (access.kind == PageAccess::Alternate) {
            // The reader gets the alternate in place of the page, by title alone and without
            // headings. If no alternate can be shown, the page is left out.
            const int alternate = shown(access.alternate, at(entry).name);
            if (alternate >= 0) addNode(nodeFor(titleOf(alternate), alternate), -1);
            return;
        }
        const PageOutline* o = outline(entry);
        // A page that is granted but has no outline still gets a node under its file name; one
        // that is not granted gets none.
        if (!o && access.kind != PageAccess::Granted) return;
        const int page = addNode(nodeFor(titleOf(entry), entry), -1);
        if (!o) return;
        // H2 under the H1 before it, H3 under the H2.
        std::array<int, 4> under = {page, page, page, page};
        // Only the first heading is compared with the title; a later one with the same words
        // stays.
        bool first = true;
        for (const Heading& h : o->headings) {
            // A first heading that repeats the title adds nothing.
            if (std::exchange(first, false) && h.text == o->title) continue;
            // under[level - 1] is the latest node a heading of that level belongs to. For H1 A, H2
            // B, H3 C, H2 D, A goes under the page, B under A, C under B and D under A again. An
            // H3 right after an H1 goes under the H1.
            const int index =
                addNode(nodeFor(h.text, entry, h.anchor), under[std::size_t(h.level - 1)]);
            // The heading becomes the parent for all deeper levels, so an H1 also replaces the H2
            // of the section before it.
            for (int l = h.level; l < 3; ++l) under[std::size_t(l)] = index;
        }
    }

    void addKeywords(int entry) {
        const PageOutline* o = outline(entry);
        if (!o) return;
        for (const std::string& keyword : o->keywords) {
            const QString key = indexKey(QString::fromStdString(keyword));
            // Keeps the keyword's position in the index, so later spellings join the first one,
            // whose text is shown.
            auto [it, added] = keyed_.try_emplace(key, nav_.index.size());
            if (added) nav_.index.push_back({keyword, key, {}});
            auto& targets = nav_.index[it->second].pages;
            // A page that repeats a keyword, perhaps in another case, is listed under it once.
            if (std::none_of(targets.begin(), targets.end(),
                             [&](const IndexEntry::Target& t) { return t.entry == entry; }))
                targets.push_back({titleOf(entry), entry});
        }
    }

    const NavigationSource& source_;
    StoredNames names_;
    WebNavigation nav_;
    std::map<std::string, std::size_t> storedAt_;
    std::map<int, PageAccess> judged_;
    std::map<int, std::optional<PageOutline>> read_;
    std::map<QString, std::size_t> keyed_;
};

} // namespace

WebNavigation buildNavigation(const NavigationSource& source) {
    return Builder(source).build();
}

// An absent entry and a damaged one are told apart: the first leads to gathering from the pages,
// the second throws ENavigationUnreadable.
WebNavigation navigationOfWeb(store::WebReader& web, const search::AccessCheck& granted) {
    std::optional<StoredNavigation> stored;
    if (const int entry = web.FindEntry(store::NavigationEntry); entry >= 0) {
        platform::MemoryStream bytes;
        try {
            web.ExpandEntry(entry, bytes);
        } catch (const platform::Exception&) {
            throw ENavigationUnreadable();
        }
        stored = decodeNavigation(bytes.bytes());
    }
    // Refers to `web` and to the local `stored`, so it must not outlast this call. A page that
    // fails to expand yields nothing instead of stopping the build.
    NavigationSource source{web.directory(),
                            [&web](int entry) -> std::optional<std::vector<std::uint8_t>> {
                                platform::MemoryStream page;
                                try {
                                    web.ExpandEntry(entry, page);
                                } catch (const platform::Exception&) {
                                    return std::nullopt;
                                }
                                return page.take();
                            },
                            stored ? &*stored : nullptr, pageGuard(granted, {})};
    if (!stored) {
        // Compiled before contents were stored: the pages themselves, the
        // protected ones too when opened, and the contents page among them.
        NavigationGatherer gatherer;
        for (std::size_t i = 0; i < web.directory().size(); ++i) {
            const std::string& name = web.directory()[i].name;
            if (store::isReservedEntry(name) || !search::isPageName(name)) continue;
            // Protected pages are dropped by add; Builder reads them again through source.bytes if
            // the guard grants them.
            if (auto bytes = source.bytes(int(i)))
                gatherer.add(name, NavigationGatherer::read(name, *bytes));
        }
        stored = gatherer.finish();
        // The pointer was set to null above while there was nothing stored, so it has to be set
        // now.
        source.stored = &*stored;
    }
    return buildNavigation(source);
}

// Entry i of the directory and files[i] are the same page throughout, which lets Builder's entry
// number serve as a file index.
FolderNavigation navigationOfFolder(const std::filesystem::path& root) {
    FolderNavigation folder;
    NavigationGatherer gatherer;
    const auto read = [&](std::size_t i) -> std::optional<std::vector<std::uint8_t>> {
        try {
            platform::FileStream in(folder.files[i].path, platform::FileStream::Mode::Read);
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.size()));
            in.readExact(bytes);
            return bytes;
        } catch (const platform::Exception&) {
            return std::nullopt;
        }
    };
    for (compiler::WebFile& file : compiler::listWeb(root)) {
        if (file.kind != compiler::WebFile::Page) continue;
        // The file must be in the list before read(i), which takes the path from there.
        folder.files.push_back(std::move(file));
        const std::size_t i = folder.files.size() - 1;
        store::TCompDef fields;
        auto bytes = read(i);
        if (bytes) {
            compiler::scanSpecialComments(
                std::span(*bytes).first(std::min(bytes->size(), compiler::SpecialCommentSpan)),
                fields);
            NavigationGatherer::Page page = NavigationGatherer::read(folder.files[i].name, *bytes);
            // On disk every page opens, as the window shows it.
            page.isProtected = false;
            // The flag has to be cleared before this call, or add would drop the page. Its
            // contents list was already skipped by read, so a protected page gives its outline but
            // is not offered as contents page.
            gatherer.add(folder.files[i].name, std::move(page));
        }
        // Done for unreadable files too, with empty fields, since skipping one would shift the
        // numbers of all later entries.
        folder.directory.add(folder.files[i].name, fields);
    }
    folder.stored = gatherer.finish();
    // The empty guard opens every page. Those with a SecurityDLL get their outline by reading the
    // file once more, as Builder uses stored outlines only for pages without one.
    folder.navigation = buildNavigation({folder.directory,
                                         [&](int entry) { return read(std::size_t(entry)); },
                                         &folder.stored,
                                         {}});
    return folder;
}

} // namespace web
