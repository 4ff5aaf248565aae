#pragma once

#include <string>

namespace platform {

// True when the file system that holds `path` (a file or, when it does not
// exist, its folder) has next to no room left: what a write that failed
// there most likely met. Writers check it after a failure to say "the disk is
// full" instead of what the half-written file made of the error.
bool diskFull(const std::string& path);

// "Cannot write PATH: the disk is full".
std::string diskFullMessage(const std::string& path);

} // namespace platform
