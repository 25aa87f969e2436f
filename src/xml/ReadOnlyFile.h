#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Norvik::Xml {

/// A file opened read-only by name; the one owner of its descriptor.
class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ReadOnlyFile(ReadOnlyFile&& other) noexcept;
    ReadOnlyFile& operator=(ReadOnlyFile&& other) noexcept;
    ~ReadOnlyFile();

    /// Opens `path` for reading; answers false (and stays closed) when it cannot be opened or is
    /// not a regular file.
    bool open(const std::string& path);
    /// Whether a file is open.
    bool isOpen() const { return fd_ >= 0; }
    /// The file's length in bytes; throws std::system_error when it cannot be taken.
    std::uint64_t length() const;
    /// Reads up to `count` bytes into `buffer`; answers the number read, less only at the end of
    /// the file. Throws std::system_error on a read failure.
    std::size_t read(char* buffer, std::size_t count);
    /// Closes the file; closing a closed file does nothing.
    void close() noexcept;

private:
    int fd_ = -1;
};

} // namespace Norvik::Xml
