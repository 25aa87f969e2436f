// Each kind as the code written once over the kinds sees it: its format's key fields against its
// key, and its answer rule asked as a leaf asks it, from the texts a leaf holds.

#include "mapping/MappingKindTraits.h"

#include "TestSupport.h"
#include "common/StringFunctions.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace {

using Norvik::Mapping::MappingKind;
using Norvik::Text::toUtf16;

TEST(KindTraitsTest, FormatListsTheKeysFieldsWithTheirTypes) {
    for (const MappingKind kind : Norvik::Mapping::kAllMappingKinds) {
        Norvik::Mapping::withKindTraits(kind, [&](auto traits) {
            using Traits = decltype(traits);
            const Norvik::Mapping::MappingFormat& format = Norvik::Mapping::mappingFormat(kind);
            SCOPED_TRACE(Norvik::Text::toUtf8(format.suffix));
            ASSERT_EQ(format.keyCount, Norvik::Mapping::kKeyFieldCount<Traits>);
            for (std::size_t i = 0; i < format.keyCount; ++i) {
                SCOPED_TRACE(Norvik::Text::toUtf8(format.keys[i].attribute));
                EXPECT_EQ(format.keys[i].number, Norvik::Mapping::keyFieldIsNumber<Traits>(i));
                // A leaf takes a number as it stands and cuts a code out of a text only.
                EXPECT_FALSE(format.keys[i].number && format.keys[i].cutsCode);
                EXPECT_FALSE(format.keys[i].parameter.empty());
            }
        });
    }
}

// What a kind's rule told its visitor, each entry checked to be the table's at the position told.
template <class Traits>
class Recording final : public Norvik::Mapping::AnswerVisitor<typename Traits::Table::Entry> {
    using Entry = typename Traits::Table::Entry;

public:
    explicit Recording(const typename Traits::Table& table) : table_(table) {}

    void passedAnswerZero(const Entry& entry, std::size_t position) override {
        EXPECT_EQ(&at(position), &entry);
        EXPECT_EQ(entry.value, 0);
        ++passed;
    }
    void matched(const Entry& entry, std::size_t position) override {
        EXPECT_EQ(&at(position), &entry);
        EXPECT_EQ(match, nullptr) << "told of two matches";
        match = &entry;
    }

    std::size_t passed = 0;
    const Entry* match = nullptr;

private:
    const Entry& at(std::size_t position) const {
        return table_.begin()[static_cast<std::ptrdiff_t>(position)];
    }

    const typename Traits::Table& table_;
};

