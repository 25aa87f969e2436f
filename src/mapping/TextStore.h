#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace Norvik::Mapping {

/// The texts of one table, copied in one after another into large blocks that never move: a
/// million keys take a few hundred allocations instead of a million, and their memory is dense.
/// The views that `add` answers stay valid as long as the store, also when it is moved.
class TextStore {
public:
    TextStore() = default;
    TextStore(TextStore&& other) noexcept
        : blocks_(std::move(other.blocks_)), capacity_(std::exchange(other.capacity_, 0)),
          used_(std::exchange(other.used_, 0)) {}
    TextStore& operator=(TextStore&& other) noexcept {
        blocks_ = std::move(other.blocks_);
        capacity_ = std::exchange(other.capacity_, 0);
        used_ = std::exchange(other.used_, 0);
        return *this;
    }
    TextStore(const TextStore&) = delete;
    TextStore& operator=(const TextStore&) = delete;

    /// A copy of `text` in the store.
    std::u16string_view add(std::u16string_view text) {
        if (text.empty())
            return std::u16string_view(u"", 0); // never a null pointer
        if (text.size() > capacity_ - used_) {
            capacity_ = std::max(kBlockUnits, text.size());
            blocks_.push_back(std::unique_ptr<char16_t[]>(new char16_t[capacity_]));
            used_ = 0;
        }
        char16_t* const at = blocks_.back().get() + used_;
        std::copy(text.begin(), text.end(), at);
        used_ += text.size();
        return std::u16string_view(at, text.size());
    }

private:
    static constexpr std::size_t kBlockUnits = std::size_t{1} << 16;
    std::vector<std::unique_ptr<char16_t[]>> blocks_;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

} // namespace Norvik::Mapping
