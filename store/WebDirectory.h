#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace store {

// What the store's format can hold: every offset and size is a signed
// 32-bit number, so the program, the blocks and the directory's start lie
// within the first 2 GB of the file, and a name has a 16-bit length of at
// most 255 bytes. The directory stores 30 bytes and the name for an entry.
constexpr std::int64_t MaxStoreBytes = INT32_MAX;
constexpr std::size_t MaxNameBytes = 255;
constexpr std::int64_t DirectoryBytesPerEntry = 30;

// The last four bytes of an executable that carries a web.
constexpr std::uint32_t WebTrailerMagic = 0x012A51EF;

// A stored file: where its block lies and what its page's special comments
// said. Strings are held unscrambled.
struct TCompDef {
    std::int32_t Offset = 0;
    std::int32_t Size = 0;
    std::int32_t PrintSequence = 0;
    std::int32_t SecurityLevel = 0;
    std::int32_t HelpContext = 0;
    std::int32_t TransparentColor = -1;
    std::string SecurityDLL;       // at most 8 characters
    std::string SecurityAlternate; // at most 128 characters

    bool operator==(const TCompDef&) const = default;
};

// Bits of WebOptions::WebFlags.
namespace WebFlags {
constexpr std::uint16_t CopyEnabled = 0x0001;
constexpr std::uint16_t PrintEnabled = 0x0002;
constexpr std::uint16_t PrintAllEnabled = 0x0004;
constexpr std::uint16_t FontSmallest = 0x0008;
constexpr std::uint16_t FontSmall = 0x0010;
constexpr std::uint16_t FontMedium = 0x0020;
constexpr std::uint16_t FontLarge = 0x0040;
constexpr std::uint16_t FontLargest = 0x0080;
constexpr std::uint16_t WindowNormal = 0x0100;
constexpr std::uint16_t WindowMaximized = 0x0200;
constexpr std::uint16_t Expires = 0x0400;
constexpr std::uint16_t PresentationLocked = 0x0800;
constexpr std::uint16_t CleanScreen = 0x1000;
constexpr std::uint16_t ToolbarShown = 0x2000;
constexpr std::uint16_t StatusBarShown = 0x4000;
// The author turned the side panel (contents, index, search, bookmarks)
// off; webs compiled before it was known keep the bit clear, so they have it.
constexpr std::uint16_t NoPanel = 0x8000;
} // namespace WebFlags

// The options record of a compiled web.
struct WebOptions {
    std::int32_t OwnerNumber = 0;
    std::string StartPage;
    std::string WebCaption;
    std::string ServerAddr;
    std::uint16_t WebFlags = 0;
    double ExpiryDate = 0.0; // day number (1 January of year 1 is day 1) and time as fraction
    std::int32_t DefBackground = -6;         // window background
    std::int32_t DefFontColor = -19;         // button text, the viewer's own default
    std::int32_t DefHotSpotColor = 0xFF0000; // blue
    std::string DefFontName = "Times New Roman";
    std::string DefPreFontName = "Courier New";

    bool operator==(const WebOptions&) const = default;
};

// The store's files in stored order. Look-ups ignore the case of ASCII
// letters, and of equal names the first one counts.
class WebDirectory {
public:
    struct Entry {
        std::string name;
        TCompDef def;
    };

    void add(std::string name, TCompDef def);
    // Adds many entries at once, the look-up table filled in one pass.
    void append(std::vector<Entry> more);
    void reserve(std::size_t count);

    // Index of the first entry named `name` (ASCII case ignored), or -1.
    int FindEntry(std::string_view name) const;

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const Entry& operator[](std::size_t i) const { return entries_[i]; }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    void grow();
    void rebuild(std::size_t slotCount);
    // Slot of the first entry named like `name` (hash given), or of the free
    // slot where it would go.
    std::size_t probe(std::string_view name, std::uint32_t hash) const;

    std::vector<Entry> entries_;
    // Open addressing over entry numbers (-1 free); an entry goes in only
    // when no earlier entry has its name, so a look-up finds the first.
    std::vector<std::int32_t> slots_;
    std::vector<std::uint32_t> hashes_; // per entry
};

} // namespace store
