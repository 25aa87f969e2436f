/*
 * Lists the names a 64-bit DLL exports by walking its headers, without asking the loader. The path
 * runs from the DOS header to the NT headers, the section table, the export directory and its
 * table of names. The addresses found on the way are relative to a loaded image, so fileOffset
 * turns each into a position in the file before it is read.
 */
#include "support/BinaryImage.h"

#include "common/WindowsApi.h"

#include <algorithm>

namespace Tshost::Support {
namespace {

// The file offset of relative virtual address `rva`, through the section that holds it.
std::uint64_t fileOffset(const BinaryImage& image, std::uint64_t sections, unsigned count,
                         std::uint64_t rva, const std::string& path) {
    for (unsigned index = 0; index < count; ++index) {
        const auto section =
            image.read<IMAGE_SECTION_HEADER>(sections + index * sizeof(IMAGE_SECTION_HEADER));
        // The two sizes differ: raw data is padded to the file alignment, while the virtual size
        // may include zeroed memory the file does not store.
        const std::uint64_t size =
            std::max<std::uint64_t>(section.Misc.VirtualSize, section.SizeOfRawData);
        // A section at 0x1000 with raw data at 0x400 puts address 0x1234 at offset 0x634.
        if (rva >= section.VirtualAddress && rva < section.VirtualAddress + size)
            return rva - section.VirtualAddress + section.PointerToRawData;
    }
    throw PluginError("'" + path + "' is not a shared library: an address lies in no section");
}

} // namespace

// The names of the export directory: what GetProcAddress finds by name.
std::vector<std::string> BinaryImage::exports() const {
    const auto dos = read<IMAGE_DOS_HEADER>(0);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE)
        throw PluginError("'" + path_ + "' is not a 64-bit Windows DLL");
    const auto nt = read<IMAGE_NT_HEADERS64>(static_cast<std::uint64_t>(dos.e_lfanew));
    if (nt.Signature != IMAGE_NT_SIGNATURE ||
        nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC ||
        (nt.FileHeader.Characteristics & IMAGE_FILE_DLL) == 0)
        throw PluginError("'" + path_ + "' is not a 64-bit Windows DLL");
    // The section table follows the optional header, whose length comes from the file header and
    // not from the structure's sizeof.
    const std::uint64_t sections = static_cast<std::uint64_t>(dos.e_lfanew) + sizeof(DWORD) +
                                   sizeof(IMAGE_FILE_HEADER) + nt.FileHeader.SizeOfOptionalHeader;
    const unsigned count = nt.FileHeader.NumberOfSections;
    std::vector<std::string> names;
    // A directory entry exists only when the count exceeds its index. A DLL without exports gives
    // an empty list, not an error.
    if (nt.OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_EXPORT)
        return names;
    const IMAGE_DATA_DIRECTORY directory =
        nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (directory.VirtualAddress == 0 || directory.Size == 0)
        return names;
    const auto exportDirectory = read<IMAGE_EXPORT_DIRECTORY>(
        fileOffset(*this, sections, count, directory.VirtualAddress, path_));
    const std::uint64_t table =
        fileOffset(*this, sections, count, exportDirectory.AddressOfNames, path_);
    for (std::uint64_t index = 0; index < exportDirectory.NumberOfNames; ++index) {
        // Each entry is a 32-bit address of a name; functions exported by ordinal alone have none
        // here.
        const auto name = read<DWORD>(table + index * sizeof(DWORD));
        names.push_back(readName(fileOffset(*this, sections, count, name, path_)));
    }
    return names;
}

} // namespace Tshost::Support
