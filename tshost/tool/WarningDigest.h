#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tshost {

/// Keeps a long run's warnings readable: of each kind only the first few are shown, the rest
/// are counted and summed up at the end.
class WarningDigest {
public:
    /// Shows at most `shownPerKind` warnings of each kind.
    explicit WarningDigest(std::size_t shownPerKind) : shownPerKind_(shownPerKind) {}

    /// Counts one warning of `kind`, whose text is `text`; answers whether to show it.
    bool admit(const std::string& kind, const std::string& text);
    /// Every warning counted.
    std::size_t total() const { return total_; }
    /// The warnings counted but not shown.
    std::size_t hidden() const { return hidden_; }
    /// For each kind of which some were not shown, in the order the kinds first came:
    /// "and 30,000 more like it: TEXT" with the text of the first of them ("2 warnings like this
    /// not shown: TEXT" when none of a kind is shown).
    std::vector<std::string> summary() const;

private:
    struct Kind {
        std::string firstText;
        std::size_t count = 0;
    };
    std::size_t shownPerKind_;
    std::vector<Kind> kinds_;
    std::unordered_map<std::string, std::size_t> index_;
    std::size_t total_ = 0;
    std::size_t hidden_ = 0;
};

} // namespace Tshost
