#include "ExportedSymbols.h"

#include "PluginLibrary.h"
#include "ReadableFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include "common/WindowsApi.h"
#else
#include <elf.h>
#endif

namespace Tshost::Support {
namespace {

// The file is not trusted: every read is bounds-checked and copied out, never cast in place.
class FileImage {
public:
    FileImage(const std::string& path, std::vector<char> bytes)
        : path_(path), bytes_(std::move(bytes)) {}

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

private:
    std::string path_;
    std::vector<char> bytes_;
};

#if defined(_WIN32)

// The file offset of relative virtual address `rva`, through the section that holds it.
std::uint64_t fileOffset(const FileImage& image, std::uint64_t sections, unsigned count,
                         std::uint64_t rva, const std::string& path) {
    for (unsigned index = 0; index < count; ++index) {
        const auto section =
            image.read<IMAGE_SECTION_HEADER>(sections + index * sizeof(IMAGE_SECTION_HEADER));
        const std::uint64_t size =
            std::max<std::uint64_t>(section.Misc.VirtualSize, section.SizeOfRawData);
        if (rva >= section.VirtualAddress && rva < section.VirtualAddress + size)
            return rva - section.VirtualAddress + section.PointerToRawData;
    }
    throw PluginError("'" + path + "' is not a shared library: an address lies in no section");
}

// The names of the export directory: what GetProcAddress finds by name.
std::vector<std::string> imageExports(const std::string& path, const FileImage& image) {
    const auto dos = image.read<IMAGE_DOS_HEADER>(0);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE)
        throw PluginError("'" + path + "' is not a 64-bit Windows DLL");
    const auto nt = image.read<IMAGE_NT_HEADERS64>(static_cast<std::uint64_t>(dos.e_lfanew));
    if (nt.Signature != IMAGE_NT_SIGNATURE ||
        nt.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC ||
        (nt.FileHeader.Characteristics & IMAGE_FILE_DLL) == 0)
        throw PluginError("'" + path + "' is not a 64-bit Windows DLL");
    const std::uint64_t sections = static_cast<std::uint64_t>(dos.e_lfanew) + sizeof(DWORD) +
                                   sizeof(IMAGE_FILE_HEADER) + nt.FileHeader.SizeOfOptionalHeader;
    const unsigned count = nt.FileHeader.NumberOfSections;
    std::vector<std::string> names;
    if (nt.OptionalHeader.NumberOfRvaAndSizes <= IMAGE_DIRECTORY_ENTRY_EXPORT)
        return names;
    const IMAGE_DATA_DIRECTORY directory =
        nt.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (directory.VirtualAddress == 0 || directory.Size == 0)
        return names;
    const auto exports = image.read<IMAGE_EXPORT_DIRECTORY>(
        fileOffset(image, sections, count, directory.VirtualAddress, path));
    const std::uint64_t table = fileOffset(image, sections, count, exports.AddressOfNames, path);
    for (std::uint64_t index = 0; index < exports.NumberOfNames; ++index) {
        const auto name = image.read<DWORD>(table + index * sizeof(DWORD));
        names.push_back(image.readName(fileOffset(image, sections, count, name, path)));
    }
    return names;
}

#else

bool isExported(const Elf64_Sym& symbol) {
    const unsigned bind = ELF64_ST_BIND(symbol.st_info);
    const unsigned type = ELF64_ST_TYPE(symbol.st_info);
    const unsigned visibility = ELF64_ST_VISIBILITY(symbol.st_other);
    return symbol.st_shndx != SHN_UNDEF &&
           (bind == STB_GLOBAL || bind == STB_WEAK || bind == STB_GNU_UNIQUE) &&
           (visibility == STV_DEFAULT || visibility == STV_PROTECTED) && type != STT_SECTION &&
           type != STT_FILE;
}

std::vector<std::string> imageExports(const std::string& path, const FileImage& image) {
    const auto header = image.read<Elf64_Ehdr>(0);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_type != ET_DYN)
        throw PluginError("'" + path + "' is not a 64-bit ELF shared library");

    std::vector<std::string> names;
    for (std::uint64_t index = 0; index < header.e_shnum; ++index) {
        const auto section = image.read<Elf64_Shdr>(header.e_shoff + index * sizeof(Elf64_Shdr));
        if (section.sh_type != SHT_DYNSYM)
            continue;
        const auto strings =
            image.read<Elf64_Shdr>(header.e_shoff + section.sh_link * sizeof(Elf64_Shdr));
        // Entry 0 is the reserved null symbol.
        for (std::uint64_t offset = sizeof(Elf64_Sym);
             offset + sizeof(Elf64_Sym) <= section.sh_size; offset += sizeof(Elf64_Sym)) {
            const auto symbol = image.read<Elf64_Sym>(section.sh_offset + offset);
            if (isExported(symbol))
                names.push_back(image.readName(strings.sh_offset, strings.sh_size, symbol.st_name));
        }
    }
    return names;
}

#endif

} // namespace

std::vector<std::string> exportedSymbols(const std::string& path) {
    if (const std::optional<std::string> why = whyUnreadable(path))
        throw PluginError("cannot read '" + path + "': " + *why);
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw PluginError("cannot read '" + path + "': " + std::strerror(errno));
    const FileImage image(path, std::vector<char>(std::istreambuf_iterator<char>(file), {}));
    return imageExports(path, image);
}

} // namespace Tshost::Support
