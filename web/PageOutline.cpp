/*
 * Reads from a page what a contents list or index needs: title, headings, anchors, keywords, and
 * the tree of links in its lists. Both readers run the HTML scanner through scan and keep a little
 * state between symbols to decide where the next text belongs. Keywords and the contents mark come
 * from a separate search of the raw bytes at the start of the page. Texts are gathered in pieces
 * and trimmed at the end, when empty entries are dropped.
 */
#include "web/PageOutline.h"

#include "compiler/SpecialComments.h"
#include "html/Entities.h"
#include "html/HtmlScanner.h"
#include "platform/TextCase.h"
#include "platform/Unicode.h"
#include "platform/Windows1252.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

namespace web {

namespace {

// The parser's limit for a title.
constexpr std::size_t MaxTitle = 255;

// Joins text pieces with a single space: "One " and " two" give "One two". A leading space is
// dropped while the text is still empty.
void appendText(std::string& to, std::string_view text) {
    if (text.starts_with(' ')) {
        if (!to.empty() && to.back() != ' ') to += ' ';
        text.remove_prefix(1);
    }
    to += text;
}

std::string trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

// Walks the symbols of a page; a page that ends inside a comment keeps what
// came before it, as the viewer shows it.
template <typename Visit> std::string scan(std::span<const std::uint8_t> page, Visit visit) {
    // The stream works on its own copy of the page bytes.
    platform::MemoryStream stream(std::vector<std::uint8_t>(page.begin(), page.end()));
    html::THtmlScanner s;
    s.SetFile(stream);
    try {
        s.Advance();
        for (s.NextSymbol(); s.CurSym != html::syEof; s.NextSymbol()) visit(s);
    } catch (const html::EParseError&) {
    }
    // Also reached after a parse error, with the character set known by then.
    return s.Charset();
}

// A missing attribute and an empty one both give an empty string.
std::string attribute(const html::THtmlScanner& s, html::THtmlSymbol which) {
    const html::TAttribute* a = s.Attributes.Find(which);
    return a ? a->Name : std::string();
}

std::string_view head(std::span<const std::uint8_t> page) {
    return {reinterpret_cast<const char*>(page.data()),
            std::min(page.size(), compiler::SpecialCommentSpan)};
}

// Character references in an attribute the scanner does not read (META's
// CONTENT): named ones and numbers.
std::string decodeReferences(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t end = text[i] == '&' ? text.find(';', i) : std::string_view::npos;
        // An "&" with no ";" within 32 characters is ordinary text, as in "AT&T", and is copied as
        // it stands.
        if (end == std::string_view::npos || end - i > 32) {
            out += text[i];
            continue;
        }
        const std::string_view name = text.substr(i + 1, end - i - 1);
        std::optional<char32_t> code;
        if (name.starts_with('#') && name.size() > 1) {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits(name.substr(hex ? 2 : 1));
            char* stop = nullptr;
            const unsigned long n = std::strtoul(digits.c_str(), &stop, hex ? 16 : 10);
            // "&#x41;" leaves the digits "41", read in base 16 as 65, the letter A. Zero, trailing
            // characters and numbers above 0x10FFFF give no code, so the reference stays as
            // written.
            if (!digits.empty() && *stop == 0 && n > 0 && n <= 0x10FFFF) code = char32_t(n);
        } else {
            code = html::FindEntity(name);
        }
        if (!code) {
            out += text[i];
            continue;
        }
        platform::appendUtf8(out, *code);
        // Moves to the ";", which the loop's own step then passes.
        i = end;
    }
    return out;
}

// The CONTENT of every <META NAME="keywords">, in the page's own bytes.
std::vector<std::string> metaKeywords(std::string_view text) {
    std::vector<std::string> contents;
    // Tags and attribute names are searched for in the upper-cased copy while values are cut from
    // text at the same positions, so the two must stay equal in length.
    const std::string upper = platform::asciiUpper(text);
    for (std::size_t at = upper.find("<META"); at != std::string::npos;
         at = upper.find("<META", at + 1)) {
        const std::size_t end = upper.find('>', at);
        if (end == std::string::npos) break;
        std::string name, content;
        for (std::size_t i = at + 5; i < end;) {
            while (i < end && std::string_view(" \t\r\n").find(upper[i]) != std::string_view::npos)
                ++i;
            const std::size_t start = i;
            while (i < end &&
                   (std::isalnum(static_cast<unsigned char>(upper[i])) || upper[i] == '-'))
                ++i;
            const std::string attr = upper.substr(start, i - start);
            if (attr.empty()) {
                // Steps over a character that starts no attribute name, such as "/"; without it
                // the loop would stand still.
                ++i;
                continue;
            }
            // An attribute without a value is passed over, and the next round starts behind its
            // name.
            if (i >= end || upper[i] != '=') continue;
            ++i;
            std::string value;
            if (i < end && (upper[i] == '"' || upper[i] == '\'')) {
                const std::size_t close = upper.find(upper[i], i + 1);
                // A quote not closed inside the tag ends at the tag's ">".
                const std::size_t stop = close == std::string::npos || close > end ? end : close;
                value = std::string(text.substr(i + 1, stop - i - 1));
                i = stop + 1;
            } else {
                const std::size_t start2 = i;
                while (i < end && upper[i] != ' ' && upper[i] != '\t') ++i;
                value = std::string(text.substr(start2, i - start2));
            }
            if (attr == "NAME") name = platform::asciiUpper(trimmed(value));
            if (attr == "CONTENT") content = value;
        }
        // Decided only at the end of the tag, because CONTENT may come before NAME.
        if (name == "KEYWORDS") contents.push_back(content);
        at = end;
    }
    return contents;
}

} // namespace

