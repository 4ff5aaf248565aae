/*
 * Reads, writes and replaces files through byte streams that keep their own position, so reads,
 * writes and seeks share one cursor. FileStream hands that position to the kernel with each
 * transfer, while MemoryStream uses it as an index into a vector. SaveFile resolves and checks its
 * target first, then forwards the stream calls to a FileStream on a work file, which commit()
 * renames over the target. Failed system calls mostly go through fail(), which turns errno into an
 * EStreamError.
 */
#include "platform/Stream.h"

#include "platform/Exception.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

// Takes the reason from errno, so a caller that detects the error itself must set errno first, as
// the EISDIR cases do.
[[noreturn]] void fail(const std::string& what, const std::string& path) {
    throw EStreamError(what + " " + path + ": " + std::strerror(errno));
}

// The file that writing `path` replaces, symbolic links followed, once it is
// known that replacing it loses nothing.
std::string replacedFile(const std::string& path) {
    std::string file = path;
    for (int links = 0;; ++links) {
        // lstat, not stat: the link itself has to be seen so that it can be followed by hand.
        struct stat st {};
        if (::lstat(file.c_str(), &st) != 0) return file; // a new file, or an error to come
        if (S_ISLNK(st.st_mode)) {
            // Preset for a chain that is too long, where no system call fails: 40 links are
            // followed and a 41st is refused.
            errno = ELOOP;
            std::error_code ec;
            const std::filesystem::path to = std::filesystem::read_symlink(file, ec);
            if (links == 40 || ec) fail("Cannot create file", path);
            // A relative link counts from the folder that holds it: /a/x naming b gives /a/b. An
            // absolute one replaces the whole path.
            file = (std::filesystem::path(file).parent_path() / to).string();
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            fail("Cannot create file", path);
        }
        // Not even root replaces a file marked read-only for everyone.
        if ((st.st_mode & 0222) == 0 || ::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0)
            throw EStreamError("Cannot create file " + path + ": it is read-only");
        if (S_ISREG(st.st_mode) && st.st_nlink > 1)
            throw EStreamError("Cannot create file " + path +
                               ": it has other names (hard links), which replacing it would part "
                               "from it");
        return file;
    }
}

WorkPath claimBeside(const std::string& file) {
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    // A bare file name has an empty parent path, which stands for the current folder.
    removeLeftovers(folder.empty() ? "." : folder.string());
    return WorkPath::fileBeside(file);
}

} // namespace

// read() may return less than asked, so it is called until the buffer is full. Bytes read before
// an early end stay consumed.
void Stream::readExact(std::span<std::uint8_t> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        std::size_t n = read(buffer.subspan(done));
        if (n == 0) throw EStreamError("Stream read error");
        done += n;
    }
}

FileStream::FileStream(const std::string& path, Mode mode) : path_(path) {
    int flags = O_CLOEXEC;
    switch (mode) {
    case Mode::Read:
        flags |= O_RDONLY;
        break;
    case Mode::Create:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        break;
    case Mode::ReadWrite:
        flags |= O_RDWR | O_CREAT;
        break;
    }
    fd_ = ::open(path.c_str(), flags, 0644);
    if (fd_ < 0) fail("Cannot open file", path);
    struct stat st {};
    // Opening a folder for reading succeeds, so it has to be refused here. The descriptor is
    // closed by hand because the destructor does not run when a constructor throws.
    if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        // Set after close(), which may change errno itself.
        errno = EISDIR;
        fail("Cannot open file", path);
    }
}

FileStream::~FileStream() {
    if (fd_ >= 0) ::close(fd_);
}

std::int64_t FileStream::size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) fail("Cannot read size of", path_);
    return st.st_size;
}

void FileStream::seek(std::int64_t position) {
    if (position < 0) throw EStreamError("Stream seek error");
    // Nothing is checked against the size: past the end, a read returns 0 and a write leaves a gap
    // that reads as zeros.
    position_ = position;
}

std::size_t FileStream::read(std::span<std::uint8_t> buffer) {
    for (;;) {
        ssize_t n = ::pread(fd_, buffer.data(), buffer.size(), position_);
        if (n >= 0) {
            position_ += n;
            return static_cast<std::size_t>(n);
        }
        if (errno != EINTR) fail("Cannot read", path_);
    }
}

