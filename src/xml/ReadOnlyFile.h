#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Norvik::Xml {

/// A file opened read-only by name; the one owner of its descriptor (a handle on Windows). Each
/// platform has its own implementation (unix/, windows/).
class ReadOnlyFile {
public:
    ReadOnlyFile() = default;
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
    ~ReadOnlyFile() { close(); }

    /// Opens `path` for reading; answers false (and stays closed) when it cannot be opened or is
    /// not a regular file, and for an empty name or one holding a zero character (errno is then
    /// ENOENT). Nothing blocks: a FIFO, pipe or device is refused at once. The name reaches the
    /// system as UTF-8 on POSIX and as the same UTF-16 on Windows.
    bool open(const std::u16string& path);
    /// Whether a file is open.
    bool isOpen() const { return handle_ != kClosed; }
    /// The file's length in bytes; throws std::system_error when it cannot be taken.
    std::uint64_t length() const;
    /// Reads up to `count` bytes into `buffer`; answers the number read, less only at the end of
    /// the file. Throws std::system_error on a read failure.
    std::size_t read(char* buffer, std::size_t count);
    /// Closes the file; closing a closed file does nothing.
    void close() noexcept;

private:
    // The platform's open of a name that is neither empty nor holds a zero.
    bool openSystemName(const std::u16string& path);

    // A POSIX descriptor or a Windows HANDLE; both use -1 for none.
    static constexpr std::intptr_t kClosed = -1;
    std::intptr_t handle_ = kClosed;
};

} // namespace Norvik::Xml
