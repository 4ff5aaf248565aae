#pragma once

#include "store/WebDirectory.h"
#include "web/PageLookup.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace web {

// The message a reader sees when a protected page stays closed.
inline constexpr const char* RefusalMessage =
    "You are not authorised to view that page.\r\n\r\nContact the supplier (Not Quillpost!) for "
    "details.";

// Where security libraries are looked for: the folder of the program and
// the user's data folder of the application (~/.local/share/Quillpost/
// Quillpost), never a path from the web.
std::vector<std::string> securityLibraryFolders();

// True when the entry's security library, loaded afresh from the first
// folder that has it, grants at least the entry's level to `owner`. A name
// that is no plain library name, a library that is missing or does not load,
// or one without GIVELEVEL, refuses.
bool CheckPageAccess(const store::TCompDef& entry, std::int32_t owner,
                     const std::vector<std::string>& folders);

// The guard of a web for the reader's security libraries in `folders` and
// the web's `owner`.
PageGuard pageGuard(std::int32_t owner, std::vector<std::string> folders,
                    std::function<void()> refused);

} // namespace web