void FileStream::write(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // pwrite may take only part of the bytes, so the rest is offered again. If a later piece
        // fails, position_ stands after the bytes already written.
        ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, position_);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("Cannot write", path_);
        }
        done += static_cast<std::size_t>(n);
        position_ += n;
    }
}

void FileStream::truncate(std::int64_t size) {
    if (::ftruncate(fd_, size) != 0) fail("Cannot set size of", path_);
    position_ = std::min(position_, size);
}

void FileStream::sync() {
    if (::fsync(fd_) != 0) fail("Cannot write", path_);
}

void MemoryStream::seek(std::int64_t position) {
    if (position < 0) throw EStreamError("Stream seek error");
    position_ = position;
}

std::size_t MemoryStream::read(std::span<std::uint8_t> buffer) {
    if (position_ >= size()) return 0;
    std::size_t n =
        std::min<std::size_t>(buffer.size(), static_cast<std::size_t>(size() - position_));
    std::memcpy(buffer.data(), bytes_.data() + position_, n);
    position_ += static_cast<std::int64_t>(n);
    return n;
}

void MemoryStream::write(std::span<const std::uint8_t> bytes) {
    // Returning here keeps an empty write after a seek past the end from growing the vector.
    if (bytes.empty()) return;
    std::size_t end = static_cast<std::size_t>(position_) + bytes.size();
    if (end > bytes_.size()) {
        // Doubling the capacity keeps many small writes from copying the vector each time.
        if (end > bytes_.capacity()) bytes_.reserve(std::max(end, bytes_.capacity() * 2));
        // Also zeroes a gap left by seeking: with 4 bytes held, writing 3 at position 10 makes the
        // size 13 and bytes 4 to 9 zero.
        bytes_.resize(end);
    }
    std::memcpy(bytes_.data() + position_, bytes.data(), bytes.size());
    position_ = static_cast<std::int64_t>(end);
}

void MemoryStream::truncate(std::int64_t size) {
    if (size < 0) throw EStreamError("Stream size error");
    bytes_.resize(static_cast<std::size_t>(size));
    position_ = std::min(position_, size);
}

std::vector<std::uint8_t> MemoryStream::take() {
    position_ = 0;
    return std::exchange(bytes_, {});
}

// path_ is declared before work_, so it is already resolved when claimBeside uses it. The work
// file thus lies beside the real file, not beside a link to it.
SaveFile::SaveFile(const std::string& path) : path_(replacedFile(path)), work_(claimBeside(path_)) {
    try {
        file_ = std::make_unique<FileStream>(work_.path(), FileStream::Mode::ReadWrite);
    } catch (...) {
        ::unlink(work_.path().c_str());
        throw;
    }
}

SaveFile::~SaveFile() {
    file_.reset();
    if (!committed_) ::unlink(work_.path().c_str());
}

void SaveFile::commit(unsigned permissions) {
    // The data must reach the disk before the rename, or the target's name could come to stand for
    // incomplete contents after a crash.
    file_->sync();
    // Closes the file for good: the other stream calls go through file_ and must not follow
    // commit().
    file_.reset();
    ::chmod(work_.path().c_str(), static_cast<mode_t>(permissions));
    // On failure committed_ stays false, so the destructor still removes the work file.
    if (::rename(work_.path().c_str(), path_.c_str()) != 0) fail("Cannot write", path_);
    committed_ = true;
}

void copyStream(Stream& source, Stream& target, std::int64_t count) {
    // No larger than the job needs: 150000 bytes go in pieces of at most 65536, a count of 100
    // allocates 100.
    std::vector<std::uint8_t> buffer(
        static_cast<std::size_t>(std::min<std::int64_t>(count, 65536)));
    while (count > 0) {
        std::size_t n = source.read(std::span(buffer).first(
            static_cast<std::size_t>(std::min<std::int64_t>(count, buffer.size()))));
        if (n == 0) throw EStreamError("Stream read error");
        target.write(std::span(buffer).first(n));
        count -= static_cast<std::int64_t>(n);
    }
}

} // namespace platform
