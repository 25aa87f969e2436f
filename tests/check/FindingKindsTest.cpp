// The table of kinds is indexed by the kind: a finding prints its own kind's name, and the name
// that a baseline or an accept comment holds is read back as that kind and no other.

#include "PrintFindingKind.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

using Tshost::Check::FindingKind;

TEST(FindingKinds, EveryKindIsReadBackFromTheNameItPrints) {
    for (std::size_t i = 0; i < Tshost::Check::kFindingKindCount; ++i) {
        const auto kind = static_cast<FindingKind>(i);
        const std::string_view name = Tshost::Check::nameOf(kind);
        SCOPED_TRACE(std::string(name));
        EXPECT_EQ(Tshost::Check::descriptionOf(kind).kind, kind);
        EXPECT_EQ(Tshost::Check::findingKindNamed(name), kind);
    }
}

// A name from a file is a kind only as written: one in another case or with a space accepts
// nothing, and is only a misspelling of the kind it is near.
TEST(FindingKinds, ANameReadFromAFileIsAKindOnlyExactly) {
    const struct {
        const char* name;
        std::optional<FindingKind> kind;
        std::optional<FindingKind> nearest;
    } rows[] = {
        {"state-zero", FindingKind::StateZero, FindingKind::StateZero},
        {"State-Zero", std::nullopt, FindingKind::StateZero},
        {"state-zero ", std::nullopt, FindingKind::StateZero},
        {"state-zer0", std::nullopt, FindingKind::StateZero},
        {"invalid-utf-8", std::nullopt, FindingKind::InvalidUtf8},
        {"", std::nullopt, std::nullopt},
        {"colour", std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Tshost::Check::findingKindNamed(row.name), row.kind);
        EXPECT_EQ(Tshost::Check::nearestFindingKind(row.name), row.nearest);
    }
}

} // namespace
