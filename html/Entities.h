#pragma once

#include <optional>
#include <string_view>

namespace html {

struct EntityRow {
    std::string_view Name;
    char32_t Code;
};

// The longest name in the table; a longer run of letters is never an entity.
inline constexpr int MaxEntityNameLength = 9;

extern const EntityRow EntityTable[292];

// The character an entity name stands for, matched with case.
std::optional<char32_t> FindEntity(std::string_view Name);

} // namespace html
