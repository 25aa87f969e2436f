#include "WarningDigest.h"

#include "support/CountText.h"

bool Tshost::WarningDigest::admit(const std::string& kind, const std::string& text) {
    ++total_;
    // A new kind gets the next position in kinds_; a known one keeps its own, so index_ and kinds_
    // stay in step.
    const auto [at, isNew] = index_.emplace(kind, kinds_.size());
    if (isNew)
        kinds_.push_back({text, 0});
    Kind& counted = kinds_[at->second];
    if (++counted.count <= shownPerKind_)
        return true;
    ++hidden_;
    return false;
}

std::vector<std::string> Tshost::WarningDigest::summary() const {
    std::vector<std::string> lines;
    for (const Kind& kind : kinds_) {
        if (kind.count <= shownPerKind_)
            continue;
        const std::size_t hidden = kind.count - shownPerKind_;
        if (shownPerKind_ == 0)
            lines.push_back(Support::countOf(hidden, "warning", "warnings") +
                            " like this not shown: " + kind.firstText);
        else
            lines.push_back("and " + Support::groupedCount(hidden) +
                            " more like it: " + kind.firstText);
    }
    return lines;
}
