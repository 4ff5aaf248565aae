#pragma once

#include <cstdint>

namespace web {

// The number that ties the webs compiled on this installation to the
// security libraries made on it: random, made on first use and kept in the
// user's settings (organisation "Quillpost", key "OwnerNumber"); 0 when the
// settings cannot be written.
std::int32_t installationOwnerNumber();

} // namespace web
