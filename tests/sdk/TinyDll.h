#pragma once

// The bytes of a small 64-bit Windows DLL file, made in the test: its export and import
// directories as a linker lays them out, so that the PE reader and the check of a plug-in
// against the host library run on every platform, and on tables that no toolchain here makes.

#include <string>
#include <vector>

namespace SdkTests {

struct TinyDll {
    /// The names of the export directory, in table order.
    std::vector<std::string> exports;
    /// Per imported DLL, its name and the names taken from it; "#N" imports ordinal N.
    std::vector<std::pair<std::string, std::vector<std::string>>> imports;
    /// Whether the file header marks a DLL (else an executable).
    bool dll = true;
    /// Whether each import descriptor points to a lookup table, as MSVC's linker writes it, or
    /// leaves it 0 and gives the entries only in the address table, as some linkers do.
    bool lookupTables = true;

    /// The file's bytes.
    std::string bytes() const;
};

} // namespace SdkTests
