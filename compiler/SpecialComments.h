#pragma once

#include "store/WebDirectory.h"

#include <cstdint>
#include <span>

namespace compiler {

// The part of a page the special comments are looked for in.
inline constexpr std::size_t SpecialCommentSpan = 32000;

// Fills PrintSequence, HelpContext and, when the page names a security
// library, SecurityDLL, SecurityLevel and SecurityAlternate from the page's
// "<!--Tag=" comments. Fields without a comment keep their value.
void scanSpecialComments(std::span<const std::uint8_t> page, store::TCompDef& fields);

} // namespace compiler
