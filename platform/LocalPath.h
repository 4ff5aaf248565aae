#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

namespace platform {

// Names as a web writes them (DOS separators, the case of another file
// system) as paths of this one: every "\" becomes "/", and a component that
// does not exist as written is matched without regard to (ASCII) case among
// the entries of its folder; the first entry listed wins. Whatever cannot be
// matched is kept as written, so a message about a missing file names the
// file that was asked for.
//
// Matching a component lists its folder. The listings stay until forget(),
// so a page naming hundreds of missing pictures in a folder of thousands of
// files lists that folder once: the viewer keeps one of these for the page
// it shows and forgets it when the next page (or the same, reloaded) comes.
// A name that exists as written is always found, listed or not.
class LocalNames {
public:
    std::string path(std::string_view Name);
    void forget() { Listings.clear(); }

private:
    // Upper-cased entry name to the entry's own name.
    using Listing = std::unordered_map<std::string, std::string>;
    const Listing& listingOf(const std::string& Folder);

    std::unordered_map<std::string, Listing> Listings;
};

// One look-up of LocalNames, with nothing kept.
std::string LocalPath(std::string_view Name);

} // namespace platform