PageOutline readOutline(std::span<const std::uint8_t> page) {
    PageOutline outline;
    std::string anchorBefore; // an anchor with no text after it yet
    // Points into outline.headings, which may move when it grows, so it is cleared before each new
    // heading and set again after the insertion.
    Heading* open = nullptr;  // the heading being read
    bool inTitle = false;
    const std::string charset = scan(page, [&](html::THtmlScanner& s) {
        const auto sym = s.CurSym;
        // A second title is ignored once the first has given text.
        if (sym == html::syTitle) return void(inTitle = outline.title.empty());
        if (inTitle && sym == html::syText) {
            // With 250 characters gathered, 5 more are taken. The inner minimum keeps the unsigned
            // subtraction from wrapping.
            outline.title.append(platform::utf8Prefix(
                s.TokenText, MaxTitle - std::min(MaxTitle, platform::utf8Length(outline.title))));
            return;
        }
        inTitle = false;
        // The tag's own id goes first; an A tag without one gives its NAME.
        std::string anchor = s.TagId;
        if (sym == html::syA && anchor.empty()) anchor = attribute(s, html::syName);
        if (sym == html::syH) {
            open = nullptr;
            // Deeper headings open nothing, so their text is not added to the heading before them.
            if (s.HeadingLevel < 1 || s.HeadingLevel > 3) return;
            // An anchor just before a heading serves it: an A named "x" followed by an H2 gives
            // that heading the anchor "x".
            outline.headings.push_back(
                {s.HeadingLevel, {}, anchor.empty() ? anchorBefore : anchor});
            open = &outline.headings.back();
        } else if (sym == html::syHEnd) {
            open = nullptr;
        } else if (sym == html::syText) {
            if (open) appendText(open->text, s.TokenText);
            // Blank text between an anchor and a heading does not part them, but visible text
            // does.
            if (s.TokenText.find_first_not_of(' ') != std::string::npos) anchorBefore.clear();
        } else if (!anchor.empty()) {
            // An anchor inside the heading is used only when the heading has none yet.
            if (open && open->anchor.empty()) open->anchor = anchor;
            anchorBefore = anchor;
        }
    });
    while (outline.title.ends_with(' ')) outline.title.pop_back();
    // Runs after the scan, when no pointer into the headings is used any more.
    std::erase_if(outline.headings, [](Heading& h) {
        h.text = trimmed(h.text);
        return h.text.empty();
    });
    const std::string_view text = head(page);
    const bool utf8 = platform::asciiUpper(charset) == "UTF-8";
    for (const std::string& content : metaKeywords(text)) {
        // The bytes become UTF-8 before the references are decoded. In the other order, the UTF-8
        // characters added by decoding would be converted a second time.
        const std::string decoded =
            decodeReferences(utf8 ? content : platform::utf8FromWindows1252(content));
        // The last word has no comma and ends at the end of the text; at then becomes size + 1 and
        // stops the loop. "a,,b" gives "a" and "b".
        for (std::size_t at = 0; at <= decoded.size();) {
            const std::size_t comma = std::min(decoded.find(',', at), decoded.size());
            if (std::string word = trimmed(decoded.substr(at, comma - at)); !word.empty())
                outline.keywords.push_back(std::move(word));
            at = comma + 1;
        }
    }
    outline.marksContents = platform::asciiUpper(text).find("<!--CONTENTS-->") != std::string::npos;
    return outline;
}

