#pragma once

#include "support/PluginLibrary.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace Tshost::Support {

/// A shared library's file, read for its tables of names. The file is not trusted: every read
/// is bounds-checked and copied out, never cast in place.
class BinaryImage {
public:
    BinaryImage(const std::string& path, std::vector<char> bytes)
        : path_(path), bytes_(std::move(bytes)) {}

    /// The file at `path`, read whole; throws a PluginError, "cannot read 'PATH': REASON".
    static BinaryImage load(const std::string& path);

    /// The path the bytes were read from, for messages.
    const std::string& path() const { return path_; }
    /// The number of bytes.
    std::size_t size() const { return bytes_.size(); }

    template <class T> T read(std::uint64_t offset) const {
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T))
            throw PluginError("'" + path_ + "' is not a shared library: truncated data");
        T value;
        std::memcpy(&value, bytes_.data() + offset, sizeof(T));
        return value;
    }

    std::string readName(std::uint64_t tableOffset, std::uint64_t tableSize,
                         std::uint64_t nameOffset) const {
        if (nameOffset >= tableSize || tableOffset + tableSize > bytes_.size())
            throw PluginError("'" + path_ + "' is not a shared library: bad symbol name");
        const char* begin = bytes_.data() + tableOffset + nameOffset;
        const std::size_t limit = static_cast<std::size_t>(tableSize - nameOffset);
        return std::string(begin, ::strnlen(begin, limit));
    }

    /// The zero-terminated name at `offset`, which ends within the file.
    std::string readName(std::uint64_t offset) const { return readName(0, bytes_.size(), offset); }

    /// The names the image exports to other modules, in table order; throws a PluginError when
    /// it is not a shared library of the platform's kind. Each platform reads its own format.
    std::vector<std::string> exports() const;

private:
    std::string path_;
    std::vector<char> bytes_;
};

} // namespace Tshost::Support
