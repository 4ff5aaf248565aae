#pragma once

#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

namespace testsupport {

// Whether this build's sanitizer maps more than a narrowed address space holds.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
inline constexpr bool Sanitized = true;
#else
inline constexpr bool Sanitized = false;
#endif

// Leaves the process `spare` bytes of address space beyond what it maps now,
// so that only a few thread stacks (8 MB each) still fit. For a child of a
// death test: the limit stays for the rest of the process.
inline void narrowAddressSpace(rlim_t spare) {
    std::ifstream statm("/proc/self/statm");
    rlim_t pages = 0;
    statm >> pages;
    rlimit narrow{};
    narrow.rlim_cur = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + spare;
    narrow.rlim_max = RLIM_INFINITY;
    ::setrlimit(RLIMIT_AS, &narrow);
}

} // namespace testsupport
