#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace web {

// A heading of a page: H1 to H3, with the anchor that leads to it (the
// heading's own ID, an A NAME or ID inside it, or one standing right before
// it with no text between); empty when there is none.
struct Heading {
    int level = 1;
    std::string text; // UTF-8
    std::string anchor;

    bool operator==(const Heading&) const = default;
};

// What the contents and the index of a web take from one page. Texts are
// UTF-8.
struct PageOutline {
    std::string title;
    std::vector<Heading> headings;
    // From <META NAME="keywords" CONTENT="a, b">, as written, blanks trimmed.
    std::vector<std::string> keywords;
    // The page says it is the web's contents page (<!--Contents-->).
    bool marksContents = false;

    bool operator==(const PageOutline&) const = default;
};

PageOutline readOutline(std::span<const std::uint8_t> page);

// An entry of a contents page: its text, the link as the page writes it
// (empty for a label that only holds other entries) and the entries of the
// list nested in it.
struct ContentsItem {
    std::string text; // UTF-8
    std::string link;
    std::vector<ContentsItem> children;

    bool operator==(const ContentsItem&) const = default;
};

// The nested lists of links of a contents page as a tree: each list item is
// an entry named by its first link (or by its text when it has none), a
// list inside an item holds that item's entries. A page without a list of
// links gives its links as they come, one level.
std::vector<ContentsItem> readContentsList(std::span<const std::uint8_t> page);

} // namespace web
