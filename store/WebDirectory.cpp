/*
 * Keeps stored files in order and finds them by name through a hash table of entry numbers. Adding
 * puts entries and their hashes into parallel vectors and then claims free slots; probe serves
 * both filling and look-up. The table stays at a power of two and at most half full, which probe
 * relies on to wrap its index and to stop.
 */
#include "store/WebDirectory.h"
#include "platform/TextCase.h"

#include <iterator>

namespace store {

namespace {

// Case is folded before mixing, so names that differ only in ASCII case get the same hash; probe
// compares hashes first and would miss them otherwise.
std::uint32_t caseFreeHash(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ static_cast<std::uint8_t>(platform::asciiUpper(c))) * 16777619u;
    return h;
}

} // namespace

std::size_t WebDirectory::probe(std::string_view name, std::uint32_t hash) const {
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        std::int32_t e = slots_[i];
        if (e < 0 || (hashes_[e] == hash && platform::asciiEqualNoCase(entries_[e].name, name)))
            return i;
    }
}

void WebDirectory::grow() {
    rebuild(std::max<std::size_t>(16, slots_.size() * 2));
}

void WebDirectory::rebuild(std::size_t slotCount) {
    slots_.assign(slotCount, -1);
    const std::size_t mask = slotCount - 1;
    // In entry order, so the first of equal names keeps its slot; each slot
    // is fetched a few entries ahead, as a table of millions misses the
    // cache at every entry.
    constexpr std::size_t Ahead = 16;
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        if (e + Ahead < entries_.size()) __builtin_prefetch(&slots_[hashes_[e + Ahead] & mask], 1);
        const std::size_t slot = probe(entries_[e].name, hashes_[e]);
        if (slots_[slot] < 0) slots_[slot] = static_cast<std::int32_t>(e);
    }
}

void WebDirectory::append(std::vector<Entry> more) {
    if (entries_.empty()) {
        entries_ = std::move(more);
    } else {
        entries_.reserve(entries_.size() + more.size());
        std::move(more.begin(), more.end(), std::back_inserter(entries_));
    }
    hashes_.reserve(entries_.size());
    // Hashing resumes where hashes_ stops, so earlier entries are not hashed again and rebuild
    // finds a hash for each entry.
    for (std::size_t e = hashes_.size(); e < entries_.size(); ++e)
        hashes_.push_back(caseFreeHash(entries_[e].name));
    std::size_t slots = std::max<std::size_t>(16, slots_.size());
    while (entries_.size() * 2 > slots) slots *= 2;
    rebuild(slots);
}

void WebDirectory::add(std::string name, TCompDef def) {
    // Growing comes before probing, since a rebuild moves slots: with 16 slots the ninth entry
    // gives 18 > 16 and the table goes to 32.
    if ((entries_.size() + 1) * 2 > slots_.size()) grow();
    std::uint32_t hash = caseFreeHash(name);
    std::size_t slot = probe(name, hash);
    hashes_.push_back(hash);
    entries_.push_back({std::move(name), std::move(def)});
    if (slots_[slot] < 0) slots_[slot] = static_cast<std::int32_t>(entries_.size() - 1);
}

void WebDirectory::reserve(std::size_t count) {
    entries_.reserve(count);
    hashes_.reserve(count);
    while (count * 2 > slots_.size()) grow();
}

int WebDirectory::FindEntry(std::string_view name) const {
    // Without a table, probe's mask would wrap to the largest size_t and its read would fall
    // outside the vector.
    if (slots_.empty()) return -1;
    std::int32_t e = slots_[probe(name, caseFreeHash(name))];
    return e;
}

} // namespace store
