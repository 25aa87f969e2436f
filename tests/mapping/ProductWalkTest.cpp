// The product leaf's walk against the plainest walk there is: a table in key order (a std::map,
// so the first entry of a key in the file stays), visited entry by entry, each answer-0 entry
// reported as it is passed and each class compared ignoring ASCII case.

#include "collectors/ProductEvidenceCollector.h"

#include "CollectorTestSupport.h"
#include "TestSupport.h"
#include "common/StringFunctions.h"
#include "mapping/ProductMap.h"
#include "mapping/ProductWalk.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using TestSupport::LogEntry;

const LogEntry kAnswerZero{
    2, "Answer 0 is associated with a productclass, but 0 is reserved for no productclass!"};

struct Answer {
    std::u16string productClass;
    int state;
};

struct Walked {
    int state;
    std::vector<LogEntry> messages;
    std::vector<std::u16string> passedZero; ///< the classes of the answer-0 entries passed
    std::optional<std::u16string> matched;
};

char16_t lower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + (u'a' - u'A')) : c;
}

Walked referenceWalk(const std::vector<Answer>& file, const std::u16string& productClass) {
    std::map<std::u16string, int> table;
    for (const Answer& answer : file)
        table.emplace(answer.productClass, answer.state);
    Walked walked{0, {}, {}, {}};
    for (const auto& [key, state] : table) {
        if (state == 0) {
            walked.messages.push_back(kAnswerZero);
            walked.passedZero.push_back(key);
        }
        bool same = key.size() == productClass.size();
        for (std::size_t i = 0; same && i < key.size(); ++i)
            same = lower(key[i]) == lower(productClass[i]);
        if (same) {
            walked.state = state;
            walked.matched = key;
            return walked;
        }
    }
    return walked;
}

std::string escaped(const std::string& text) {
    std::string out;
    Tshost::Support::appendXmlEscaped(out, text);
    return out;
}

std::string productFile(const std::vector<Answer>& file) {
    std::string xml = "<product_evidence>\n";
    for (const Answer& answer : file)
        xml += "<answer product_class=\"" + escaped(Norvik::Text::toUtf8(answer.productClass)) +
               "\" state=\"" + std::to_string(answer.state) + "\"/>\n";
    return xml + "</product_evidence>\n";
}

// What a tool's visitor is told: the classes, and that the positions are the entries' own.
class RecordingVisitor final : public Norvik::Mapping::ProductWalk::Visitor {
public:
    explicit RecordingVisitor(const Norvik::Mapping::ProductMap& table) : table_(table) {}

    void passedAnswerZero(const Norvik::Mapping::ProductMap::Entry& entry,
                          std::size_t position) override {
        EXPECT_EQ(&*(table_.begin() + static_cast<std::ptrdiff_t>(position)), &entry);
        EXPECT_EQ(entry.value, 0);
        passedZero.emplace_back(entry.key);
    }
    void matched(const Norvik::Mapping::ProductMap::Entry& entry, std::size_t position) override {
        EXPECT_EQ(&*(table_.begin() + static_cast<std::ptrdiff_t>(position)), &entry);
        EXPECT_FALSE(match.has_value()) << "told of two matches";
        match = std::u16string(entry.key);
    }

    std::vector<std::u16string> passedZero;
    std::optional<std::u16string> match;

private:
    const Norvik::Mapping::ProductMap& table_;
};

// Few letters and short lengths, so that many classes share a length and a first letter and
// differ further on; letters next to the ASCII capitals and non-ASCII letters with case forms
// of their own, which the walk must not fold; a character of two code units.
const std::u16string kCharacters[] = {
    u"a", u"A", u"b", u"B", u"z",      u"Z",      u"@",      u"[",      u"`",
    u"{", u" ", u"-", u"0", u"\u00e9", u"\u00c9", u"\u03c3", u"\u03a3", u"\U0001F600"};

std::u16string drawClass(std::mt19937& random) {
    std::u16string text;
    const std::size_t length = random() % 7;
    for (std::size_t i = 0; i < length; ++i)
        text += kCharacters[random() % std::size(kCharacters)];
    return text;
}

