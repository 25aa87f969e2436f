#include "xml/XmlParseArena.h"

#include "xml/MappedPages.h"

#include <algorithm>

#include <xercesc/util/OutOfMemoryException.hpp>

namespace Norvik::Xml {
namespace {

// Every block keeps the alignment the parser's own pools assume of a fresh block.
constexpr std::size_t kBlockAlignment = alignof(std::max_align_t);

constexpr std::size_t roundedUp(std::size_t size) {
    return (size + kBlockAlignment - 1) & ~(kBlockAlignment - 1);
}

} // namespace

XmlParseArena::~XmlParseArena() {
    for (const auto& region : taken_)
        upstream_->deallocate(region.first);
}

XERCES_CPP_NAMESPACE::MemoryManager* XmlParseArena::getExceptionMemoryManager() {
    return upstream_->getExceptionMemoryManager();
}

void* XmlParseArena::allocate(XMLSize_t size) {
    if (!regions_ || size < kRegionBlockFrom)
        return upstream_->allocate(size);
    const std::size_t rounded = roundedUp(size);
    if (rounded > left_)
        return fromNewRegion(rounded);
    void* const block = next_;
    next_ += rounded;
    left_ -= rounded;
    return block;
}

void XmlParseArena::deallocate(void* block) {
    // Few blocks are ever freed before the document goes, so a walk over the regions costs
    // nothing that shows.
    const auto* const at = static_cast<const char*>(block);
    for (const auto& region : taken_)
        if (at >= region.first && at < region.first + region.second)
            return;
    upstream_->deallocate(block);
}

void* XmlParseArena::fromNewRegion(std::size_t size) {
    const std::size_t regionSize = std::max(size, nextRegion_);
    auto* const region = static_cast<char*>(upstream_->allocate(regionSize));
    try {
        taken_.emplace_back(region, regionSize);
    } catch (...) {
        upstream_->deallocate(region);
        throw XERCES_CPP_NAMESPACE::OutOfMemoryException();
    }
    prefaultPages(region, regionSize);
    nextRegion_ = std::min(nextRegion_ * 2, kLargestRegion);
    // What the last region had left is given up: blocks are large, so that is little.
    next_ = region + size;
    left_ = regionSize - size;
    return region;
}

} // namespace Norvik::Xml