TEST(KindTraitsTest, EachKindsRuleAnswersFromTheValuesALeafHolds) {
    // Products in table order: B, a, b, c; the walk ignores case and meets the answer-0 entries
    // it passes. The event and code searches are exact; a number field is read as a number. Asked
    // with a visitor, each rule answers the same and tells the entry it stops at; only the walk
    // passes entries on its way.
    const char* const files[] = {
        R"(<r><answer product_class="a" state="0"/><answer product_class="B" state="2"/>
              <answer product_class="b" state="3"/><answer product_class="c" state="0"/></r>)",
        R"(<r><answer source_id="S" event_id="1" state="4"/>
              <answer source_id="S" event_id="2" state="0"/>
              <answer source_id="s" event_id="1" state="6"/></r>)",
        R"(<r><answer event_id="7" eec="X1" state="5"/><answer event_id="7" eec="" state="0"/>
              <answer event_id="-3" eec="Y" state="8"/></r>)",
    };
    struct Row {
        MappingKind kind;
        const char* first;
        const char* second; ///< unused by a kind with one field
        std::int32_t state;
        std::size_t answerZeroMet;
        std::size_t passed; ///< answer-0 entries told to a visitor as passed
        bool matches;       ///< an entry answers
    };
    const Row rows[] = {
        {MappingKind::Product, "b", "", 2, 0, 0, true},
        {MappingKind::Product, "A", "", 0, 1, 1, true},
        {MappingKind::Product, "C", "", 0, 2, 2, true},
        {MappingKind::Product, "z", "", 0, 2, 2, false},
        {MappingKind::Product, "", "", 0, 2, 2, false},
        {MappingKind::Event, "S", "1", 4, 0, 0, true},
        {MappingKind::Event, "S", "01x", 4, 0, 0, true},
        {MappingKind::Event, "s", "1", 6, 0, 0, true},
        {MappingKind::Event, "S", "2", 0, 1, 0, true},
        {MappingKind::Event, "S", "3", 0, 0, 0, false},
        {MappingKind::Event, "1", "S", 0, 0, 0, false},
        {MappingKind::Eec, "7", "X1", 5, 0, 0, true},
        {MappingKind::Eec, " +7", "X1", 5, 0, 0, true},
        {MappingKind::Eec, "7", "x1", 0, 0, 0, false},
        {MappingKind::Eec, "7", "", 0, 1, 0, true},
        {MappingKind::Eec, "-3", "Y", 8, 0, 0, true},
        {MappingKind::Eec, "X1", "7", 0, 0, 0, false},
    };
    TestSupport::TempDir dir;
    for (const Row& row : rows) {
        Norvik::Mapping::withKindTraits(row.kind, [&](auto traits) {
            using Traits = decltype(traits);
            constexpr std::size_t kFields = Norvik::Mapping::kKeyFieldCount<Traits>;
            const std::size_t at = static_cast<std::size_t>(row.kind);
            SCOPED_TRACE(std::to_string(at) + ": " + row.first + " / " + row.second);
            const std::string file = dir.write("m" + std::to_string(at) + ".xml", files[at]);
            const typename Traits::Search search(Traits::read(toUtf16(file)));
            std::u16string values[kFields];
            values[0] = toUtf16(row.first);
            if constexpr (kFields > 1)
                values[1] = toUtf16(row.second);
            const Norvik::Mapping::FoundAnswer found =
                Traits::answer(search, Norvik::Mapping::keyProbe<Traits>(values));
            EXPECT_EQ(found.state, row.state);
            EXPECT_EQ(found.answerZeroMet, row.answerZeroMet);

            Recording<Traits> told(search.table());
            const Norvik::Mapping::FoundAnswer visited =
                Traits::answer(search, Norvik::Mapping::keyProbe<Traits>(values), told);
            EXPECT_EQ(visited.state, row.state);
            EXPECT_EQ(visited.answerZeroMet, row.answerZeroMet);
            EXPECT_EQ(told.passed, row.passed);
            ASSERT_EQ(told.match != nullptr, row.matches);
            if (told.match != nullptr) {
                EXPECT_EQ(told.match->value, row.state);
            }
        });
    }
}

// What the traits say of a kind's case fold is what its rule does: code that settles which
// entries a key reaches, or says why a key found none, goes by it.
TEST(KindTraitsTest, TheCaseFoldIsTheRulesOwn) {
    TestSupport::TempDir dir;
    for (const MappingKind kind : Norvik::Mapping::kAllMappingKinds) {
        Norvik::Mapping::withKindTraits(kind, [&](auto traits) {
            using Traits = decltype(traits);
            constexpr std::size_t kFields = Norvik::Mapping::kKeyFieldCount<Traits>;
            const Norvik::Mapping::MappingFormat& format = Norvik::Mapping::mappingFormat(kind);
            SCOPED_TRACE(Norvik::Text::toUtf8(format.suffix));
            // An entry whose text field is `entryText` and number field 1, asked with `askedText`
            // and 1: "aB" as "Ab", and a capital E acute as a small one, whose case no rule folds.
            const auto asked = [&](const char* entryText, const char* askedText) {
                std::string entry = "<r><answer";
                std::u16string values[kFields];
                for (std::size_t i = 0; i < kFields; ++i) {
                    const bool number = Norvik::Mapping::keyFieldIsNumber<Traits>(i);
                    entry += " " + Norvik::Text::toUtf8(format.keys[i].attribute) + "=\"" +
                             (number ? "1" : entryText) + "\"";
                    values[i] = toUtf16(number ? "1" : askedText);
                }
                const std::string file = dir.write("m.xml", entry + " state=\"5\"/></r>");
                const typename Traits::Search search(Traits::read(toUtf16(file)));
                return Traits::answer(search, Norvik::Mapping::keyProbe<Traits>(values)).state;
            };
            EXPECT_EQ(asked("aB", "aB"), 5);
            EXPECT_EQ(asked("aB", "Ab"), Traits::kIgnoresAsciiCase ? 5 : 0);
            EXPECT_EQ(asked("A\xC3\x89", "a\xC3\xA9"), 0);
        });
    }
}

} // namespace
