#pragma once

#include "platform/Exception.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace web {

// The file name ending of a security library on this platform.
inline constexpr std::string_view SecurityLibrarySuffix = ".so";

// A security library name as pages may give it: 1 to 8 letters, digits,
// "_" or "-", so it can never name a path.
bool isSecurityLibraryName(std::string_view name);

// The level text of the level dialog: a decimal 32-bit integer; anything
// else gives 0.
std::int32_t levelFromText(const std::string& text);

// The template library as the program carries it, expanded.
std::vector<std::uint8_t> securityTemplate();

// Writes a security library granting `level` to the webs of `owner`: the
// template with its two fields patched, written whole or not at all.
void MakeSecurityDll(const std::string& fileName, std::int32_t level, std::int32_t owner);

} // namespace web
