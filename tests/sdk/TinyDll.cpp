#include "TinyDll.h"

#include <cstdint>
#include <cstring>

namespace SdkTests {
namespace {

// One section, .rdata, at this address and file offset, after the headers.
constexpr std::uint32_t kSectionAddress = 0x1000;
constexpr std::uint32_t kSectionFileOffset = 0x200;
constexpr std::uint32_t kPeHeader = 0x40;
constexpr std::uint16_t kOptionalHeaderSize = 240;

class Bytes {
public:
    std::size_t size() const { return bytes_.size(); }
    std::string take() const { return bytes_; }

    void put(std::size_t offset, std::uint64_t value, std::size_t width) {
        if (bytes_.size() < offset + width)
            bytes_.resize(offset + width, '\0');
        for (std::size_t i = 0; i < width; ++i)
            bytes_[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    void put16(std::size_t offset, std::uint64_t value) { put(offset, value, 2); }
    void put32(std::size_t offset, std::uint64_t value) { put(offset, value, 4); }
    void put64(std::size_t offset, std::uint64_t value) { put(offset, value, 8); }
    // Appends `size` zero bytes, aligned to 8, and answers where they begin.
    std::size_t reserve(std::size_t size) {
        const std::size_t at = (bytes_.size() + 7) / 8 * 8;
        bytes_.resize(at + size, '\0');
        return at;
    }
    std::size_t appendText(const std::string& text) {
        const std::size_t at = reserve(text.size() + 1);
        std::memcpy(&bytes_[at], text.data(), text.size());
        return at;
    }

private:
    std::string bytes_;
};

std::uint32_t address(std::size_t sectionOffset) {
    return kSectionAddress + static_cast<std::uint32_t>(sectionOffset);
}

void layOutExports(const std::vector<std::string>& names, Bytes& section) {
    const std::size_t directory = section.reserve(40);
    const std::size_t functions = section.reserve(4 * names.size());
    const std::size_t nameTable = section.reserve(4 * names.size());
    const std::size_t ordinals = section.reserve(2 * names.size());
    section.put32(directory + 12, address(section.appendText("tiny.dll")));
    section.put32(directory + 16, 1);
    section.put32(directory + 20, names.size());
    section.put32(directory + 24, names.size());
    section.put32(directory + 28, address(functions));
    section.put32(directory + 32, address(nameTable));
    section.put32(directory + 36, address(ordinals));
    for (std::size_t i = 0; i < names.size(); ++i) {
        section.put32(functions + 4 * i, kSectionAddress);
        section.put32(nameTable + 4 * i, address(section.appendText(names[i])));
        section.put16(ordinals + 2 * i, i);
    }
}

void layOutImports(const TinyDll& dll, Bytes& section) {
    const std::size_t descriptors = section.reserve(20 * (dll.imports.size() + 1));
    for (std::size_t i = 0; i < dll.imports.size(); ++i) {
        const auto& [library, names] = dll.imports[i];
        const std::size_t lookup = section.reserve(8 * (names.size() + 1));
        const std::size_t bound = section.reserve(8 * (names.size() + 1));
        for (std::size_t n = 0; n < names.size(); ++n) {
            std::uint64_t entry = 0;
            if (names[n].compare(0, 1, "#") == 0) {
                entry = 0x8000000000000000ULL | std::stoul(names[n].substr(1));
            } else {
                // A hint of two bytes, then the name.
                const std::size_t hintName = section.appendText(std::string(2, '\x01') + names[n]);
                entry = address(hintName);
            }
            section.put64(lookup + 8 * n, entry);
            section.put64(bound + 8 * n, entry);
        }
        const std::size_t descriptor = descriptors + 20 * i;
        section.put32(descriptor, dll.lookupTables ? address(lookup) : 0);
        section.put32(descriptor + 12, address(section.appendText(library)));
        section.put32(descriptor + 16, address(bound));
    }
}

} // namespace

std::string TinyDll::bytes() const {
    Bytes section;
    const std::size_t exportDirectory = section.size();
    layOutExports(exports, section);
    const std::size_t exportSize = section.size() - exportDirectory;
    const std::size_t importDirectory = section.reserve(0);
    layOutImports(*this, section);
    const std::size_t importSize = section.size() - importDirectory;

    Bytes file;
    file.put16(0, 0x5A4D); // "MZ"
    file.put32(0x3C, kPeHeader);
    file.put32(kPeHeader, 0x00004550); // "PE\0\0"
    const std::size_t header = kPeHeader + 4;
    file.put16(header, 0x8664); // x86-64
    file.put16(header + 2, 1);  // one section
    file.put16(header + 16, kOptionalHeaderSize);
    file.put16(header + 18, dll ? 0x2022 : 0x0022); // executable, large addresses, DLL
    const std::size_t optional = header + 20;
    file.put16(optional, 0x20B); // PE32+
    file.put32(optional + 108, 16);
    file.put32(optional + 112, exports.empty() ? 0 : address(exportDirectory));
    file.put32(optional + 116, exports.empty() ? 0 : exportSize);
    file.put32(optional + 120, imports.empty() ? 0 : address(importDirectory));
    file.put32(optional + 124, imports.empty() ? 0 : importSize);
    const std::size_t sectionHeader = optional + kOptionalHeaderSize;
    std::string name = ".rdata";
    for (std::size_t i = 0; i < name.size(); ++i)
        file.put(sectionHeader + i, static_cast<unsigned char>(name[i]), 1);
    file.put32(sectionHeader + 8, section.size());
    file.put32(sectionHeader + 12, kSectionAddress);
    file.put32(sectionHeader + 16, section.size());
    file.put32(sectionHeader + 20, kSectionFileOffset);
    file.put(kSectionFileOffset - 1, 0, 1);
    return file.take() + section.take();
}

} // namespace SdkTests
