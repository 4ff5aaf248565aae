#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace testdata {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

inline Bytes random(std::size_t n, unsigned seed = 1) {
    std::mt19937 gen(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(gen());
    return b;
}

// Page-like text: tags, words and numbers from a small vocabulary.
inline Bytes html(std::size_t n, unsigned seed = 2) {
    static const char* words[] = {
        "<p>", "</p>",      "<a href=\"page", ".htm\">", "</a>",     "the",
        "web", "Quillpost", "viewer",         "<b>",     "</b>",     "image",
        "map", "store",     "compressed",     "block",   "<br>\r\n", "and",
        "of",  "a"};
    std::mt19937 gen(seed);
    std::string s;
    while (s.size() < n) {
        s += words[gen() % 20];
        s += gen() % 4 ? " " : std::to_string(gen() % 1000);
    }
    s.resize(n);
    return bytes(s);
}

// Bytes drawn with very uneven frequencies and few repeats long enough to
// match, so the adaptive tree grows deep and codes exceed 16 bits.
inline Bytes skewed(std::size_t n, unsigned seed = 3) {
    std::mt19937 gen(seed);
    std::geometric_distribution<int> dist(0.5);
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(std::min(dist(gen), 255));
    return b;
}

} // namespace testdata
