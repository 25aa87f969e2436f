// The near names that "did you mean" offers for a misspelt option, parameter or kind.

#include "support/NearName.h"
#include "common/StringFunctions.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The distance that decides whether a name is a near miss of another ("product_clas" for
// "product_class"): one edit for each inserted, deleted or replaced character and for each swap
// of neighbours, counted up to the limit and one past it.
TEST(NearName, EditDistanceCountsSingleEditsUpToOnePastTheLimit) {
    const struct {
        const char16_t* a;
        const char16_t* b;
        std::size_t limit;
        std::size_t distance;
    } rows[] = {
        {u"", u"", 2, 0},
        {u"state", u"state", 2, 0},
        {u"stat", u"state", 2, 1},   // one inserted at the end
        {u"tate", u"state", 2, 1},   // one inserted at the start
        {u"stxte", u"state", 2, 1},  // one replaced
        {u"sttae", u"state", 2, 1},  // neighbours swapped: one edit, not two
        {u"tsate", u"state", 2, 1},  // the first two swapped
        {u"statte", u"state", 2, 1}, // one deleted
        {u"product_clas", u"product_class", 2, 1},
        {u"evnet_di", u"event_id", 2, 2}, // two swaps
        {u"sourceid", u"source_id", 2, 1},
        {u"xyz", u"state", 2, 3},      // far: one past the limit
        {u"abcdef", u"ghijkl", 2, 3},  // six replaced, counted to the limit and one past
        {u"abcdef", u"ghijkl", 10, 6}, // a limit above it counts them all
        {u"", u"ab", 2, 2},            // lengths two apart, within the limit
        {u"", u"abc", 2, 3},           // three apart: past it without a count
        {u"ca", u"abc", 3, 3},         // a swapped pair is not edited again
        {u"STATE", u"state", 5, 5},    // case counts; callers fold it first
        {u"\u00E9tat", u"etat", 2, 1}, // beyond ASCII, a code unit is a character
    };
    for (const auto& row : rows) {
        const std::u16string a = row.a;
        const std::u16string b = row.b;
        SCOPED_TRACE("\"" + Norvik::Text::toUtf8(a) + "\" against \"" + Norvik::Text::toUtf8(b) +
                     "\", limit " + std::to_string(row.limit));
        EXPECT_EQ(Tshost::Support::editDistance(a, b, row.limit), row.distance);
        EXPECT_EQ(Tshost::Support::editDistance(b, a, row.limit), row.distance) << "either way";
    }
}

const std::vector<std::string_view> kOptions = {"--plugin",       "-o",      "--expect", "--junit",
                                                "--max-warnings", "--quiet", "--help"};
const std::vector<std::string_view> kParameters = {"ModelNetFile", "ModelBaseName", "ProductClass",
                                                   "SourceId",     "EventId",       "EventData"};

// A misspelling is offered the name it nearly is; a name that is another word, or so short that
// an edit leaves little of it, is offered none.
TEST(NearName, OffersTheNearestNameOfAMisspellingAndNoneForAnotherWord) {
    const struct {
        const char* name;
        const std::vector<std::string_view>* candidates;
        const char* nearest;
    } rows[] = {
        {"--expcet", &kOptions, "--expect"}, // neighbours swapped
        {"--quite", &kOptions, "--quiet"},   // neighbours swapped
        {"--junitt", &kOptions, "--junit"},  // one too many
        {"--max-warning", &kOptions, "--max-warnings"},
        {"--PLUGIN", &kOptions, "--plugin"}, // case is folded
        {"--plugni", &kOptions, "--plugin"},
        {"-p", &kOptions, ""},       // one edit from -o, but that is half of it
        {"--output", &kOptions, ""}, // another word
        {"--verbose", &kOptions, ""},
        {"ProductClas", &kParameters, "ProductClass"},
        {"productclass", &kParameters, "ProductClass"},
        {"Sourceid", &kParameters, "SourceId"},
        {"EventIdd", &kParameters, "EventId"}, // nearer to EventId than to EventData
        {"EventDat", &kParameters, "EventData"},
        {"ModelName", &kParameters, ""}, // four from ModelBaseName, three from ModelNetFile
        {"CaseId", &kParameters, ""},
        {"", &kParameters, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string("'") + row.name + "'");
        EXPECT_EQ(Tshost::Support::nearestName(row.name, *row.candidates), row.nearest);
        EXPECT_EQ(Tshost::Support::didYouMean(row.name, *row.candidates),
                  *row.nearest == '\0' ? std::string()
                                       : std::string(": did you mean ") + row.nearest + "?");
    }
}

// Of two names equally near, the first is offered: the order of the candidates decides, never
// the order in which they happen to be compared last.
TEST(NearName, OffersTheFirstOfEquallyNearNames) {
    EXPECT_EQ(Tshost::Support::nearestName("--jsan", {"--json", "--jean"}), "--json");
    EXPECT_EQ(Tshost::Support::nearestName("--jsan", {"--jean", "--json"}), "--jean");
}

} // namespace
