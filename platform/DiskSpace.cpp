#include "platform/DiskSpace.h"

#include <filesystem>

#include <sys/statvfs.h>

namespace platform {

namespace {

// Less than this is full: a buffered write fails once what is left is
// smaller than its buffer, so some room always remains.
constexpr unsigned long long NearlyNothing = 256 * 1024;

} // namespace

bool diskFull(const std::string& path) {
    std::filesystem::path where = path;
    std::error_code missing;
    if (!std::filesystem::exists(where, missing)) where = where.parent_path();
    if (where.empty()) where = ".";
    struct statvfs space {};
    if (::statvfs(where.c_str(), &space) != 0) return false;
    return static_cast<unsigned long long>(space.f_bavail) * space.f_frsize < NearlyNothing;
}

std::string diskFullMessage(const std::string& path) {
    return "Cannot write " + path + ": the disk is full";
}

} // namespace platform
