#pragma once

#include <string>
#include <string_view>

namespace platform {

// A name as a web writes it (DOS separators, the case of another file
// system) as a path of this one: every "\" becomes "/", and a component that
// does not exist as written is matched without regard to (ASCII) case among
// the entries of its folder. Whatever cannot be matched is kept as written,
// so a message about a missing file names the file that was asked for.
std::string LocalPath(std::string_view Name);

} // namespace platform
