// The first thing a portable web runs. It is linked statically, so it needs
// nothing of the system's loader or C library: it unpacks the runtime the
// file carries into the user's cache once, then starts the carried program
// through the carried loader, naming the file the reader started so the
// program reads its web from there.

#include "portable/RuntimeArchive.h"

#include <lzma.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace portable {

namespace {

// Appends the reason errno holds at the call, and none when it is zero. Nothing that may change
// errno should come between the failed call and this one.
[[noreturn]] void fail(const std::string& what) {
    throw RuntimeError(what + (errno ? std::string(": ") + std::strerror(errno) : ""));
}

// readlink neither terminates the result nor reports truncation, so a path that fills the whole
// buffer is treated as a failure.
std::string selfPath() {
    std::string path(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) fail("cannot find this file");
    path.resize(static_cast<std::size_t>(n));
    return path;
}

class File {
public:
    explicit File(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        if (fd_ < 0) fail("cannot read " + path);
    }
    ~File() { ::close(fd_); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // pread takes its own offset and leaves the descriptor's position alone, which lets the
    // threads of unpack share one File. The loop goes on after short reads until all the bytes are
    // there.
    void read(std::uint64_t offset, void* out, std::size_t size) const {
        auto p = static_cast<char*>(out);
        while (size > 0) {
            const ssize_t n = ::pread(fd_, p, size, static_cast<off_t>(offset));
            // End of file is no system error; clearing errno keeps an old, unrelated reason out of
            // the message.
            if (n == 0) errno = 0;
            if (n <= 0) fail("this file is cut short");
            p += n;
            offset += static_cast<std::uint64_t>(n);
            size -= static_cast<std::size_t>(n);
        }
    }

private:
    int fd_;
};

struct Runtime {
    RuntimeHeader header;
    std::vector<RuntimeFile> files;
    std::uint64_t dataOffset = 0;
};

// Finds the runtime from the launcher's own ELF header, then checks the index against its hash
// before parsing it. With a launcher of 1,000,000 bytes and an index of 500, the header lies at
// 1,000,000, the index at 1,000,048 and the first stream at 1,000,548.
Runtime readRuntime(const File& self) {
    std::uint8_t elf[64];
    self.read(0, elf, sizeof elf);
    const std::uint64_t start = elfImageSize(elf);
    std::uint8_t header[RuntimeHeaderSize];
    self.read(start, header, sizeof header);
    Runtime r;
    r.header = readHeader(header);
    // The size comes from the file and is not yet verified, so it is capped at 64 MiB before
    // memory is allocated for it.
    if (r.header.indexSize > (64u << 20)) throw RuntimeError("the runtime's index is damaged");
    std::vector<std::uint8_t> index(r.header.indexSize);
    self.read(start + RuntimeHeaderSize, index.data(), index.size());
    if (Sha256::of(index.data(), index.size()) != r.header.indexHash)
        throw RuntimeError("the runtime's index is damaged");
    r.files = readIndex(index.data(), index.size());
    r.dataOffset = start + RuntimeHeaderSize + index.size();
    return r;
}

// A relative or empty XDG_CACHE_HOME is passed over in favour of HOME, which must itself be
// absolute.
std::string cacheFolder() {
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    if (xdg && *xdg == '/') return std::string(xdg) + "/quillpost";
    const char* home = std::getenv("HOME");
    if (!home || *home != '/') throw RuntimeError("neither XDG_CACHE_HOME nor HOME is set");
    return std::string(home) + "/.cache/quillpost";
}

// Makes each prefix in turn, "/a" and then "/a/b" for "/a/b"; the search starts at 1 to skip the
// root's slash. Accepting EEXIST also lets several unpacking threads make the same parent folder.
void makeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) fail("cannot make " + part);
        if (slash == std::string::npos) return;
    }
}

bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// FTW_DEPTH visits the contents before their folder, as remove needs an empty one, and FTW_PHYS
// keeps the walk from following links out of the tree.
void removeTree(const std::string& path) {
    ::nftw(
        path.c_str(),
        [](const char* name, const struct stat*, int, struct FTW*) { return ::remove(name); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

// Folders an interrupted first start left; a live unpack takes seconds, so
// one untouched for an hour is nobody's.
void removeAbandoned(const std::string& cache) {
    DIR* dir = ::opendir(cache.c_str());
    if (!dir) return;
    const std::time_t now = std::time(nullptr);
    while (const dirent* e = ::readdir(dir)) {
        if (std::strncmp(e->d_name, ".runtime-", 9) != 0) continue;
        const std::string path = cache + "/" + e->d_name;
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && now - st.st_mtime > 3600) removeTree(path);
    }
    ::closedir(dir);
}

void writeWhole(const std::string& path, std::uint32_t mode, const std::vector<std::uint8_t>& b) {
    // O_EXCL refuses a path that already exists, so an index naming one file twice fails instead
    // of overwriting it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) fail("cannot write " + path);
    std::size_t done = 0;
    while (done < b.size()) {
        const ssize_t n = ::write(fd, b.data() + done, b.size() - done);
        if (n <= 0) {
            ::close(fd);
            fail("cannot write " + path);
        }
        done += static_cast<std::size_t>(n);
    }
    // Some file systems report a failed write only at close, so its result counts as well.
    if (::close(fd) != 0) fail("cannot write " + path);
}

void unpackFile(const File& self, std::uint64_t offset, const RuntimeFile& f,
                const std::string& into) {
    std::vector<std::uint8_t> packed(f.packedSize), bytes(f.size);
    self.read(offset, packed.data(), packed.size());
    // The largest value lifts the decoder's memory limit. The output buffer has exactly the size
    // the index states: a longer stream makes the decoder fail, a shorter one fails the size
    // comparison.
    std::uint64_t memory = UINT64_MAX;
    std::size_t in = 0, out = 0;
    if (lzma_stream_buffer_decode(&memory, 0, nullptr, packed.data(), &in, packed.size(),
                                  bytes.data(), &out, bytes.size()) != LZMA_OK ||
        out != bytes.size() || Sha256::of(bytes.data(), bytes.size()) != f.hash)
        throw RuntimeError("the runtime's " + f.path + " is damaged");
    const std::string path = into + "/" + f.path;
    // A file at the top, such as "ld.so", has its last slash right at into.size() and needs no
    // folder; "lib/x" has a later one, so "lib" is made first.
    if (const auto slash = path.rfind('/'); slash > into.size()) makeFolders(path.substr(0, slash));
    writeWhole(path, f.mode, bytes);
}

// Unpacks into a folder of our own and renames it into place only when
// every file is written and matches its hash, so an interrupted start or
// two starts at once never leave half a runtime where it is looked for.
void unpack(const File& self, const Runtime& r, const std::string& cache,
            const std::string& target) {
    makeFolders(cache);
    removeAbandoned(cache);
    // The folder sits in the cache itself so that the rename stays within one file system, and its
    // prefix is the one removeAbandoned looks for.
    std::string temp = cache + "/.runtime-" + runtimeId(r.header) + "-XXXXXX";
    if (!::mkdtemp(temp.data())) fail("cannot make a folder in " + cache);
    // The streams lie back to back in index order, so running sums of the packed sizes locate
    // them: sizes 100, 40 and 60 start at 0, 100 and 140 past dataOffset. Each thread can then go
    // straight to its file.
    std::vector<std::uint64_t> offsets;
    std::uint64_t offset = r.dataOffset;
    for (const RuntimeFile& f : r.files) {
        offsets.push_back(offset);
        offset += f.packedSize;
    }
    std::atomic<std::size_t> next = 0;
    std::mutex lock;
    std::string error;
    auto work = [&] {
        for (std::size_t i; (i = next++) < r.files.size();) {
            try {
                unpackFile(self, offsets[i], r.files[i], temp);
            } catch (const std::exception& e) {
                std::lock_guard guard(lock);
                if (error.empty()) error = e.what();
                // The first error is kept, and moving the counter to the end stops the other
                // threads from taking more files; those already begun are finished.
                next = r.files.size();
            }
        }
    };
    std::vector<std::thread> threads;
    // hardware_concurrency may return 0, so at least one thread runs, and at most eight.
    const unsigned count = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    for (unsigned i = 0; i < count; ++i) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
    // After the joins no thread can touch error any more, so it is read without the lock.
    if (!error.empty()) {
        removeTree(temp);
        throw RuntimeError(error);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        // removeTree may change errno, so the rename's reason is kept here and put back before
        // fail reads it.
        const int why = errno;
        removeTree(temp);
        // Another start of a web with this runtime finished first.
        if ((why != EEXIST && why != ENOTEMPTY) || !isFolder(target)) {
            errno = why;
            fail("cannot make " + target);
        }
    }
}

// Runs the carried loader with the program as its argument; execv returns only on failure. The
// program file variable is overwritten, while a FONTCONFIG_FILE already set is kept.
[[noreturn]] void start(const std::string& runtime, const std::string& self, int argc,
                        char** argv) {
    const std::string loader = runtime + "/ld.so", program = runtime + "/quillpost",
                      libraries = runtime + "/lib", fonts = runtime + "/fonts/fonts.conf";
    // The loader ignores the system's library cache and searches the carried folder, and passes
    // argv[0] on as the name the program sees. The pointers refer to the strings above, which must
    // live until execv.
    std::vector<char*> args = {
        const_cast<char*>(loader.c_str()),   const_cast<char*>("--inhibit-cache"),
        const_cast<char*>("--library-path"), const_cast<char*>(libraries.c_str()),
        const_cast<char*>("--argv0"),        argv[0],
        const_cast<char*>(program.c_str())};
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    ::setenv("QUILLPOST_PROGRAM_FILE", self.c_str(), 1);
    // The carried font joins the system's fonts, and stands alone where
    // there are none.
    ::setenv("FONTCONFIG_FILE", fonts.c_str(), 0);
    ::execv(loader.c_str(), args.data());
    fail("cannot start " + program);
}

} // namespace

} // namespace portable

int main(int argc, char** argv) {
    using namespace portable;
    try {
        const std::string self = selfPath();
        const File file(self);
        const Runtime runtime = readRuntime(file);
        const std::string cache = cacheFolder();
        const std::string folder = cache + "/runtime-" + runtimeId(runtime.header);
        // A folder under this name is complete, since unpack puts it there by rename at the very
        // end, so later starts do not check its files again.
        if (!isFolder(folder)) unpack(file, runtime, cache, folder);
        start(folder, self, argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argc > 0 ? argv[0] : "quillpost", e.what());
        return 127;
    }
}
