#include "store/WebDirectory.h"

namespace store {

std::string asciiUpper(std::string_view text) {
    std::string s(text);
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return s;
}

void WebDirectory::add(std::string name, TCompDef def) {
    index_.try_emplace(asciiUpper(name), static_cast<int>(entries_.size()));
    entries_.push_back({std::move(name), std::move(def)});
}

void WebDirectory::reserve(std::size_t count) {
    entries_.reserve(count);
    index_.reserve(count);
}

int WebDirectory::FindEntry(std::string_view name) const {
    auto it = index_.find(asciiUpper(name));
    return it == index_.end() ? -1 : it->second;
}

} // namespace store
