#pragma once

#include "platform/Stream.h"
#include "store/Compress.h"
#include "store/WebDirectory.h"

#include <memory>
#include <string>

namespace store {

struct LoadedWeb {
    WebDirectory directory;
    WebOptions options;
    // The web no longer opens (the shell shows expiryMessage and ends).
    bool expired = false;
};

// True when the file ends in the web trailer's magic.
bool hasWebTrailer(platform::Stream& file);

// Date values as the options record holds them: 1 January of year 1 is day 1.
double dateValue(int year, int month, int day);
double todayDateValue();

// Reads the directory and options record of the web appended to `web`,
// unscrambled, and judges the expiry against `today`. A store that cannot
// be trusted (counts, offsets or sizes outside the file, strings over 255
// bytes, a truncated record) raises EStoreError naming the fault; nothing is
// read outside the file.
LoadedWeb LoadWebDirectory(platform::Stream& web, double today = todayDateValue());
// A date value brought into what a date can be, from none (0) to the last
// day of year 9999: a damaged store may hold any number, and converting it
// must not overflow.
double boundedDate(double value);
struct CivilDate {
    int year, month, day;
};
CivilDate civilDate(double value); // of boundedDate(value)

// A web with the expiry flag no longer opens from its expiry day on.
bool isExpired(const WebOptions& options, double today);
std::string expiryMessage(const std::string& shortDate);

// The typeface used when the stored one is missing: by country code 81
// (Japan) the system fonts, else the common Windows faces.
std::string fallbackFontName(bool fixedPitch, int countryCode);

// Serves the files of a web from the open executable.
class WebReader {
public:
    explicit WebReader(platform::Stream& webStream);

    const WebDirectory& directory() const { return web_.directory; }
    const WebOptions& options() const { return web_.options; }
    bool expired() const { return web_.expired; }
    int FindEntry(std::string_view name) const { return web_.directory.FindEntry(name); }

    // Writes the entry's file at the target's position.
    void ExpandEntry(int index, platform::Stream& target);
    // The entry's file, expanded on a thread of its own as it is read (see
    // ExpandingStream); the block is read from the web before this returns.
    std::unique_ptr<platform::Stream> OpenEntry(int index);
    // Writes the entry's file into `directory` under its name without the
    // stored path, ".gif" becoming ".bmp" (the compiler stores GIFs as
    // bitmaps); returns the path made.
    std::string ExpandEntryToFile(int index, const std::string& directory);

    // The web's file, for readers of an entry in place (the search index).
    platform::Stream& stream() { return stream_; }

    // Events of the expansions (yield, progress).
    TCompress& compressor() { return compressor_; }

private:
    const TCompDef& entry(int index) const;

    platform::Stream& stream_;
    LoadedWeb web_;
    TCompress compressor_;
};

} // namespace store
