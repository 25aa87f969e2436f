// The event and eec leaves' searches against the plainest search there is: a std::map of the
// file's first entry per key, asked with find. Keys share long prefixes and differ only past
// them, texts are empty, event ids are the extremes, and each table is asked its keys, their
// neighbours and keys it does not hold.

#include "collectors/EecEvidenceCollector.h"
#include "collectors/EventEvidenceCollector.h"

#include "CollectorTestSupport.h"
#include "TestSupport.h"
#include "common/StringFunctions.h"
#include "mapping/EecMap.h"
#include "mapping/EventMap.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using TestSupport::LogEntry;

const LogEntry kEventAnswerZero{
    2, "Answer 0 is associated with a sourceid/eventid pair, but 0 is reserved for no event!"};
const LogEntry kEecAnswerZero{2, "Answer 0 is associated with an eventid/eec pair, but 0 is "
                                 "reserved for no extended error code!"};

// Prefixes longer than the four units a probe keeps, some of them prefixes of each other.
const std::u16string kPrefixes[] = {u"",
                                    u"Engine.Fuser.Heater.Unit",
                                    u"Engine.Fuser.Heater.Unit1",
                                    u"Engine.Fuser.Heater.Unit17",
                                    u"Engine.Fuser.Heat",
                                    u"Engine.",
                                    u"E",
                                    u"0x4F01A2"};
// Units around the ASCII letters, a space, non-ASCII units and a character of two units; no
// comma, which would end a code inside EventData.
const std::u16string kUnits[] = {u"a", u"A", u"b", u"1",      u"7",      u".",
                                 u" ", u"~", u"-", u"\u00e9", u"\u7fff", u"\U0001F600"};
// Both ends of the range and their inner neighbours, where a comparison by subtraction would
// overflow.
const std::int32_t kExtremeIds[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX};

// A prefix and up to three units. Prefixes continue one another, so different draws can meet in
// one text: `Engine.Fuser.Heater.Unit` with the units 1 and 7 equals the `Unit17` prefix with
// none. The empty prefix with no units gives the empty text.
std::u16string drawText(std::mt19937& random) {
    std::u16string text = kPrefixes[random() % std::size(kPrefixes)];
    const std::size_t length = random() % 4;
    for (std::size_t i = 0; i < length; ++i)
        text += kUnits[random() % std::size(kUnits)];
    return text;
}

// One draw in three is an extreme; the rest lie from -3 to 3, few enough for ids to repeat under
// different texts. The cast comes before the subtraction because the generator's numbers are
// unsigned, and 0 - 3 would wrap.
std::int32_t drawId(std::mt19937& random) {
    if (random() % 3 == 0)
        return kExtremeIds[random() % std::size(kExtremeIds)];
    return static_cast<std::int32_t>(random() % 7) - 3;
}

// `text` one step away: a unit more or less, the last unit changed, or the text itself.
std::u16string neighbourOf(const std::u16string& text, std::mt19937& random) {
    std::u16string near = text;
    switch (random() % 4) {
    case 0:
        near += kUnits[random() % std::size(kUnits)];
        break;
    case 1:
        if (!near.empty())
            near.pop_back();
        break;
    case 2:
        // Only a last unit strictly between space and '~' moves, so a step of one stays in
        // printable ASCII and never touches half of a surrogate pair. A '-' stepping down would
        // become ',', so it is left as it is.
        if (!near.empty() && near.back() > u' ' && near.back() < u'~') {
            const auto next = static_cast<char16_t>(near.back() + (random() % 2 == 0 ? 1 : -1));
            if (next != u',') // a comma would end the code inside EventData
                near.back() = next;
        }
        break;
    default:
        break;
    }
    return near;
}

// Steps by -1, 0 or 1. The sum is made in 64 bits because INT32_MAX + 1 would overflow an int32; a
// result outside the range gives back the id itself.
std::int32_t neighbourOf(std::int32_t id, std::mt19937& random) {
    const std::int64_t step = static_cast<std::int64_t>(random() % 3) - 1;
    const std::int64_t near = std::int64_t{id} + step;
    return near < INT32_MIN || near > INT32_MAX ? id : static_cast<std::int32_t>(near);
}

// Needed even though kUnits holds no markup: neighbours of neighbours can walk from '7' up to '<',
// which may not stand bare in an attribute.
std::string escaped(const std::u16string& text) {
    std::string out;
    Tshost::Support::appendXmlEscaped(out, Norvik::Text::toUtf8(text));
    return out;
}

struct Entry {
    std::u16string text;
    std::int32_t id;
    int state;
};

