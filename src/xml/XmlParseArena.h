#pragma once

#include <cstddef>
#include <unordered_map>
#include <utility>
#include <vector>

#include <xercesc/framework/MemoryManager.hpp>

namespace Norvik::Xml {

/// The memory of one parse and of the document it builds. The parser's larger blocks, the
/// document's node pools above all, are cut from regions taken from `upstream` and backed by the
/// system at once: faulting a region's pages in together costs a fraction of faulting them in one
/// by one as the tree grows into them. Smaller blocks, and every block of a parse of a short input,
/// go to `upstream` as they come: a region is held whole, and below a large input the parse's
/// memory budget has no room to spare for what a region holds unused. A block freed during the
/// parse (the reader of each entity it expands) is handed out again for a request of about its
/// size. A region
/// goes back only when the arena is destroyed, so the arena must outlive the parser and the
/// document; it serves one thread at a time, as a parser and its document do.
class XmlParseArena final : public XERCES_CPP_NAMESPACE::MemoryManager {
public:
    /// For the parse of `inputLength` bytes.
    XmlParseArena(XERCES_CPP_NAMESPACE::MemoryManager* upstream, std::size_t inputLength)
        : upstream_(upstream), regions_(inputLength >= kRegionsFromInput) {}
    ~XmlParseArena() override;
    XmlParseArena(const XmlParseArena&) = delete;
    XmlParseArena& operator=(const XmlParseArena&) = delete;

    XERCES_CPP_NAMESPACE::MemoryManager* getExceptionMemoryManager() override;
    /// Throws OutOfMemoryException when `upstream` has no memory to give.
    void* allocate(XMLSize_t size) override;
    void deallocate(void* block) override;

    /// The smallest block cut from a region: below it, blocks are few and short-lived, and a
    /// small document never takes a region at all.
    static constexpr std::size_t kRegionBlockFrom = std::size_t{64} << 10;
    /// The shortest input whose parse takes regions.
    static constexpr std::size_t kRegionsFromInput = std::size_t{1} << 20;
    static constexpr std::size_t kFirstRegion = std::size_t{1} << 20;
    static constexpr std::size_t kLargestRegion = std::size_t{16} << 20;

private:
    char* reused(std::size_t rounded);
    char* fromNewRegion(std::size_t rounded);

    XERCES_CPP_NAMESPACE::MemoryManager* upstream_;
    bool regions_;
    std::vector<std::pair<char*, std::size_t>> taken_;
    /// The size of each block cut from a region, by its address.
    std::unordered_map<const char*, std::size_t> sizes_;
    /// Blocks freed during the parse, with their sizes.
    std::vector<std::pair<char*, std::size_t>> freed_;
    char* next_ = nullptr;
    std::size_t left_ = 0;
    std::size_t nextRegion_ = kFirstRegion;
};

} // namespace Norvik::Xml