std::vector<ContentsItem> readContentsList(std::span<const std::uint8_t> page) {
    // Each open list keeps where its items go: the top, or the item the
    // list stands in.
    std::vector<ContentsItem> top, loose;
    // These pointers stay valid because only the innermost open list grows. The items that own it
    // lie in outer lists, which get no new items until it closes.
    std::vector<std::vector<ContentsItem>*> lists;
    ContentsItem* item = nullptr; // the item whose text is being read
    enum { Text, LinkText, Done } reading = Done;
    bool inLink = false;
    scan(page, [&](html::THtmlScanner& s) {
        switch (s.CurSym) {
        case html::syUL:
        case html::syOL:
        case html::syDL:
        case html::syDir:
        case html::syMenu: {
            // A list inside an item fills that item's children, one directly inside another list
            // continues that list, and an outermost one fills the top.
            auto* into = item ? &item->children : lists.empty() ? &top : lists.back();
            lists.push_back(into);
            item = nullptr;
            break;
        }
        case html::syULEnd:
        case html::syOLEnd:
        case html::syDLEnd:
        case html::syDirEnd:
        case html::syMenuEnd:
            if (lists.empty()) break;
            lists.pop_back();
            item = nullptr; // the item the list stood in has its entries
            reading = Done;
            break;
        case html::syLI:
        case html::syDT:
            // Items outside a list are ignored.
            if (lists.empty()) break;
            lists.back()->push_back({});
            item = &lists.back()->back();
            reading = Text;
            break;
        case html::syA: {
            const std::string href = attribute(s, html::syHref);
            if (href.empty()) break;
            inLink = true;
            // Links outside lists are gathered separately, as a substitute for a page whose lists
            // hold no links.
            if (lists.empty()) {
                loose.push_back({{}, href, {}});
            } else if (item && item->link.empty() && reading != Done) {
                // The first link names the item: "See", a link "Intro" and then "for more" leave
                // just "Intro". Text before the link is cleared here, and text after it is shut
                // out when the link ends.
                item->link = href;
                item->text.clear();
                reading = LinkText;
            }
            break;
        }
        case html::syAEnd:
            inLink = false;
            if (reading == LinkText) reading = Done;
            break;
        case html::syText:
            // Outside lists only text within a link counts, and it goes to the link added last.
            if (lists.empty() && inLink && !loose.empty())
                appendText(loose.back().text, s.TokenText);
            else if (item && reading != Done)
                appendText(item->text, s.TokenText);
            break;
        default:
            break;
        }
    });
    // Entries with nothing to show go; one without text is named by its link.
    const auto tidy = [](auto& self, std::vector<ContentsItem>& items) -> void {
        for (ContentsItem& i : items) {
            i.text = trimmed(i.text);
            // Children are tidied first, so a parent left with neither text nor children is
            // dropped as well. An item with a link always stays, since the link becomes its text.
            self(self, i.children);
            if (i.text.empty()) i.text = i.link;
        }
        std::erase_if(items,
                      [](const ContentsItem& i) { return i.text.empty() && i.children.empty(); });
    };
    tidy(tidy, top);
    const auto hasLink = [](auto& self, const std::vector<ContentsItem>& items) -> bool {
        return std::any_of(items.begin(), items.end(), [&](const ContentsItem& i) {
            return !i.link.empty() || self(self, i.children);
        });
    };
    // One link at any depth is enough to choose the lists. Lists without links, such as plain
    // bullet points, give way to the loose links.
    if (hasLink(hasLink, top)) return top;
    tidy(tidy, loose);
    return loose;
}

} // namespace web