std::vector<Entry> drawFile(std::mt19937& random) {
    // One file in ten has at most two entries, so empty and nearly empty tables come up often; the
    // others have up to 119.
    const std::size_t size = random() % 10 == 0 ? random() % 3 : random() % 120;
    std::vector<Entry> file;
    for (std::size_t i = 0; i < size; ++i) {
        // Zero is drawn on purpose in one case of five and can also come from the range -2 to 6,
        // so that the answer-0 message is expected often.
        const int state = random() % 5 == 0 ? 0 : static_cast<int>(random() % 9) - 2;
        if (!file.empty() && random() % 3 == 0) { // a neighbour of an entry, or the same key
            const Entry& near = file[random() % file.size()];
            // Either part may come back unchanged, which can make a duplicate key with a different
            // state. The new entry is complete before push_back can move the vector's elements, so
            // `near` is still valid while it is read here.
            file.push_back({neighbourOf(near.text, random), neighbourOf(near.id, random), state});
        } else {
            file.push_back({drawText(random), drawId(random), state});
        }
    }
    return file;
}

// Known keys, their neighbours in either part and keys drawn afresh.
std::vector<std::pair<std::u16string, std::int32_t>> drawQuestions(const std::vector<Entry>& file,
                                                                   std::mt19937& random) {
    std::vector<std::pair<std::u16string, std::int32_t>> questions = {
        {u"", 0}, {drawText(random), drawId(random)}, {drawText(random), drawId(random)}};
    // The empty check also keeps the modulo below from dividing by zero. A file with entries gets
    // 3 + 12 * 3 = 39 questions; an empty one only the first three.
    for (int i = 0; i < 12 && !file.empty(); ++i) {
        const Entry& known = file[random() % file.size()];
        questions.push_back({known.text, known.id});
        questions.push_back({neighbourOf(known.text, random), known.id});
        questions.push_back({known.text, neighbourOf(known.id, random)});
    }
    return questions;
}

// The plain search: the file's first entry per key, found by std::map.
struct PlainSearch {
    std::map<std::pair<std::u16string, std::int32_t>, int> table;

    explicit PlainSearch(const std::vector<Entry>& file) {
        // emplace leaves an existing key alone, so a later entry with the same key changes nothing
        // and the first one wins.
        for (const Entry& entry : file)
            table.emplace(std::make_pair(entry.text, entry.id), entry.state);
    }
    // The state and the messages of one question.
    std::pair<int, std::vector<LogEntry>> ask(const std::u16string& text, std::int32_t id,
                                              const LogEntry& answerZero) const {
        const auto found = table.find({text, id});
        if (found == table.end())
            return {0, {}};
        // A key held with answer 0 and a key not held both give state 0; only the message tells
        // them apart.
        if (found->second == 0)
            return {0, {answerZero}};
        return {found->second, {}};
    }
};

class KeySearchTest : public ::testing::Test {
protected:
    // Asks `leaf`, loaded from `xml`, each question twice; `ask` gives the leaf its parameters.
    template <class Ask>
    void expectSameAnswers(Norvik::EvidenceCollector& leaf, const std::string& fileName,
                           const std::string& xml, const std::vector<Entry>& file,
                           const LogEntry& answerZero, Ask ask) {
        dir.write(fileName, xml);
        TestSupport::setParameter(leaf, "ModelBaseName", dir.file("k"));
        ASSERT_TRUE(leaf.providesEvidence());
        // Duplicates do not count: three entries of which two share a key must give 2 + 1 = 3.
        ASSERT_EQ(leaf.getStateCount(), static_cast<int>(PlainSearch(file).table.size()) + 1)
            << xml;
        const PlainSearch plain(file);
        // A generator of its own, seeded by the file's size, keeps the number of questions drawn
        // from shifting the tables of later rounds.
        std::mt19937 random(static_cast<unsigned>(file.size()));
        for (const auto& [text, id] : drawQuestions(file, random)) {
            const auto expected = plain.ask(text, id, answerZero);
            ask(text, id);
            for (int call = 0; call < 2; ++call) {
                // Drops what loading, setting the parameters or the first call logged, so the
                // second call must give its messages anew and not only the same state.
                log.clear();
                const int state = leaf.getState();
                if (state != expected.first || log.entries() != expected.second) {
                    // ADD_FAILURE does not leave the function, hence the return; the callers'
                    // HasFailure check then ends their rounds, so one failing table is printed and
                    // not thousands.
                    ADD_FAILURE() << "table:\n"
                                  << xml << "asked '" << Norvik::Text::toUtf8(text) << "', " << id
                                  << ": state " << state << ", expected " << expected.first << "; "
                                  << log.entries().size() << " messages, expected "
                                  << expected.second.size();
                    return;
                }
            }
        }
    }

    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
};

TEST_F(KeySearchTest, EventLeafAgreesWithAPlainSearchOnRandomTables) {
    std::mt19937 random(24);
    for (int round = 0; round < 2000 && !HasFailure(); ++round) {
        const std::vector<Entry> file = drawFile(random);
        std::string xml = "<event_evidence>\n";
        for (const Entry& e : file)
            xml += "<answer source_id=\"" + escaped(e.text) + "\" event_id=\"" +
                   std::to_string(e.id) + "\" state=\"" + std::to_string(e.state) + "\"/>\n";
        xml += "</event_evidence>\n";
        SCOPED_TRACE("round " + std::to_string(round));
        EventEvidenceCollector leaf;
        expectSameAnswers(leaf, "k_events.xml", xml, file, kEventAnswerZero,
                          [&leaf](const std::u16string& text, std::int32_t id) {
                              TestSupport::setParameter(leaf, "SourceId",
                                                        Norvik::Text::toUtf8(text));
                              TestSupport::setParameter(leaf, "EventId", std::to_string(id));
                          });
    }
}

