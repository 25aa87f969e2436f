#include "support/PortableExecutable.h"

#include "support/PluginLibrary.h"

#include <algorithm>

namespace Tshost::Support {
namespace {

// Offsets and values of the PE format (Microsoft's "PE Format"), read field by field so that
// every platform reads the file the same way.
constexpr std::uint16_t kDosSignature = 0x5A4D; // "MZ"
constexpr std::uint64_t kNewHeaderPointer = 0x3C;
constexpr std::uint32_t kPeSignature = 0x00004550; // "PE\0\0"
constexpr std::uint64_t kFileHeaderSize = 20;
constexpr std::uint64_t kSectionCountField = 2;
constexpr std::uint64_t kOptionalHeaderSizeField = 16;
constexpr std::uint64_t kCharacteristicsField = 18;
constexpr std::uint16_t kDllFlag = 0x2000;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::uint64_t kDirectoryCountField = 108;
constexpr std::uint64_t kDirectoriesField = 112;
constexpr std::uint64_t kDirectorySize = 8;
constexpr unsigned kExportDirectory = 0;
constexpr unsigned kImportDirectory = 1;
constexpr std::uint64_t kSectionHeaderSize = 40;
constexpr std::uint64_t kSectionVirtualSizeField = 8;
constexpr std::uint64_t kSectionAddressField = 12;
constexpr std::uint64_t kSectionRawSizeField = 16;
constexpr std::uint64_t kSectionRawPointerField = 20;
constexpr std::uint64_t kExportNameCountField = 24;
constexpr std::uint64_t kExportNamesField = 32;
constexpr std::uint64_t kImportDescriptorSize = 20;
constexpr std::uint64_t kImportLookupTableField = 0;
constexpr std::uint64_t kImportNameField = 12;
constexpr std::uint64_t kImportAddressTableField = 16;
constexpr std::uint64_t kOrdinalFlag = 0x8000000000000000ULL;
constexpr std::uint64_t kHintNameAddressMask = 0x7FFFFFFF;
constexpr std::uint64_t kHintSize = 2;

} // namespace

PortableExecutable::PortableExecutable(const BinaryImage& image) : image_(image) {
    const PluginError notADll("'" + image.path() + "' is not a 64-bit Windows DLL");
    if (!looksLikeOne(image))
        throw notADll;
    const std::uint64_t peHeader = image.read<std::uint32_t>(kNewHeaderPointer);
    if (image.read<std::uint32_t>(peHeader) != kPeSignature)
        throw notADll;
    const std::uint64_t fileHeader = peHeader + sizeof(std::uint32_t);
    optionalHeader_ = fileHeader + kFileHeaderSize;
    if ((image.read<std::uint16_t>(fileHeader + kCharacteristicsField) & kDllFlag) == 0 ||
        image.read<std::uint16_t>(optionalHeader_) != kPe32PlusMagic)
        throw notADll;
    sectionCount_ = image.read<std::uint16_t>(fileHeader + kSectionCountField);
    sections_ = optionalHeader_ + image.read<std::uint16_t>(fileHeader + kOptionalHeaderSizeField);
    directoryCount_ = image.read<std::uint32_t>(optionalHeader_ + kDirectoryCountField);
}

bool PortableExecutable::looksLikeOne(const BinaryImage& image) {
    return image.size() >= sizeof(kDosSignature) && image.read<std::uint16_t>(0) == kDosSignature;
}

std::vector<std::string> PortableExecutable::exports() const {
    std::vector<std::string> names;
    const Directory exportDirectory = directory(kExportDirectory);
    if (exportDirectory.address == 0 || exportDirectory.size == 0)
        return names;
    const std::uint64_t header = fileOffset(exportDirectory.address);
    const std::uint32_t count = image_.read<std::uint32_t>(header + kExportNameCountField);
    const std::uint64_t table = fileOffset(image_.read<std::uint32_t>(header + kExportNamesField));
    for (std::uint64_t index = 0; index < count; ++index)
        names.push_back(nameAt(image_.read<std::uint32_t>(table + index * sizeof(std::uint32_t))));
    return names;
}

std::vector<PortableExecutable::ImportedLibrary> PortableExecutable::imports() const {
    std::vector<ImportedLibrary> libraries;
    const Directory importDirectory = directory(kImportDirectory);
    if (importDirectory.address == 0 || importDirectory.size == 0)
        return libraries;
    // The descriptors end with one that is all zeros; each read moves on, so a table without
    // that end runs into the end of the file and throws there.
    for (std::uint64_t descriptor = fileOffset(importDirectory.address);;
         descriptor += kImportDescriptorSize) {
        const std::uint32_t name = image_.read<std::uint32_t>(descriptor + kImportNameField);
        const std::uint32_t lookup =
            image_.read<std::uint32_t>(descriptor + kImportLookupTableField);
        const std::uint32_t bound =
            image_.read<std::uint32_t>(descriptor + kImportAddressTableField);
        if (name == 0 && lookup == 0 && bound == 0)
            break;
        ImportedLibrary library{nameAt(name), {}};
        // Some linkers leave out the lookup table; the address table holds the same entries
        // until the loader binds it.
        const std::uint64_t table = fileOffset(lookup != 0 ? lookup : bound);
        for (std::uint64_t entry = table;; entry += sizeof(std::uint64_t)) {
            const auto value = image_.read<std::uint64_t>(entry);
            if (value == 0)
                break;
            if ((value & kOrdinalFlag) != 0)
                library.names.push_back("#" + std::to_string(value & 0xFFFF));
            else
                library.names.push_back(nameAt((value & kHintNameAddressMask) + kHintSize));
        }
        libraries.push_back(std::move(library));
    }
    return libraries;
}

PortableExecutable::Directory PortableExecutable::directory(unsigned index) const {
    if (index >= directoryCount_)
        return {};
    const std::uint64_t entry = optionalHeader_ + kDirectoriesField + index * kDirectorySize;
    return {image_.read<std::uint32_t>(entry),
            image_.read<std::uint32_t>(entry + sizeof(std::uint32_t))};
}

// The file offset of relative virtual address `address`, through the section that holds it.
std::uint64_t PortableExecutable::fileOffset(std::uint64_t address) const {
    for (unsigned index = 0; index < sectionCount_; ++index) {
        const std::uint64_t section = sections_ + index * kSectionHeaderSize;
        const std::uint64_t start = image_.read<std::uint32_t>(section + kSectionAddressField);
        const std::uint64_t size =
            std::max(image_.read<std::uint32_t>(section + kSectionVirtualSizeField),
                     image_.read<std::uint32_t>(section + kSectionRawSizeField));
        if (address >= start && address < start + size)
            return address - start + image_.read<std::uint32_t>(section + kSectionRawPointerField);
    }
    throw PluginError("'" + image_.path() +
                      "' is not a shared library: an address lies in no section");
}

std::string PortableExecutable::nameAt(std::uint64_t address) const {
    return image_.readName(fileOffset(address));
}

} // namespace Tshost::Support
