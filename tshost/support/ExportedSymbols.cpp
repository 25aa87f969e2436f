#include "ExportedSymbols.h"

#include "PluginLibrary.h"

#include <cstring>
#include <elf.h>
#include <fstream>
#include <iterator>

namespace Tshost::Support {
namespace {

// The file is not trusted: every read is bounds-checked and copied out, never cast in place.
class ElfImage {
public:
    ElfImage(const std::string& path, std::vector<char> bytes)
        : path_(path), bytes_(std::move(bytes)) {}

    template <class T> T read(std::uint64_t offset) const {
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T))
            throw PluginError("'" + path_ + "' is not a shared library: truncated ELF data");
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

    std::size_t size() const { return bytes_.size(); }

private:
    std::string path_;
    std::vector<char> bytes_;
};

bool isExported(const Elf64_Sym& symbol) {
    const unsigned bind = ELF64_ST_BIND(symbol.st_info);
    const unsigned type = ELF64_ST_TYPE(symbol.st_info);
    const unsigned visibility = ELF64_ST_VISIBILITY(symbol.st_other);
    return symbol.st_shndx != SHN_UNDEF &&
           (bind == STB_GLOBAL || bind == STB_WEAK || bind == STB_GNU_UNIQUE) &&
           (visibility == STV_DEFAULT || visibility == STV_PROTECTED) && type != STT_SECTION &&
           type != STT_FILE;
}

} // namespace

std::vector<std::string> exportedSymbols(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw PluginError("cannot read '" + path + "'");
    const ElfImage image(path, std::vector<char>(std::istreambuf_iterator<char>(file), {}));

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

} // namespace Tshost::Support
