#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace Tshost::Support {

/// The number of single-character edits (insertion, deletion, substitution, swap of neighbours)
/// between `a` and `b`, counted up to `limit` + 1.
std::size_t editDistance(std::u16string_view a, std::u16string_view b, std::size_t limit);

/// The one of `candidates` that `name` is a misspelling of: the nearest after folding ASCII case,
/// at most two edits away and fewer edits than half its length (so that "-x" is no "-o"), the
/// first of equally near ones; empty when none is near.
std::string_view nearestName(std::string_view name,
                             const std::vector<std::string_view>& candidates);

/// ": did you mean NAME?" for `nearestName`, to follow a message about `name`; empty when no
/// candidate is near.
std::string didYouMean(std::string_view name, const std::vector<std::string_view>& candidates);

} // namespace Tshost::Support
