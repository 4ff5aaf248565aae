/*
 * Stores are written into memory with WebWriter and read back with LoadWebDirectory or WebReader,
 * so each test compares what went in with what comes out. makeStore puts the file blocks behind a
 * short stub, then the directory with the options, then an eight-byte trailer holding the
 * directory offset and a magic number. load parses such bytes again. The damage tests use
 * directoryOffset and le32 to find a field in the finished bytes and patch it there, so their
 * offsets depend on the exact directory layout. The remaining tests cover key scrambling, name
 * lookup, file expansion, dates and fonts.
 */
#include "store/Scramble.h"
#include "store/StoreError.h"
#include "store/WebReader.h"
#include "store/WebWriter.h"

#include "TestData.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

using namespace store;
using platform::MemoryStream;
using testdata::Bytes;

namespace {

// One input for makeStore. Offset and Size in fields are not expected back as given, since they
// describe where the block ended up in the store.
struct File {
    std::string name;
    Bytes data;
    TCompDef fields;
};

// Stands in front of the first block, so stored offsets start at Stub.size() and not at 0.
const Bytes Stub = testdata::bytes("MZ program image");

// Gives the complete bytes of a store holding the files in the order given, which is also their
// directory order. Names are passed on unchecked, so tests can store empty, overlong or duplicate
// ones.
Bytes makeStore(const std::vector<File>& files, const WebOptions& options = {}) {
    MemoryStream out(Stub);
    // Writing has to begin behind the stub; the tests count the first block from Stub.size().
    out.seek(out.size());
    TCompress compressor;
    WebWriter writer(out, compressor);
    for (const auto& f : files) {
        MemoryStream source(f.data);
        writer.addFile(f.name, source, f.fields);
    }
    // Has to follow the last addFile, because the directory and options lie behind all the blocks.
    writer.finish(options);
    return out.take();
}

// The default date is evaluated anew at each call. Tests that check expiry pass a fixed day
// instead, so their result does not change with the calendar.
LoadedWeb load(const Bytes& store, double today = todayDateValue()) {
    MemoryStream s(store);
    return LoadWebDirectory(s, today);
}

// Reads four bytes, lowest first, by starting at the highest: EF 51 2A 01 becomes 0x012A51EF. The
// value is built unsigned so that the shifts are well defined, and turned signed at the end. The
// caller must make sure that at + 3 lies inside the bytes.
std::int32_t le32(const Bytes& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | b[at + i];
    return static_cast<std::int32_t>(v);
}

// The trailer is four bytes of offset and four of magic, so the offset starts eight bytes before
// the end. Needs at least eight bytes, as the unsigned subtraction would wrap round otherwise.
std::size_t directoryOffset(const Bytes& store) {
    return le32(store, store.size() - 8);
}

// Scrambling zero bytes lays the key itself open: 253, 254, 255, then Restart and upwards, not 0.
// The return value is the key for the character that would come next, which lets a caller carry on
// with another string.
TEST(Scramble, KeyRunsTo255ThenRestarts) {
    std::string zeros(6, '\0');
    std::uint8_t next = scrambleWith(zeros, 253);
    const std::uint8_t r = ScrambleKeys::Restart;
    EXPECT_EQ(zeros,
              std::string({char(253), char(254), char(255), char(r), char(r + 1), char(r + 2)}));
    EXPECT_EQ(next, r + 3);
}

// Scrambling twice with the same start key restores the text, so one function serves both
// directions. The check for inequality in between catches a scramble that does nothing.
TEST(Scramble, RoundTripsFromEveryStartKey) {
    std::string text = "PICS\\LOGO.GIF with \x94\xff\0 bytes";
    text += std::string(300, 'x'); // passes 255 more than once
    // The counter is an int because a std::uint8_t would wrap to 0 and never reach 256.
    for (int start = 0; start < 256; ++start) {
        std::string s = text;
        scrambleWith(s, static_cast<std::uint8_t>(start));
        EXPECT_NE(s, text);
        scrambleWith(s, static_cast<std::uint8_t>(start));
        ASSERT_EQ(s, text) << "start " << start;
    }
}

// Covers negative numbers, empty strings, characters above 127, a date with a time of day and a
// file with no content.
TEST(WebStore, AllFieldsRoundTrip) {
    WebOptions options;
    options.OwnerNumber = 0x12345678;
    options.StartPage = "INDEX.HTM";
    options.WebCaption = "Quillpost \xe9 demo";
    options.ServerAddr = "mail.example.org";
    options.WebFlags = WebFlags::CopyEnabled | WebFlags::Expires | WebFlags::StatusBarShown;
    options.ExpiryDate = dateValue(2030, 6, 1) + 0.5;
    options.DefBackground = 0x00C0C0C0;
    options.DefFontColor = -19;
    options.DefHotSpotColor = 0x000000FF;
    options.DefFontName = "Arial";
    options.DefPreFontName = "";
    TCompDef page{0, 0, 3, 7, 1001, -1, "GUARD", "DENIED.HTM"};
    TCompDef image{0, 0, 0, 0, 0, 0x00FF00FF, "", ""};
    std::vector<File> files = {{"INDEX.HTM", testdata::html(3000), page},
                               {"PICS\\LOGO.GIF", testdata::random(500), image},
                               {"EMPTY.TXT", {}, {}}};
    LoadedWeb web = load(makeStore(files, options));
    EXPECT_EQ(web.options, options);
    ASSERT_EQ(web.directory.size(), files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        TCompDef expected = files[i].fields;
        // The writer decides the position and stored size, so both are copied from the result and
        // go unchecked here; BlocksLieBackToBackBeforeTheDirectory checks them.
        expected.Offset = web.directory[i].def.Offset;
        expected.Size = web.directory[i].def.Size;
        EXPECT_EQ(web.directory[i].name, files[i].name);
        EXPECT_EQ(web.directory[i].def, expected);
    }
}

// The maxima are 255 characters for names and captions, 8 for SecurityDLL and 128 for
// SecurityAlternate. The eleven characters of LONGDLLNAME therefore come back as the first eight,
// LONGDLLN.
TEST(WebStore, LongStringsAreCutToTheirMaxima) {
    TCompDef fields;
    fields.SecurityDLL = "LONGDLLNAME";
    fields.SecurityAlternate = std::string(200, 'a');
    WebOptions options;
    options.WebCaption = std::string(300, 'c');
    LoadedWeb web = load(makeStore({{std::string(260, 'N'), {1, 2, 3}, fields}}, options));
    EXPECT_EQ(web.directory[0].name, std::string(255, 'N'));
    EXPECT_EQ(web.directory[0].def.SecurityDLL, "LONGDLLN");
    EXPECT_EQ(web.directory[0].def.SecurityAlternate, std::string(128, 'a'));
    EXPECT_EQ(web.options.WebCaption, std::string(255, 'c'));
}

// The writer never stores longer security strings, but a store from
// elsewhere may: the reader cuts them to their maxima as well.
TEST(WebStore, TheReaderCutsLongSecurityStrings) {
    Bytes store = makeStore({{"A.HTM", {1, 2, 3}, {}}});
    // The one entry's empty security strings follow its name and six numbers.
    const std::size_t at = directoryOffset(store) + 4 + 2 + 5 + 6 * 4;
    // Two empty strings are just two 16-bit lengths of zero. If the layout changes, this stops the
    // test before it patches the wrong place.
    ASSERT_EQ(Bytes(store.begin() + at, store.begin() + at + 4), Bytes(4, 0));
    Bytes strings;
    for (std::string s : {std::string("LONGDLLNAME"), std::string(200, 'a')}) {
        FieldScramble(s);
        // The length is 16 bits, low byte first. The high byte can be a plain 0 because the
        // lengths, 11 and 200, fit in one byte.
        strings.push_back(static_cast<std::uint8_t>(s.size()));
        strings.push_back(0);
        strings.insert(strings.end(), s.begin(), s.end());
    }
    // The store grows behind the start of the directory, so the offset in the trailer stays right
    // without a patch.
    store.erase(store.begin() + at, store.begin() + at + 4);
    store.insert(store.begin() + at, strings.begin(), strings.end());
    LoadedWeb web = load(store);
    EXPECT_EQ(web.directory[0].def.SecurityDLL, "LONGDLLN");
    EXPECT_EQ(web.directory[0].def.SecurityAlternate, std::string(128, 'a'));
}

// A character equal to its key byte scrambles to zero; the strings after it
// must still come back.
TEST(WebStore, ScrambledZeroBytesAndEmptyStringsKeepTheKeyInStep) {
    std::string zeroFirst(1, char(ScrambleKeys::RunningStart));
    zeroFirst += "OO.HTM";
    WebOptions options;
    options.StartPage = zeroFirst;
    options.ServerAddr = "smtp";
    TCompDef fields;
    fields.SecurityDLL = std::string(1, char(ScrambleKeys::FieldStart)) + "X";
    // The entry with the empty name sits between two named ones, so B.HTM shows whether writer and
    // reader still agree on the key after it.
    Bytes store = makeStore({{zeroFirst, {1}, fields}, {"", {2}, {}}, {"B.HTM", {3}, {}}}, options);
    std::size_t d = directoryOffset(store);
    // The name's length follows the four-byte count and is 7, one key character plus the six of
    // OO.HTM. The name itself starts two bytes later, at d + 6.
    EXPECT_EQ(store[d + 4], 7);
    EXPECT_EQ(store[d + 6], 0) << "first name byte scrambles to zero";
    LoadedWeb web = load(store);
    EXPECT_EQ(web.directory[0].name, zeroFirst);
    EXPECT_EQ(web.directory[0].def.SecurityDLL, fields.SecurityDLL);
    EXPECT_EQ(web.directory[1].name, "");
    EXPECT_EQ(web.directory[2].name, "B.HTM");
    EXPECT_EQ(web.options.StartPage, zeroFirst);
    EXPECT_EQ(web.options.ServerAddr, "smtp");
}

// With no blocks the directory starts right behind the stub and consists of a zero count followed
// by the options.
TEST(WebStore, StoreWithNoFiles) {
    WebOptions options;
    options.StartPage = "X";
    Bytes store = makeStore({}, options);
    EXPECT_EQ(directoryOffset(store), Stub.size());
    EXPECT_EQ(le32(store, Stub.size()), 0);
    EXPECT_EQ(le32(store, Stub.size() + 4), options.OwnerNumber) << "options follow the count";
    EXPECT_EQ(Bytes(store.end() - 4, store.end()), (Bytes{0xEF, 0x51, 0x2A, 0x01}));
    LoadedWeb web = load(store);
    EXPECT_TRUE(web.directory.empty());
    EXPECT_EQ(web.options.StartPage, "X");
}

// Offsets count from the start of the stream, stub included. Each block must begin where the one
// before ends, and the directory where the last one ends. Size is the stored size, which may
// differ from the length of the source.
TEST(WebStore, BlocksLieBackToBackBeforeTheDirectory) {
    Bytes store = makeStore({{"A.HTM", testdata::html(5000), {}},
                             {"B.JPG", testdata::random(3000), {}},
                             {"C.HTM", testdata::html(100), {}}});
    LoadedWeb web = load(store);
    std::int64_t next = static_cast<std::int64_t>(Stub.size());
    for (const auto& e : web.directory) {
        EXPECT_EQ(e.def.Offset, next) << e.name;
        next += e.def.Size;
    }
    EXPECT_EQ(static_cast<std::int64_t>(directoryOffset(store)), next);
}

// Both INDEX.HTM and index.htm are stored, and even the exact spelling of the second finds entry
// 0.
TEST(WebStore, FindEntryIgnoresAsciiCaseAndTheFirstMatchWins) {
    std::vector<File> files = {{"INDEX.HTM", {1}, {}},
                               {"PICS\\LOGO.GIF", {2}, {}},
                               {"index.htm", {3}, {}},
                               {"CAF\xc9.HTM", {4}, {}},
                               {"Guide\\Start.htm", {5}, {}}};
    LoadedWeb web = load(makeStore(files));
    struct Case {
        const char* name;
        int index;
    };
    // Only A to Z are folded: \xc9 and \xe9 are the same letter in Latin-1 but do not match.
    // Slashes are not turned into backslashes, a leading backslash is not dropped, and a name that
    // is not found gives -1.
    const Case cases[] = {{"index.htm", 0},        {"INDEX.HTM", 0},
                          {"Index.Htm", 0},        {"pics\\logo.gif", 1},
                          {"\\INDEX.HTM", -1},     {"PICS/LOGO.GIF", -1},
                          {"CAF\xc9.HTM", 3},      {"caf\xe9.htm", -1},
                          {"GUIDE\\START.HTM", 4}, {"", -1}};
    for (const auto& c : cases) EXPECT_EQ(web.directory.FindEntry(c.name), c.index) << c.name;
}

TEST(WebStore, ExpandsEntriesToStreamsAndFiles) {
    Bytes page = testdata::html(20000), picture = testdata::random(4000);
    Bytes storeBytes = makeStore({{"PAGE.HTM", page, {}}, {"PICS\\Logo.GIF", picture, {}}});
    MemoryStream stream(storeBytes);
    WebReader reader(stream);
    MemoryStream target;
    reader.ExpandEntry(reader.FindEntry("page.htm"), target);
    EXPECT_EQ(target.bytes(), page);

    testsupport::TempDir dir("qpstore");
    std::string path =
        reader.ExpandEntryToFile(reader.FindEntry("PICS\\LOGO.GIF"), dir.path().string());
    // The folder PICS is dropped, and the spelling Logo comes from the stored name, not from the
    // one searched for.
    EXPECT_EQ(path, (dir / "Logo.bmp").string());
    std::ifstream in(path, std::ios::binary);
    Bytes written((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(written, picture) << "a raw block comes back unchanged";
    // The store has two entries, so index 2 is the first one out of range.
    EXPECT_THROW(reader.ExpandEntry(2, target), EStoreError);
}

// Only a final .GIF extension is replaced. A name that is just GIF, or one that ends in .GIFT,
// stays as it is.
TEST(WebStore, GifFilesAreExpandedAsBitmapsInAnyCase) {
    const std::vector<std::pair<std::string, std::string>> cases = {{"PICS\\LOGO.GIF", "LOGO.bmp"},
                                                                    {"pics\\logo.gif", "logo.bmp"},
                                                                    {"Map.Gif", "Map.bmp"},
                                                                    {"PAGE.HTM", "PAGE.HTM"},
                                                                    {"GIF", "GIF"},
                                                                    {"A.GIFT", "A.GIFT"}};
    std::vector<File> files;
    for (const auto& c : cases) files.push_back({c.first, {1, 2, 3}, {}});
    MemoryStream stream(makeStore(files));
    WebReader reader(stream);
    testsupport::TempDir dir("qpgif");
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(reader.ExpandEntryToFile(static_cast<int>(i), dir.path().string()),
                  (dir / cases[i].second).string());
}

// What follows the last backslash is ".." in the first name and nothing in the second, so neither
// yields a file name to write to.
TEST(WebStore, StoredPathsCannotLeaveTheTargetDirectory) {
    MemoryStream stream(makeStore({{"..", {1}, {}}, {"A\\..\\..\\", {1}, {}}}));
    WebReader reader(stream);
    for (int i = 0; i < 2; ++i) EXPECT_THROW(reader.ExpandEntryToFile(i, "/tmp"), EStoreError);
}

// Just the last four bytes count, and in this order. The bare magic passes here although it is no
// loadable store; DamagedStoresAreRefused expects load to reject it as truncated.
TEST(WebStore, TrailerTest) {
    const std::vector<std::pair<Bytes, bool>> cases = {
        {{}, false},
        {{0xEF, 0x51, 0x2A}, false},
        {{0xEF, 0x51, 0x2A, 0x01}, true},
        {{1, 2, 3, 4, 0x01, 0x2A, 0x51, 0xEF}, false},
        {makeStore({}), true},
        {Stub, false},
    };
    for (const auto& [bytes, has] : cases) {
        MemoryStream s(bytes);
        EXPECT_EQ(hasWebTrailer(s), has);
    }
}

// A valid one-entry store, patched: each corruption must be refused with a
// message that names it.
TEST(WebStore, DamagedStoresAreRefused) {
    const Bytes good = makeStore({{"A.HTM", testdata::html(2000), {}}});
    const std::size_t d = directoryOffset(good);
    // Positions inside the first entry: the name begins with its two-byte length, followed by the
    // five characters of A.HTM. From fields on, Offset is at 0, Size at 4 and the length of
    // SecurityDLL at 24.
    const std::size_t entry = d + 4, name = entry, fields = name + 2 + 5;
    // Overwrites four bytes, low byte first, in a copy, so each case carries a single fault. The
    // unsigned conversion turns -1 into four FF bytes.
    auto patch32 = [&](std::size_t at, std::int32_t v) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i) b[at + i] = std::uint8_t(std::uint32_t(v) >> (8 * i));
        return b;
    };
    auto patch16 = [&](std::size_t at, std::uint16_t v) {
        Bytes b = good;
        b[at] = std::uint8_t(v);
        b[at + 1] = std::uint8_t(v >> 8);
        return b;
    };
    Bytes extra = good;
    // Goes in just before the eight-byte trailer, leaving the directory offset valid and the
    // surplus behind the options.
    extra.insert(extra.end() - 8, {1, 2, 3});
    Bytes shortOptions = good;
    // Takes the last four bytes of the options and keeps the trailer whole.
    shortOptions.erase(shortOptions.end() - 12, shortOptions.end() - 8);
    struct Case {
        const char* what;
        Bytes store;
        const char* message;
    };
    // The two name lengths reach different checks: 300 breaks the limit of 255, while 250 is
    // allowed but runs beyond the data that is left.
    const std::vector<Case> cases = {
        {"no trailer", Stub, "trailer is missing"},
        {"magic only", {0xEF, 0x51, 0x2A, 0x01}, "trailer is truncated"},
        {"negative directory offset", patch32(good.size() - 8, -1), "directory offset -1"},
        {"directory offset past the end", patch32(good.size() - 8, int(good.size())),
         "lies outside"},
        {"entry count too large", patch32(d, 100000), "entry count 100000"},
        {"negative entry count", patch32(d, -3), "entry count -3"},
        {"name count over 255", patch16(name, 300), "name of entry 1 is 300 bytes"},
        {"name past the end", patch16(name, 250), "past the end"},
        {"block past the directory", patch32(fields + 4, 1 << 20), "entry 1 (A.HTM)"},
        {"negative block size", patch32(fields + 4, -1), "outside the stored data"},
        {"negative block offset", patch32(fields, -10), "outside the stored data"},
        {"security string over 255", patch16(fields + 24, 256), "security DLL of entry 1"},
        {"options record cut short", shortOptions, "past the end"},
        {"bytes after the options", extra, "3 unexpected bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            load(c.store);
            ADD_FAILURE() << "accepted";
        } catch (const EStoreError& e) {
            // Looks for a part of the message only, so its other wording may change. An exception
            // of another type is not caught here and fails the test.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// Every truncation and every single-byte change of the directory either
// loads or is refused with EStoreError; nothing else escapes.
TEST(WebStore, NoCorruptionOfTheDirectoryEscapesAsAnotherError) {
    const Bytes good = makeStore({{"A.HTM", testdata::html(500), {}}, {"B\\C.GIF", {1, 2}, {}}});
    // Swallows EStoreError alone; anything else leaves the lambda and fails the test.
    auto tryLoad = [](const Bytes& b) {
        try {
            load(b);
        } catch (const EStoreError&) {
        }
    };
    // Runs from the empty store up to and including the whole one.
    for (std::size_t n = 0; n <= good.size(); ++n) tryLoad(Bytes(good.begin(), good.begin() + n));
    // Covers the directory, the options and the trailer, but not the file blocks. Each byte is
    // tried with its lowest bit, its highest bit and all its bits flipped.
    for (std::size_t i = directoryOffset(good); i < good.size(); ++i) {
        for (std::uint8_t x : {0x01, 0x80, 0xff}) {
            Bytes b = good;
            b[i] ^= x;
            tryLoad(b);
        }
    }
}

TEST(WebStore, AnExpiryDateOutsideTheCalendarIsBroughtIntoIt) {
    // A crafted store may hold any number; converting it must not overflow.
    const double last = dateValue(9999, 12, 31);
    // 1e300 fits no integer type, while 9.2e18 lies just below the 64-bit maximum of about
    // 9.22e18. Values past either end are moved to that end, and one inside the calendar stays
    // unchanged.
    const std::pair<double, double> cases[] = {{1e300, last},
                                               {9.2e18, last},
                                               {-1e300, 0.0},
                                               {-5.0, 0.0},
                                               {dateValue(2030, 1, 2), dateValue(2030, 1, 2)}};
    for (const auto& [stored, read] : cases) {
        WebOptions options;
        options.WebFlags = WebFlags::Expires;
        options.ExpiryDate = stored;
        const LoadedWeb web = load(makeStore({}, options), dateValue(2027, 1, 1));
        EXPECT_EQ(web.options.ExpiryDate, read) << stored;
        EXPECT_EQ(web.expired, read < dateValue(2027, 1, 1)) << stored;
        // Gets the raw number and not the corrected one, so civilDate has to keep to the range by
        // itself.
        const CivilDate c = civilDate(stored);
        EXPECT_GE(c.year, 0) << stored;
        EXPECT_LE(c.year, 9999) << stored;
    }
}

// Day 1 is 1 January of year 1, and as that year has 365 days, the next one starts at 366. The
// year 2000 has a 29 February and 1900 has none, hence the differences of 2 and 1.
TEST(WebStore, DatesAndExpiry) {
    EXPECT_EQ(dateValue(1, 1, 1), 1);
    EXPECT_EQ(dateValue(2, 1, 1), 366);
    EXPECT_EQ(dateValue(2000, 3, 1) - dateValue(2000, 2, 28), 2);
    EXPECT_EQ(dateValue(1900, 3, 1) - dateValue(1900, 2, 28), 1);
    for (auto [y, m, d] :
         {CivilDate{1, 1, 1}, {1899, 12, 30}, {2000, 2, 29}, {2026, 12, 22}, {9999, 12, 31}}) {
        // The added 0.75 is a time of day and must not move the date.
        CivilDate c = civilDate(dateValue(y, m, d) + 0.75);
        EXPECT_EQ((std::tuple{c.year, c.month, c.day}), (std::tuple{y, m, d}));
    }
    WebOptions o;
    // The expiry is set to noon, yet the web counts as expired from the start of that day: 22
    // December without a fraction is expired, 21 December plus 0.99 is not. Without the Expires
    // flag the date has no effect.
    o.ExpiryDate = dateValue(2026, 12, 22) + 0.5;
    struct Case {
        bool flag;
        double today;
        bool expired;
    };
    const Case cases[] = {
        {false, dateValue(2030, 1, 1), false}, {true, dateValue(2026, 12, 21) + 0.99, false},
        {true, dateValue(2026, 12, 22), true}, {true, dateValue(2026, 12, 22) + 0.25, true},
        {true, dateValue(2027, 1, 1), true},
    };
    for (const auto& c : cases) {
        o.WebFlags = c.flag ? WebFlags::Expires : 0;
        EXPECT_EQ(isExpired(o, c.today), c.expired) << c.today;
    }
    EXPECT_EQ(
        expiryMessage("22/12/2026"),
        "This document expired on 22/12/2026 - contact the supplier for an up to date version.");
}

// The second argument picks the pair of fonts and the flag picks one of the two: 44 gives Times
// New Roman or Courier New, 81 gives System or Fixedsys.
TEST(WebStore, FallbackFonts) {
    EXPECT_EQ(fallbackFontName(false, 44), "Times New Roman");
    EXPECT_EQ(fallbackFontName(true, 44), "Courier New");
    EXPECT_EQ(fallbackFontName(false, 81), "System");
    EXPECT_EQ(fallbackFontName(true, 81), "Fixedsys");
}

} // namespace
