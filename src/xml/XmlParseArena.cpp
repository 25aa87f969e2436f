#include "xml/XmlParseArena.h"

#include "xml/MappedPages.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <xercesc/util/OutOfMemoryException.hpp>

namespace Norvik::Xml {
namespace {

// Every block keeps the alignment the parser's own pools assume of a fresh block.
constexpr std::size_t kBlockAlignment = alignof(std::max_align_t);

constexpr std::size_t roundedUp(std::size_t size) {
    return (size + kBlockAlignment - 1) & ~(kBlockAlignment - 1);
}

// No parse asks for a block near the size of the address space; beyond this, the rounding could
// wrap around.
constexpr std::size_t kLargestBlock = std::numeric_limits<std::size_t>::max() / 2;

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
    if (size > kLargestBlock)
        throw XERCES_CPP_NAMESPACE::OutOfMemoryException();
    const std::size_t rounded = roundedUp(size);
    if (char* const block = reused(rounded))
        return block;
    char* block = nullptr;
    if (rounded > left_) {
        block = fromNewRegion(rounded);
    } else {
        block = next_;
        next_ += rounded;
        left_ -= rounded;
    }
    // The size is kept beside, not before the block: the document's pools ask for powers of two,
    // and a header would leave the end of every region unused.
    try {
        sizes_.emplace(block, rounded);
    } catch (...) {
        throw XERCES_CPP_NAMESPACE::OutOfMemoryException();
    }
    return block;
}

void XmlParseArena::deallocate(void* block) {
    // Blocks cut from regions are few (the parser frees mainly the reader of each entity it
    // expands, of one size), so a walk over the regions costs nothing that shows.
    auto* const bytes = static_cast<char*>(block);
    for (const auto& region : taken_) {
        if (bytes >= region.first && bytes < region.first + region.second) {
            const auto size = sizes_.find(bytes);
            if (size == sizes_.end())
                return;
            try {
                freed_.emplace_back(bytes, size->second);
            } catch (...) {
                // Without room to keep it, the block waits for the arena to go.
            }
            return;
        }
    }
    upstream_->deallocate(block);
}

char* XmlParseArena::reused(std::size_t rounded) {
    // A freed block as large or up to half as large again; a larger one would hold more unused
    // than a fresh cut costs.
    for (std::size_t i = 0; i < freed_.size(); ++i) {
        const auto [at, size] = freed_[i];
        if (size >= rounded && size - rounded <= rounded / 2) {
            freed_[i] = freed_.back();
            freed_.pop_back();
            return at;
        }
    }
    return nullptr;
}

char* XmlParseArena::fromNewRegion(std::size_t rounded) {
    const std::size_t regionSize = std::max(rounded, nextRegion_);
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
    next_ = region + rounded;
    left_ = regionSize - rounded;
    return region;
}

} // namespace Norvik::Xml
