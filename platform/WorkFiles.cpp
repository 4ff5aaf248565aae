/*
 * Makes uniquely named work files and folders and clears away those that dead processes left. Both
 * creators put the process number in the name, let the system fill in the last six characters, and
 * keep an flock on the result through the WorkPath's descriptor. removeLeftovers depends on both
 * marks: it parses the number back out of the name and must win the lock before it deletes. So the
 * name built by tag and the pattern in removeLeftovers have to change together.
 */
#include "platform/WorkFiles.h"

#include "platform/Exception.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <regex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

namespace platform {

namespace {

std::string tag(const std::string& what) {
    return "quillpost-" + what + "-" + std::to_string(::getpid()) + "-XXXXXX";
}

// Locks the open file for as long as the process keeps it; the lock goes
// with the process however it ends.
int locked(int fd, const std::string& path) {
    // A failed open in folderIn arrives here as a negative fd with errno still set, so it is
    // reported here too.
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0) {
        const int error = errno;
        if (fd >= 0) ::close(fd);
        throw EStreamError("Cannot lock the work file " + path + ": " + std::strerror(error));
    }
    return fd;
}

// Signal 0 delivers nothing and only tests for existence. EPERM would mean the process lives under
// another user, so ESRCH alone counts as gone.
bool processGone(long pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

} // namespace

WorkPath WorkPath::fileBeside(const std::string& beside) {
    std::string pattern = beside + "." + tag("part");
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0)
        throw EStreamError("Cannot create file beside " + beside + ": " + std::strerror(errno));
    try {
        return WorkPath(pattern, locked(fd, pattern));
    } catch (...) {
        ::unlink(pattern.c_str());
        throw;
    }
}

WorkPath WorkPath::folderIn(const std::string& parent, const std::string& what) {
    std::string pattern = (fs::path(parent) / tag(what)).string();
    if (!::mkdtemp(pattern.data()))
        throw EStreamError("Cannot create a temporary folder in " + parent + ": " +
                           std::strerror(errno));
    try {
        return WorkPath(
            pattern, locked(::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), pattern));
    } catch (...) {
        ::rmdir(pattern.c_str());
        throw;
    }
}

// The source is left with -1, so its destructor does not close the descriptor and drop the lock.
WorkPath::WorkPath(WorkPath&& other) noexcept
    : path_(std::move(other.path_)), lock_(std::exchange(other.lock_, -1)) {}

WorkPath::~WorkPath() {
    if (lock_ >= 0) ::close(lock_);
}

void removeLeftovers(const std::string& folder) {
    // At most nine digits keeps std::stol in range: "a.html.quillpost-part-4711-Ab3xYz" yields
    // 4711.
    static const std::regex name(R"((?:^|\.)quillpost-[a-z]+-([0-9]{1,9})-[A-Za-z0-9]{6}$)");
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string leaf = it->path().filename().string();
        std::smatch m;
        if (!std::regex_search(leaf, m, name) || !processGone(std::stol(m[1].str()))) continue;
        const std::string path = it->path().string();
        struct stat st {};
        // lstat does not follow links, so a symbolic link fails both type tests and is skipped.
        if (::lstat(path.c_str(), &st) != 0 || st.st_uid != ::geteuid()) continue;
        const bool isFolder = S_ISDIR(st.st_mode);
        if (!isFolder && !S_ISREG(st.st_mode)) continue;
        const int fd =
            ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (isFolder ? O_DIRECTORY : 0));
        if (fd < 0) continue;
        // A lock still held means a process of that number runs it after all
        // (in another pid namespace, say).
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            std::error_code ignored;
            fs::remove_all(path, ignored);
        }
        ::close(fd);
    }
}

} // namespace platform