// `text` with the case of some of its ASCII letters changed.
std::u16string twinOf(const std::u16string& text, std::mt19937& random) {
    std::u16string twin = text;
    for (char16_t& c : twin) {
        if (random() % 2 == 0) {
            if (c >= u'a' && c <= u'z')
                c = static_cast<char16_t>(c - (u'a' - u'A'));
            else if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c + (u'a' - u'A'));
        }
    }
    return twin;
}

class ProductWalkTest : public ::testing::Test {
protected:
    // Asks a leaf over `file` for each of `questions`, twice, and compares state and messages
    // with the reference walk's.
    void expectSameWalks(const std::vector<Answer>& file,
                         const std::vector<std::u16string>& questions) {
        dir.write("w_products.xml", productFile(file));
        ProductEvidenceCollector leaf;
        TestSupport::setParameter(leaf, "ModelBaseName", dir.file("w"));
        ASSERT_TRUE(leaf.providesEvidence());
        const Norvik::Mapping::ProductWalk walk(
            Norvik::Mapping::readProductMap(Norvik::Text::toUtf16(dir.file("w_products.xml"))));
        for (const std::u16string& question : questions) {
            const Walked expected = referenceWalk(file, question);
            RecordingVisitor visitor(walk.table());
            const auto result = walk.walk(question, visitor);
            if (result.state != expected.state || visitor.passedZero != expected.passedZero ||
                visitor.match != expected.matched ||
                result.answerZeroPassed != expected.passedZero.size()) {
                ADD_FAILURE() << "table:\n"
                              << productFile(file) << "class '" << Norvik::Text::toUtf8(question)
                              << "': the visited walk tells " << visitor.passedZero.size()
                              << " answer-0 entries and "
                              << (visitor.match ? "a match" : "no match") << ", expected "
                              << expected.passedZero.size() << " and "
                              << (expected.matched ? "a match" : "no match");
                return;
            }
            TestSupport::setParameter(leaf, "ProductClass", Norvik::Text::toUtf8(question));
            for (int call = 0; call < 2; ++call) {
                log.clear();
                const int state = leaf.getState();
                if (state != expected.state || log.entries() != expected.messages) {
                    ADD_FAILURE() << "table:\n"
                                  << productFile(file) << "class '"
                                  << Norvik::Text::toUtf8(question) << "': state " << state
                                  << ", expected " << expected.state << "; " << log.entries().size()
                                  << " messages, expected " << expected.messages.size();
                    return;
                }
            }
        }
    }

    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
};

TEST_F(ProductWalkTest, AgreesWithAPlainWalkOnRandomTables) {
    std::mt19937 random(16);
    for (int round = 0; round < 3000 && !HasFailure(); ++round) {
        // From an empty table to tables longer than a few blocks of the scan.
        const std::size_t size = round % 10 == 0 ? random() % 3 : random() % 90;
        std::vector<Answer> file;
        for (std::size_t i = 0; i < size; ++i) {
            const int state = random() % 4 == 0 ? 0 : static_cast<int>(random() % 9) - 2;
            if (!file.empty() && random() % 5 == 0) // a case twin, or the same class again
                file.push_back({twinOf(file[random() % file.size()].productClass, random), state});
            else
                file.push_back({drawClass(random), state});
        }
        std::vector<std::u16string> questions = {u"", drawClass(random), drawClass(random)};
        for (int i = 0; i < 6 && !file.empty(); ++i) {
            const std::u16string& known = file[random() % file.size()].productClass;
            questions.push_back(twinOf(known, random));
            questions.push_back(known + u"a");
        }
        SCOPED_TRACE("round " + std::to_string(round));
        expectSameWalks(file, questions);
    }
}

TEST_F(ProductWalkTest, AgreesOnClassesLongerThanTheKeptLength) {
    // Lengths from 255 units on are kept as one: such classes, alike in their first, middle and
    // last units, are told apart by their texts.
    for (const std::size_t length : {std::size_t{255}, std::size_t{0xFFFF}}) {
        const std::u16string longest(length, u'q');
        const std::u16string twice = longest + u"qq";
        const std::vector<Answer> file = {{longest + u"q", 0}, {longest, 4}, {longest + u"Q", 7},
                                          {twice, 5},          {u"Q", 0},    {u"q" + twice, 2}};
        expectSameWalks(file, {longest, longest + u"Q", longest + u"q", u"Q" + longest, u"q",
                               longest + u"QQ", twice, u"Q" + twice, longest.substr(1)});
    }
}

} // namespace
