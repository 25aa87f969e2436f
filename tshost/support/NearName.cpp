#include "NearName.h"

#include "common/StringFunctions.h"

#include <algorithm>

namespace {

// Names are ASCII here (options, parameters, kinds); other text keeps its code units.
std::u16string foldedAscii(std::string_view name) {
    std::u16string folded = Norvik::Text::toUtf16(name);
    for (char16_t& c : folded)
        c = Norvik::Text::asciiLower(c);
    return folded;
}

} // namespace

// Optimal string alignment distance; names are short, so the full table is cheap.
std::size_t Tshost::Support::editDistance(std::u16string_view a, std::u16string_view b,
                                          std::size_t limit) {
    const std::size_t longer = std::max(a.size(), b.size());
    const std::size_t shorter = std::min(a.size(), b.size());
    if (longer - shorter > limit)
        return limit + 1;
    const std::size_t width = b.size() + 1;
    std::vector<std::size_t> d((a.size() + 1) * width);
    auto at = [&](std::size_t i, std::size_t j) -> std::size_t& { return d[i * width + j]; };
    for (std::size_t i = 0; i <= a.size(); ++i)
        at(i, 0) = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        at(0, j) = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                at(i, j) = std::min(at(i, j), at(i - 2, j - 2) + 1);
        }
    }
    return std::min(at(a.size(), b.size()), limit + 1);
}

std::string_view Tshost::Support::nearestName(std::string_view name,
                                              const std::vector<std::string_view>& candidates) {
    // More edits than this make another word, not a misspelling.
    constexpr std::size_t kMostEdits = 2;
    const std::u16string wanted = foldedAscii(name);
    std::string_view nearest;
    std::size_t best = kMostEdits + 1;
    for (const std::string_view candidate : candidates) {
        const std::size_t distance = editDistance(wanted, foldedAscii(candidate), kMostEdits);
        if (distance < best && distance * 2 < candidate.size()) {
            best = distance;
            nearest = candidate;
        }
    }
    return nearest;
}

std::string Tshost::Support::didYouMean(std::string_view name,
                                        const std::vector<std::string_view>& candidates) {
    const std::string_view nearest = nearestName(name, candidates);
    return nearest.empty() ? std::string() : ": did you mean " + std::string(nearest) + "?";
}
