/*
 * Lists the names a 64-bit ELF shared library exports, by walking its section headers to the
 * dynamic symbol table and filtering the entries there. Names are not stored in the symbols: each
 * holds an offset into a separate string table.
 */
#include "support/BinaryImage.h"

#include <elf.h>

namespace Tshost::Support {
namespace {

bool isExported(const Elf64_Sym& symbol) {
    const unsigned bind = ELF64_ST_BIND(symbol.st_info);
    const unsigned type = ELF64_ST_TYPE(symbol.st_info);
    const unsigned visibility = ELF64_ST_VISIBILITY(symbol.st_other);
    // An undefined section index marks an import. Hidden and internal symbols cannot be reached
    // from outside; protected ones can.
    return symbol.st_shndx != SHN_UNDEF &&
           (bind == STB_GLOBAL || bind == STB_WEAK || bind == STB_GNU_UNIQUE) &&
           (visibility == STV_DEFAULT || visibility == STV_PROTECTED) && type != STT_SECTION &&
           type != STT_FILE;
}

} // namespace

std::vector<std::string> BinaryImage::exports() const {
    const auto header = read<Elf64_Ehdr>(0);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_type != ET_DYN)
        throw PluginError("'" + path_ + "' is not a 64-bit ELF shared library");

    std::vector<std::string> names;
    for (std::uint64_t index = 0; index < header.e_shnum; ++index) {
        const auto section = read<Elf64_Shdr>(header.e_shoff + index * sizeof(Elf64_Shdr));
        if (section.sh_type != SHT_DYNSYM)
            continue;
        // For a dynamic symbol section, sh_link is the section index of its string table.
        const auto strings =
            read<Elf64_Shdr>(header.e_shoff + section.sh_link * sizeof(Elf64_Shdr));
        // Entry 0 is the reserved null symbol.
        for (std::uint64_t offset = sizeof(Elf64_Sym);
             offset + sizeof(Elf64_Sym) <= section.sh_size; offset += sizeof(Elf64_Sym)) {
            const auto symbol = read<Elf64_Sym>(section.sh_offset + offset);
            if (isExported(symbol))
                names.push_back(readName(strings.sh_offset, strings.sh_size, symbol.st_name));
        }
    }
    return names;
}

} // namespace Tshost::Support
