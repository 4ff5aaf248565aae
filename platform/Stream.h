#pragma once

#include "platform/WorkFiles.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

// A seekable byte stream, as the store, the compressor and the scanner use
// it. Reads return what was available (0 at the end); writes either write
// everything or throw EStreamError.
class Stream {
public:
    virtual ~Stream() = default;

    virtual std::int64_t position() const = 0;
    virtual std::int64_t size() const = 0;
    virtual void seek(std::int64_t position) = 0;
    virtual std::size_t read(std::span<std::uint8_t> buffer) = 0;
    virtual void write(std::span<const std::uint8_t> bytes) = 0;
    // Sets the size; the position is kept but clipped to the new end.
    virtual void truncate(std::int64_t size) = 0;

    std::int64_t remaining() const { return size() - position(); }
    // Reads exactly buffer.size() bytes or throws EStreamError.
    void readExact(std::span<std::uint8_t> buffer);
};

// A file opened through the operating system. Files written with it are not
// atomic; use SaveFile where a half-written file must never be seen.
class FileStream : public Stream {
public:
    enum class Mode { Read, Create, ReadWrite };
    FileStream(const std::string& path, Mode mode);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    std::int64_t position() const override { return position_; }
    std::int64_t size() const override;
    void seek(std::int64_t position) override;
    std::size_t read(std::span<std::uint8_t> buffer) override;
    void write(std::span<const std::uint8_t> bytes) override;
    void truncate(std::int64_t size) override;

    const std::string& path() const { return path_; }
    // Flushes the file's data to the disk.
    void sync();

private:
    std::string path_;
    int fd_ = -1;
    std::int64_t position_ = 0;
};

// Bytes held in memory. reserve/truncate let a caller that knows the final
// size allocate exactly once.
class MemoryStream : public Stream {
public:
    MemoryStream() = default;
    explicit MemoryStream(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}

    std::int64_t position() const override { return position_; }
    std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
    void seek(std::int64_t position) override;
    std::size_t read(std::span<std::uint8_t> buffer) override;
    void write(std::span<const std::uint8_t> bytes) override;
    void truncate(std::int64_t size) override;

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    std::vector<std::uint8_t> take();
    std::string str() const { return {bytes_.begin(), bytes_.end()}; }

private:
    std::vector<std::uint8_t> bytes_;
    std::int64_t position_ = 0;
};

// Writes a file whole or not at all: the bytes go to a work file beside the
// target, which replaces the target only on commit(). A symbolic link is
// written through to the file it names. A target that is read-only, or that
// has other names (hard links) a replacement would part it from, is refused
// with EStreamError before anything is written.
class SaveFile : public Stream {
public:
    explicit SaveFile(const std::string& path);
    ~SaveFile() override; // without commit() the temporary file is removed

    std::int64_t position() const override { return file_->position(); }
    std::int64_t size() const override { return file_->size(); }
    void seek(std::int64_t position) override { file_->seek(position); }
    std::size_t read(std::span<std::uint8_t> buffer) override { return file_->read(buffer); }
    void write(std::span<const std::uint8_t> bytes) override { file_->write(bytes); }
    void truncate(std::int64_t size) override { file_->truncate(size); }

    // `permissions` as chmod takes them: 0755 for a program.
    void commit(unsigned permissions = 0644);

private:
    std::string path_; // the file replaced, links followed
    WorkPath work_;
    std::unique_ptr<FileStream> file_;
    bool committed_ = false;
};

// Copies count bytes from source to target in pieces; throws EStreamError
// when the source ends early.
void copyStream(Stream& source, Stream& target, std::int64_t count);

} // namespace platform
