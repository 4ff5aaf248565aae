/*
 * Loads the directory and options of a web from the end of a file, then expands its stored files
 * on request. Loading works backwards from the trailer to the directory, copies that part into
 * memory and parses it strictly in stored order, because one scramble key runs through the names
 * and option strings. Counts and block ranges are checked at load, so later reads can use an
 * entry's offset and size as they are. The date functions judge expiry by day numbers.
 */
#include "store/WebReader.h"

#include "store/ExpandingStream.h"

#include "platform/TextCase.h"
#include "store/Scramble.h"
#include "store/StoreError.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <span>

namespace store {

namespace {

// The trailer is the directory's offset in four bytes, then the four-byte magic.
constexpr std::int64_t TrailerSize = 8;
// name, six int32 fields, two strings: the least an entry takes.
constexpr std::int64_t MinEntrySize = 2 + 6 * 4 + 2 + 2;

[[noreturn]] void damaged(const std::string& what) {
    throw EStoreError("Damaged web store: " + what);
}

constexpr std::size_t NoEntry = SIZE_MAX;

// What a field is, for messages: built only when something is wrong.
std::string describe(const char* what, std::size_t entry) {
    return entry == NoEntry ? what : std::string(what) + " of entry " + std::to_string(entry + 1);
}

// Reads the directory and options from memory, refusing anything that runs
// past their end.
class RecordReader {
public:
    explicit RecordReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint32_t u32(const char* what, std::size_t entry = NoEntry) {
        auto b = take(4, what, entry);
        // Little-endian: bytes EF 51 2A 01 give 0x012A51EF. The top byte is made unsigned before
        // the shift so that it cannot land in an int's sign bit.
        return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    }
    std::int32_t i32(const char* what, std::size_t entry = NoEntry) {
        return static_cast<std::int32_t>(u32(what, entry));
    }
    std::uint16_t u16(const char* what, std::size_t entry = NoEntry) {
        auto b = take(2, what, entry);
        return static_cast<std::uint16_t>(b[0] | b[1] << 8);
    }
    double f64(const char* what) {
        // The low half is read in a statement of its own, because the operands of | have no fixed
        // order and each u32 call moves the position.
        std::uint64_t low = u32(what);
        return std::bit_cast<double>(low | static_cast<std::uint64_t>(u32(what)) << 32);
    }
    std::string str(const char* what, std::size_t entry = NoEntry) {
        std::uint16_t n = u16(what, entry);
        if (n > 255)
            damaged(describe(what, entry) + " is " + std::to_string(n) +
                    " bytes long (at most 255)");
        auto b = take(n, what, entry);
        return {b.begin(), b.end()};
    }
    std::size_t left() const { return bytes_.size() - pos_; }

private:
    std::span<const std::uint8_t> take(std::size_t n, const char* what, std::size_t entry) {
        // Comparing with what is left, rather than adding n to the position, cannot overflow; it
        // also keeps pos_ within the bytes, so left() never wraps below zero.
        if (n > left()) damaged(describe(what, entry) + " runs past the end of the file");
        // The result is a view into the caller's buffer, which must outlive the reader.
        auto b = bytes_.subspan(pos_, n);
        pos_ += n;
        return b;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// Callers check the range first: a negative n would turn into a huge vector size.
std::vector<std::uint8_t> readAt(platform::Stream& s, std::int64_t at, std::int64_t n) {
    std::vector<std::uint8_t> b(static_cast<std::size_t>(n));
    s.seek(at);
    s.readExact(b);
    return b;
}

std::string securityString(RecordReader& r, const char* what, std::size_t entry, std::size_t max) {
    std::string s = r.str(what, entry);
    FieldScramble(s);
    // Unscrambling comes before the cut, and an overlong string is shortened rather than refused.
    // The cut cannot disturb later strings, since this key starts afresh each time.
    if (s.size() > max) s.resize(max);
    return s;
}

TCompDef readEntryFields(RecordReader& r, std::size_t entry) {
    TCompDef d;
    // The list gives the stored order of the six numbers, so reordering it would change how files
    // are read.
    for (std::int32_t* field : {&d.Offset, &d.Size, &d.PrintSequence, &d.SecurityLevel,
                                &d.HelpContext, &d.TransparentColor}) {
        *field = r.i32("directory", entry);
    }
    d.SecurityDLL = securityString(r, "security DLL", entry, 8);
    d.SecurityAlternate = securityString(r, "security alternate", entry, 128);
    return d;
}

} // namespace

bool hasWebTrailer(platform::Stream& file) {
    std::int64_t size = file.size();
    if (size < 4) return false;
    auto b = readAt(file, size - 4, 4);
    return (b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24) ==
           WebTrailerMagic;
}

LoadedWeb LoadWebDirectory(platform::Stream& web, double today) {
    std::int64_t size = web.size();
    if (!hasWebTrailer(web)) throw EStoreError("Not a web store: the trailer is missing");
    // A file of 4 to 7 bytes can end in the magic and still have no room for the offset.
    if (size < TrailerSize) damaged("the trailer is truncated");
    auto trailer = readAt(web, size - TrailerSize, 4);
    // Going through int32 turns an offset of 2 GB or more negative, which the next check refuses.
    std::int64_t directoryOffset = static_cast<std::int32_t>(RecordReader(trailer).u32("trailer"));
    std::int64_t directoryEnd = size - TrailerSize;
    // Four bytes must remain for the entry count: in a file of 100 bytes the directory ends at 92,
    // so the offset may be at most 88.
    if (directoryOffset < 0 || directoryOffset > directoryEnd - 4) {
        damaged("the directory offset " + std::to_string(directoryOffset) +
                " lies outside the file");
    }
    auto bytes = readAt(web, directoryOffset, directoryEnd - directoryOffset);
    RecordReader r(bytes);
    std::int32_t count = r.i32("directory");
    // This runs before the reserve below, so a wild count cannot ask for huge memory. At 30 bytes
    // an entry, 92 bytes left allow a count of 3 at most; the product is taken in 64 bits so it
    // cannot overflow.
    if (count < 0 ||
        static_cast<std::int64_t>(count) * MinEntrySize > static_cast<std::int64_t>(r.left())) {
        damaged("the entry count " + std::to_string(count) + " is more than the file can hold");
    }
    LoadedWeb result;
    std::vector<WebDirectory::Entry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    RunningScramble key;
    for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
        std::string name = r.str("name", i);
        // The key steps once per byte, so each name must pass through here in stored order;
        // skipping one would garble the names and options after it.
        key.apply(name);
        TCompDef def = readEntryFields(r, i);
        // The sum is taken in 64 bits, as two large int32 values would overflow. A block may end
        // exactly where the directory starts, but not beyond.
        if (def.Offset < 0 || def.Size < 0 ||
            std::int64_t(def.Offset) + def.Size > directoryOffset) {
            damaged("entry " + std::to_string(i + 1) + " (" + name +
                    ") has its block outside the stored data");
        }
        entries.push_back({std::move(name), std::move(def)});
    }
    result.directory.append(std::move(entries));
    WebOptions& o = result.options;
    o.OwnerNumber = r.i32("options record");
    for (std::string* s : {&o.StartPage, &o.WebCaption, &o.ServerAddr}) {
        *s = r.str("options record");
        key.apply(*s);
    }
    o.WebFlags = r.u16("options record");
    o.ExpiryDate = r.f64("options record"); // bounded below, once known to be a number
    o.DefBackground = r.i32("options record");
    o.DefFontColor = r.i32("options record");
    o.DefHotSpotColor = r.i32("options record");
    // The font names are used as stored and do not pass through the running key.
    o.DefFontName = r.str("options record");
    o.DefPreFontName = r.str("options record");
    if (r.left() != 0)
        damaged(std::to_string(r.left()) + " unexpected bytes follow the options record");
    // Without the expiry flag a non-finite date is let through, and boundedDate turns it into a
    // number in range.
    if ((o.WebFlags & WebFlags::Expires) && !std::isfinite(o.ExpiryDate)) {
        damaged("the expiry date is not a date");
    }
    o.ExpiryDate = boundedDate(o.ExpiryDate);
    result.expired = isExpired(o, today);
    return result;
}

// The month must be 1 to 12, as it indexes the table. For 1 March 2000, the 1999 full years give
// 729635 + 499 - 19 + 4 = 730119 days, and the day of the year is 59 + 1 + 1 = 61, making 730180.
double dateValue(int year, int month, int day) {
    static constexpr int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    int y = year - 1;
    int dayOfYear = before[month - 1] + day + (leap && month > 2 ? 1 : 0);
    return 365.0 * y + y / 4 - y / 100 + y / 400 + dayOfYear;
}

double todayDateValue() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return dateValue(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
}

double boundedDate(double value) {
    static const double last = dateValue(9999, 12, 31);
    // NaN is tested first because clamp's comparisons are false for it and would hand it back
    // unchanged.
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, last);
}

CivilDate civilDate(double value) {
    // Day 1 is 0001-01-01; count from 0000-03-01 so leap days fall last.
    long z = static_cast<long>(std::floor(boundedDate(value))) + 305;
    // An era is 400 years, or 146097 days. Day 730179 gives z = 730484, era 4, day 146096 of the
    // era, year 399 of it and day 365 of that March-based year; month index 11 then becomes
    // February and the year goes up by one: 29 February 2000. A value of 0 comes out as 31
    // December of year 0.
    long era = (z >= 0 ? z : z - 146096) / 146097;
    long doe = z - era * 146097;
    long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long mp = (5 * doy + 2) / 153;
    int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    return {year, month, day};
}

bool isExpired(const WebOptions& options, double today) {
    return (options.WebFlags & WebFlags::Expires) &&
           std::floor(today) >= std::floor(options.ExpiryDate);
}

std::string expiryMessage(const std::string& shortDate) {
    return "This document expired on " + shortDate +
           " - contact the supplier for an up to date version.";
}

std::string fallbackFontName(bool fixedPitch, int countryCode) {
    if (countryCode == 81) return fixedPitch ? "Fixedsys" : "System";
    return fixedPitch ? "Courier New" : "Times New Roman";
}

// The stream is kept by reference and must outlive the reader. A damaged store throws from here,
// but an expired one does not: the caller has to ask expired().
WebReader::WebReader(platform::Stream& webStream)
    : stream_(webStream), web_(LoadWebDirectory(webStream)) {}

const TCompDef& WebReader::entry(int index) const {
    // This also catches the -1 that FindEntry returns for an unknown name.
    if (index < 0 || static_cast<std::size_t>(index) >= web_.directory.size()) {
        throw EStoreError("No stored file number " + std::to_string(index));
    }
    return web_.directory[static_cast<std::size_t>(index)].def;
}

void WebReader::ExpandEntry(int index, platform::Stream& target) {
    const TCompDef& d = entry(index);
    // The block is copied out first so the shared stream is not read while
    // the expander lets other work run.
    platform::MemoryStream block(readAt(stream_, d.Offset, d.Size));
    compressor_.ExpandStream(target, block);
}

std::unique_ptr<platform::Stream> WebReader::OpenEntry(int index) {
    // A bad index throws here, before a stream is made.
    const TCompDef& d = entry(index);
    return std::make_unique<ExpandingStream>(readAt(stream_, d.Offset, d.Size), compressor_);
}

std::string WebReader::ExpandEntryToFile(int index, const std::string& directory) {
    // Called for its range check alone, since the directory's own indexing below has none.
    entry(index);
    const std::string& name = web_.directory[static_cast<std::size_t>(index)].name;
    // Without a separator find_last_of gives npos, and adding 1 wraps to 0, so the whole name is
    // kept. "images\logo.gif" becomes "logo.gif" and, below, "logo.bmp".
    std::string leaf = name.substr(name.find_last_of("\\/") + 1);
    // A name ending in a separator leaves nothing, and the dot names stand for directories.
    if (leaf.empty() || leaf == "." || leaf == "..") {
        throw EStoreError("The stored name " + name + " is no file name");
    }
    // The length test comes first, as size() - 4 would wrap for a shorter name.
    if (leaf.size() >= 4 && platform::asciiUpper(leaf.substr(leaf.size() - 4)) == ".GIF") {
        leaf.replace(leaf.size() - 4, 4, ".bmp");
    }
    std::string path =
        directory.empty() || directory.back() == '/' ? directory + leaf : directory + "/" + leaf;
    try {
        // Declared inside the try, so the file object is destroyed before the handler removes the
        // partial output and passes the same exception on.
        platform::FileStream file(path, platform::FileStream::Mode::Create);
        ExpandEntry(index, file);
    } catch (...) {
        std::remove(path.c_str());
        throw;
    }
    return path;
}

} // namespace store