TEST_F(KeySearchTest, EecLeafAgreesWithAPlainSearchOnRandomTables) {
    std::mt19937 random(2024);
    for (int round = 0; round < 2000 && !HasFailure(); ++round) {
        const std::vector<Entry> file = drawFile(random);
        std::string xml = "<eec_evidence>\n";
        for (const Entry& e : file)
            xml += "<answer event_id=\"" + std::to_string(e.id) + "\" eec=\"" + escaped(e.text) +
                   "\" state=\"" + std::to_string(e.state) + "\"/>\n";
        xml += "</eec_evidence>\n";
        SCOPED_TRACE("round " + std::to_string(round));
        EecEvidenceCollector leaf;
        expectSameAnswers(leaf, "k_eecs.xml", xml, file, kEecAnswerZero,
                          [&leaf](const std::u16string& text, std::int32_t id) {
                              TestSupport::setParameter(leaf, "EventId", std::to_string(id));
                              // The code stands between other fields, so the leaf has to cut it
                              // out: the text E gives `Severity=2,EC=E,Origin=engine`, and an
                              // empty text leaves nothing between `EC=` and the comma.
                              TestSupport::setParameter(
                                  leaf, "EventData",
                                  "Severity=2,EC=" + Norvik::Text::toUtf8(text) + ",Origin=engine");
                          });
    }
}

// Units that no XML file can hold (zero, the highest unit, lone surrogates) and long texts that
// differ only at their ends, given to the searches directly.
template <class Key, class MakeKey> void expectSameFinds(std::mt19937& random, MakeKey makeKey) {
    using Search = Norvik::Mapping::RunSearch<Key>;
    const std::u16string units[] = {
        std::u16string(1, u'\0'), u"\uffff", u"\xd800", u"\xdc00", u"a", u"b"};
    auto draw = [&] {
        std::u16string text = random() % 4 == 0 ? std::u16string(random() % 40, u'q') : u"";
        const std::size_t length = random() % 5;
        for (std::size_t i = 0; i < length; ++i)
            text += units[random() % std::size(units)];
        return text;
    };
    for (int round = 0; round < 3000; ++round) {
        std::vector<typename Search::Table::OwnedEntry> entries;
        std::map<Key, int> plain;
        const std::size_t size = random() % 60;
        for (std::uint32_t i = 0; i < size; ++i) {
            const Key key = makeKey(draw(), drawId(random));
            // The value is the entry's index, so it tells which duplicate answered: with equal
            // keys at 4 and 9 the map holds 4, and a find giving 9 fails.
            entries.push_back({key, static_cast<int>(i), i});
            plain.emplace(key, static_cast<int>(i));
        }
        const Search search(Search::Table::fromFileOrder(entries));
        std::vector<Key> questions;
        for (const auto& entry : entries)
            questions.push_back(entry.key);
        for (int i = 0; i < 20; ++i)
            questions.push_back(makeKey(draw(), drawId(random)));
        for (const Key& question : questions) {
            // find and findAnswer must agree with the map and so with each other: null for a key
            // not held, and the same value for one that is.
            const auto* found = search.find(question);
            const std::int32_t* answer = search.findAnswer(question);
            const auto expected = plain.find(question);
            ASSERT_EQ(found != nullptr, expected != plain.end()) << "round " << round;
            ASSERT_EQ(answer != nullptr, expected != plain.end()) << "round " << round;
            if (found != nullptr) {
                ASSERT_EQ(found->value, expected->second) << "round " << round;
                ASSERT_EQ(Norvik::Mapping::KeyOrder<Key>::compare(found->key, question), 0)
                    << "round " << round;
                ASSERT_EQ(*answer, expected->second) << "round " << round;
            }
        }
    }
}

TEST(KeySearchUnitsTest, SearchesAgreeWithAPlainMapOnUnitsNoFileHolds) {
    std::mt19937 random(7);
    expectSameFinds<Norvik::Mapping::EventKey>(random, [](std::u16string text, std::int32_t id) {
        return Norvik::Mapping::EventKey{std::move(text), id};
    });
    // EecKey takes the id first, the reverse of EventKey, so each lambda puts the two drawn parts
    // in its key's own order. The generator runs on from the first call, so this one gets other
    // draws.
    expectSameFinds<Norvik::Mapping::EecKey>(random, [](std::u16string text, std::int32_t id) {
        return Norvik::Mapping::EecKey{id, std::move(text)};
    });
}

} // namespace
