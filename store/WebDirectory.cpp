/*
 * Keeps the entries in stored order and indexes them by a case-free hash with linear probing.
 * Adding and finding share one probe, which yields either the matching entry's slot or the free
 * slot that ends the search.
 */
#include "store/WebDirectory.h"
#include "platform/TextCase.h"

namespace store {

namespace {

std::uint32_t caseFreeHash(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (char c : s) h = (h ^ static_cast<std::uint8_t>(platform::asciiUpper(c))) * 16777619u;
    return h;
}

} // namespace

std::size_t WebDirectory::probe(std::string_view name, std::uint32_t hash) const {
    // The mask needs a power-of-two table, and the loop ends only at a match or a free slot; add
    // and grow keep at least half the slots free.
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        std::int32_t e = slots_[i];
        if (e < 0 || (hashes_[e] == hash && platform::asciiEqualNoCase(entries_[e].name, name)))
            return i;
    }
}

void WebDirectory::grow() {
    std::vector<std::int32_t> old = std::exchange(
        slots_, std::vector<std::int32_t>(std::max<std::size_t>(16, slots_.size() * 2), -1));
    for (std::int32_t e : old) {
        if (e >= 0) slots_[probe(entries_[e].name, hashes_[e])] = e;
    }
}

void WebDirectory::add(std::string name, TCompDef def) {
    if ((entries_.size() + 1) * 2 > slots_.size()) grow();
    std::uint32_t hash = caseFreeHash(name);
    std::size_t slot = probe(name, hash);
    hashes_.push_back(hash);
    entries_.push_back({std::move(name), std::move(def)});
    // A later duplicate joins the list but leaves the slot with the first entry.
    if (slots_[slot] < 0) slots_[slot] = static_cast<std::int32_t>(entries_.size() - 1);
}

void WebDirectory::reserve(std::size_t count) {
    entries_.reserve(count);
    hashes_.reserve(count);
    while (count * 2 > slots_.size()) grow();
}

int WebDirectory::FindEntry(std::string_view name) const {
    // Without slots the mask in probe would be meaningless.
    if (slots_.empty()) return -1;
    std::int32_t e = slots_[probe(name, caseFreeHash(name))];
    return e;
}

} // namespace store
