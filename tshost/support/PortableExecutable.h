#pragma once

#include "support/BinaryImage.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tshost::Support {

/// A 64-bit Windows DLL's file (the PE format), read for the names in its export and import
/// directories. It is plain file reading, so every platform reads it: the tool checks a DLL
/// against the host library before the loader binds it, and the tests read Windows builds. The
/// image is not trusted: every address is looked up in its sections and every read is
/// bounds-checked.
class PortableExecutable {
public:
    /// The names imported from one DLL, in table order; an import by ordinal reads "#N".
    struct ImportedLibrary {
        std::string library;
        std::vector<std::string> names;
    };

    /// Reads the headers of `image`; throws a PluginError, "'PATH' is not a 64-bit Windows DLL",
    /// when it is no PE32+ DLL.
    explicit PortableExecutable(const BinaryImage& image);

    /// Whether `image` begins as a PE file does (the DOS header's "MZ"), without reading further.
    static bool looksLikeOne(const BinaryImage& image);

    /// The names of the export directory, in table order: what GetProcAddress finds by name.
    std::vector<std::string> exports() const;
    /// The import directory: each DLL the loader binds at load time, in table order, with the
    /// names taken from it.
    std::vector<ImportedLibrary> imports() const;

private:
    struct Directory {
        std::uint32_t address = 0;
        std::uint32_t size = 0;
    };

    Directory directory(unsigned index) const;
    std::uint64_t fileOffset(std::uint64_t address) const;
    std::string nameAt(std::uint64_t address) const;

    const BinaryImage& image_;
    std::uint64_t optionalHeader_ = 0;
    std::uint64_t sections_ = 0;
    unsigned sectionCount_ = 0;
    std::uint32_t directoryCount_ = 0;
};

} // namespace Tshost::Support
