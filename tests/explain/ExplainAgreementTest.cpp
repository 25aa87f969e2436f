// explain looks each question up again on its own reading of the files: its state, the entry it
// names and the answer-0 entries it lists must be what the plug-in's leaves answer and warn about
// for the same parameters, for every kind and whichever way each kind's rule matches a key.

#include "CollectorTestSupport.h"
#include "TestSupport.h"
#include "collectors/ProductEventEvidenceCollector.h"
#include "common/StringFunctions.h"
#include "explain/CaseExplainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using Tshost::Explain::EntryReference;
using Tshost::Explain::QuestionExplanation;

// Case twins, a duplicate, answer-0 entries before the classes asked and an empty class; exact
// keys that differ in case, an answer-0 event, an empty source id and negative numbers; codes
// longer than the search compares by their first units, and an empty code.
constexpr const char* kProducts = R"(<product_evidence>
  <answer product_class="zeta" state="0"/>
  <answer product_class="abc" state="1"/>
  <answer product_class="ABC" state="2"/>
  <answer product_class="abc" state="3"/>
  <answer product_class="AAA" state="0"/>
  <answer product_class="&#196;pfel" state="4"/>
  <answer product_class="&#228;pfel" state="5"/>
  <answer product_class="" state="6"/>
  <answer product_class="nul" state="0"/>
</product_evidence>)";
constexpr const char* kEvents = R"(<event_evidence>
  <answer source_id="S" event_id="1" state="1"/>
  <answer source_id="S" event_id="1" state="2"/>
  <answer source_id="S" event_id="2" state="0"/>
  <answer source_id="s" event_id="1" state="3"/>
  <answer source_id="&#196;&#214;" event_id="9" state="4"/>
  <answer source_id="" event_id="0" state="5"/>
  <answer source_id="X" event_id="-5" state="6"/>
</event_evidence>)";
constexpr const char* kEecs = R"(<eec_evidence>
  <answer event_id="1" eec="J01" state="1"/>
  <answer event_id="1" eec="j01" state="2"/>
  <answer event_id="1" eec="J01" state="3"/>
  <answer event_id="4" eec="" state="0"/>
  <answer event_id="5" eec="LONGCODE_ABCDEFGHIJ" state="4"/>
  <answer event_id="5" eec="LONGCODE_ABCDEFGHIK" state="5"/>
  <answer event_id="-3" eec="Y" state="6"/>
</eec_evidence>)";

using Parameters = std::vector<std::pair<std::string, std::string>>;

// The warnings the host log gets for the explained look-up: one per answer-0 entry passed, and
// one for an answer-0 entry that answers without having been passed on the way.
std::size_t warningsOf(const QuestionExplanation& question) {
    const std::vector<EntryReference>& passed = question.passedAnswerZero;
    const bool answerPassed =
        question.answer && !passed.empty() && passed.back().line == question.answer->line;
    const bool answerWarns = question.answer && question.answer->state == 0 && !answerPassed;
    return passed.size() + (answerWarns ? 1 : 0);
}

TEST(ExplainAgreement, EachQuestionsStateEntryAndWarningsAreTheLeafs) {
    TestSupport::TempDir dir;
    const std::string model = dir.write("m.net", "");
    dir.write("m_products.xml", kProducts);
    dir.write("m_events.xml", kEvents);
    dir.write("m_eecs.xml", kEecs);
    const Parameters cases[] = {
        {{"ProductClass", "abc"}, {"SourceId", "S"}, {"EventId", "1"}, {"EventData", "EC=J01,"}},
        {{"ProductClass", "ABC"}, {"SourceId", "s"}, {"EventId", "1"}, {"EventData", "EC=j01,"}},
        {{"ProductClass", "Abc"},
         {"SourceId", "S"},
         {"EventId", "2"},
         {"EventData", "x,EC=LONGCODE_ABCDEFGHIK,"}},
        {{"ProductClass", "AAA"},
         {"SourceId", "S"},
         {"EventId", "05"},
         {"EventData", "EC=LONGCODE_ABCDEFGHIJ,"}},
        {{"ProductClass", "\xC3\xA4PFEL"},
         {"SourceId", "\xC3\x84\xC3\x96"},
         {"EventId", "9"},
         {"EventData", "EC=J01"}},
        {{"ProductClass", "\xC3\x84pfel"}, {"EventId", "4"}, {"EventData", "EC=,"}},
        {{"ProductClass", ""}, {"SourceId", ""}, {"EventId", "0"}, {"EventData", "no code"}},
        {},
        {{"ProductClass", "NUL"}, {"SourceId", "X"}, {"EventId", "-5"}, {"EventData", "EC=Y,"}},
        {{"ProductClass", "zzz"}, {"SourceId", "X"}, {"EventId", "-3"}, {"EventData", "EC=Y,"}},
        // The last value given is the one each leaf holds.
        {{"ProductClass", "zzz"}, {"EventId", "7"}, {"ProductClass", "abc"}, {"EventId", "1"}},
    };
    for (const Parameters& parameters : cases) {
        std::string name;
        std::vector<Tshost::Explain::CaseParameter> given;
        for (const auto& [parameter, value] : parameters) {
            name += parameter + "=" + value + " ";
            given.push_back({Norvik::Text::toUtf16(parameter), Norvik::Text::toUtf16(value)});
        }
        SCOPED_TRACE(name);
        const std::vector<QuestionExplanation> explained =
            Tshost::Explain::explainCase(Norvik::Text::toUtf16(model), given);

        ProductEventEvidenceCollector plugin;
        TestSupport::setParameter(plugin, "ModelNetFile", model);
        for (const auto& [parameter, value] : parameters)
            TestSupport::setParameter(plugin, parameter, value);
        ASSERT_EQ(explained.size(), static_cast<std::size_t>(plugin.getChildCount()));
        for (std::size_t i = 0; i < explained.size(); ++i) {
            const QuestionExplanation& question = explained[i];
            SCOPED_TRACE(question.question);
            Norvik::EvidenceCollector* leaf = plugin.getChild(static_cast<std::int32_t>(i));
            EXPECT_EQ(TestSupport::text(leaf->getId()), question.question);
            EXPECT_EQ(leaf->getStateCount(), question.stateCount);
            TestSupport::LogCapture log;
            EXPECT_EQ(leaf->getState(), question.state);
            const auto warnings =
                std::count_if(log.entries().begin(), log.entries().end(),
                              [](const TestSupport::LogEntry& e) { return e.level == 2; });
            EXPECT_EQ(static_cast<std::size_t>(warnings), warningsOf(question));
            if (question.answer) {
                EXPECT_EQ(question.answer->state, question.state);
            }
            for (const EntryReference& zero : question.passedAnswerZero)
                EXPECT_EQ(zero.state, 0) << zero.key;
        }
    }
}

} // namespace
