#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace Norvik::Mapping {

/// A sequence that only grows at its end, kept in fixed blocks: an element never moves once it
/// is in, and growing never copies or touches memory twice. A mapping file's entries are
/// gathered here in file order before the table is sorted; a vector of a million entries would
/// have copied them and claimed twice their memory on the way.
template <class T> class EntryBlocks {
public:
    /// Appends an element made from `args` and answers it.
    template <class... Args> T& emplace_back(Args&&... args) {
        if (size_ == blocks_.size() * kBlockSize) {
            auto block = std::make_unique<Block>();
            block->reserve(kBlockSize);
            blocks_.push_back(std::move(block));
        }
        T& added = blocks_.back()->emplace_back(std::forward<Args>(args)...);
        ++size_;
        return added;
    }

    std::size_t size() const { return size_; }
    T& operator[](std::size_t at) { return (*blocks_[at / kBlockSize])[at % kBlockSize]; }
    const T& operator[](std::size_t at) const {
        return (*blocks_[at / kBlockSize])[at % kBlockSize];
    }

private:
    using Block = std::vector<T>;
    static constexpr std::size_t kBlockSize = 4096;
    std::vector<std::unique_ptr<Block>> blocks_;
    std::size_t size_ = 0;
};

} // namespace Norvik::Mapping
