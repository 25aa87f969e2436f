// The composite's and the leaves' setParameter against the plainest reading of a parameter:
// both records copied into texts of their own, the name then compared with each accepted name.
// Random names (the accepted ones, their prefixes and extensions, case variants, empty and null
// records, records whose buffer goes on past their length) and values go to a composite and to
// that reading; answers must agree, and so must what each leaf kept, which its file (the model
// base name) and its states (the other texts) show.

#include "collectors/ProductEventEvidenceCollector.h"

#include "CollectorTestSupport.h"
#include "TestSupport.h"
#include "common/StringFunctions.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Norvik::Text::toUtf16;

// A record as a host may hand it over: `buffer` holds at least `length` units, or `chars` is null.
struct Record {
    std::u16string buffer;
    bool null;
    std::int32_t length;

    Norvik::StringRef ref() const {
        static_assert(sizeof(Norvik::WideChar) == sizeof(char16_t));
        return {null ? nullptr : reinterpret_cast<const Norvik::WideChar*>(buffer.data()), length};
    }
};

// The plain reading: exactly `length` units, none for a null record or a length below 1.
std::u16string plainText(const Record& record) {
    std::u16string text;
    for (std::int32_t i = 0; !record.null && i < record.length; ++i)
        text += record.buffer[static_cast<std::size_t>(i)];
    return text;
}

std::u16string plainCode(const std::u16string& eventData) {
    const std::size_t marker = eventData.find(u"EC=");
    if (marker == std::u16string::npos)
        return u"";
    const std::size_t comma = eventData.find(u',', marker + 3);
    if (comma == std::u16string::npos)
        return u"";
    return eventData.substr(marker + 3, comma - marker - 3);
}

// What the three leaves keep, set as the description of the plug-in reads.
struct Kept {
    std::array<std::u16string, 3> modelBaseName;
    std::u16string productClass;
    std::u16string sourceId;
    std::u16string eventEventId;
    std::u16string eecEventId;
    std::u16string code;

    bool set(const Record& nameRecord, const Record& valueRecord) {
        const std::u16string name = plainText(nameRecord);
        const std::u16string value = plainText(valueRecord);
        if (name == u"ModelNetFile") {
            const std::size_t dot = value.rfind(u'.');
            modelBaseName.fill(dot == std::u16string::npos ? value : value.substr(0, dot));
            return true;
        }
        if (name == u"ModelBaseName") {
            modelBaseName.fill(value);
            return true;
        }
        bool taken = true;
        if (name == u"ProductClass")
            productClass = value;
        else if (name == u"SourceId")
            sourceId = value;
        else if (name == u"EventId")
            eventEventId = eecEventId = value;
        else if (name == u"EventData")
            code = plainCode(value);
        else
            taken = false;
        return taken;
    }
};

const char* const kNames[] = {"ModelNetFile", "ModelBaseName", "ProductClass",
                              "SourceId",     "EventId",       "EventData"};

// Values: the texts the tables hold, case twins of them, event data with and without a code.
const char* const kValues[] = {"",      "a",          "A",           "Printer X", "printer x",
                               "42",    " 42",        "7x",          "0",         "EC=1A,",
                               "EC=1a", "x=1,EC=7,y", "SPEC=a,EC=b", "EC=,",      "EC=1A"};

// The mapping files of one model: `offset` moves every state, `extra` adds an entry, so that the
// number of states tells which model a leaf read.
void writeModel(const TestSupport::TempDir& dir, const std::string& base, int offset, bool extra) {
    std::string products = "<product_evidence>", events = "<event_evidence>",
                eecs = "<eec_evidence>";
    int state = offset;
    for (const char* productClass : {"a", "Printer X", "42", ""})
        products += "<answer product_class=\"" + std::string(productClass) + "\" state=\"" +
                    std::to_string(++state) + "\"/>";
    for (const char* sourceId : {"a", "A", "Printer X", ""})
        for (const char* id : {"42", "7", "0"})
            events += "<answer source_id=\"" + std::string(sourceId) + "\" event_id=\"" + id +
                      "\" state=\"" + std::to_string(++state) + "\"/>";
    for (const char* id : {"42", "7", "0"})
        for (const char* code : {"1A", "7", "", "a"})
            eecs += "<answer event_id=\"" + std::string(id) + "\" eec=\"" + code + "\" state=\"" +
                    std::to_string(++state) + "\"/>";
    if (extra) {
        products += "<answer product_class=\"zz\" state=\"1\"/>";
        events += "<answer source_id=\"zz\" event_id=\"1\" state=\"1\"/>";
        eecs += "<answer event_id=\"1\" eec=\"zz\" state=\"1\"/>";
    }
    dir.write(base + "_products.xml", products + "</product_evidence>");
    dir.write(base + "_events.xml", events + "</event_evidence>");
    dir.write(base + "_eecs.xml", eecs + "</eec_evidence>");
}

// A leaf's table as the plain reading finds its states: product classes ignoring ASCII case,
// events and codes exactly.
struct Tables {
    std::vector<std::pair<std::u16string, int>> products;
    std::map<std::pair<std::u16string, std::int32_t>, int> events;
    std::map<std::pair<std::int32_t, std::u16string>, int> eecs;

    static Tables of(int offset) {
        Tables tables;
        int state = offset;
        for (const char16_t* productClass : {u"a", u"Printer X", u"42", u""})
            tables.products.push_back({productClass, ++state});
        for (const char16_t* sourceId : {u"a", u"A", u"Printer X", u""})
            for (std::int32_t id : {42, 7, 0})
                tables.events[{sourceId, id}] = ++state;
        for (std::int32_t id : {42, 7, 0})
            for (const char16_t* code : {u"1A", u"7", u"", u"a"})
                tables.eecs[{id, code}] = ++state;
        return tables;
    }
    int product(const std::u16string& productClass) const {
        for (const auto& [known, state] : products) {
            if (Norvik::Text::equalsNoCase(known, productClass))
                return state;
        }
        return 0;
    }
    int event(const std::u16string& sourceId, const std::u16string& eventId) const {
        const auto found = events.find({sourceId, Norvik::Text::toInteger(eventId)});
        return found == events.end() ? 0 : found->second;
    }
    int eec(const std::u16string& eventId, const std::u16string& code) const {
        const auto found = eecs.find({Norvik::Text::toInteger(eventId), code});
        return found == eecs.end() ? 0 : found->second;
    }
};

class ParameterEquivalenceTest : public ::testing::Test {
protected:
    ParameterEquivalenceTest() {
        writeModel(dir, "m0", 100, false);
        writeModel(dir, "m1", 200, true);
        paths = {toUtf16(dir.file("m0")),       toUtf16(dir.file("m1")),
                 toUtf16(dir.file("m0.net")),   toUtf16(dir.file("m1.net")),
                 toUtf16(dir.file("m1.x.net")), toUtf16(dir.file("m2"))};
    }

    // A name: an accepted one, a prefix, an extension, a case variant, or an empty record; its
    // buffer may go on past its length.
    Record drawName(std::mt19937& random) const {
        std::u16string name = toUtf16(kNames[random() % std::size(kNames)]);
        switch (random() % 8) {
        case 0:
            name.resize(random() % name.size());
            break;
        case 1:
            name += random() % 2 == 0 ? u"x" : std::u16string(1, u'\0');
            break;
        case 2: {
            char16_t& c = name[random() % name.size()];
            c = static_cast<char16_t>(c ^ 0x20);
            break;
        }
        case 3:
            return drawOddRecord(name, random);
        default:
            break;
        }
        return withTail(name, random);
    }

    Record drawValue(std::mt19937& random) const {
        std::u16string value = random() % 3 == 0 ? paths[random() % paths.size()]
                                                 : toUtf16(kValues[random() % std::size(kValues)]);
        if (random() % 8 == 0)
            return drawOddRecord(value, random);
        return withTail(value, random);
    }

    // `text` as a record whose buffer may hold more units than its length counts.
    static Record withTail(const std::u16string& text, std::mt19937& random) {
        const std::u16string tail = random() % 3 == 0 ? u"ZZ" : u"";
        return {text + tail, false, static_cast<std::int32_t>(text.size())};
    }

    // Null records with a length of 0 and above, an empty one and one with a negative length.
    static Record drawOddRecord(const std::u16string& text, std::mt19937& random) {
        switch (random() % 4) {
        case 0:
            return {u"", true, 0};
        case 1:
            return {u"", true, static_cast<std::int32_t>(1 + random() % 5)};
        case 2:
            return {text, false, 0};
        default:
            return {text, false, -1};
        }
    }

    TestSupport::TempDir dir;
    TestSupport::LogCapture log;
    std::vector<std::u16string> paths;
};

TEST_F(ParameterEquivalenceTest, AnswersAndKeptTextsAgreeWithCopyingEveryName) {
    std::mt19937 random(24);
    for (int round = 0; round < 400 && !HasFailure(); ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ProductEventEvidenceCollector composite;
        Kept kept;
        auto giveOne = [&](int call) {
            const Record name = drawName(random);
            const Record value = drawValue(random);
            const bool expected = kept.set(name, value);
            ASSERT_EQ(composite.setParameter(name.ref(), value.ref()), expected)
                << "call " << call << ": '" << Norvik::Text::toUtf8(plainText(name)) << "' ("
                << (name.null ? "null, " : "") << "length " << name.length << ")";
        };
        for (int call = 0; call < 20 && !HasFailure(); ++call)
            giveOne(call);

        // Each leaf reads the model whose base name it kept: m0, m1 or none.
        std::array<std::optional<Tables>, 3> tables;
        for (std::int32_t leaf = 0; leaf < 3; ++leaf) {
            Norvik::EvidenceCollector& child = *composite.getChild(leaf);
            ASSERT_TRUE(child.providesEvidence());
            const std::u16string& base = kept.modelBaseName[static_cast<std::size_t>(leaf)];
            const int entries[] = {4, 12, 12};
            int expectedCount = 1;
            if (base == paths[0] || base == paths[1]) {
                tables[static_cast<std::size_t>(leaf)] = Tables::of(base == paths[0] ? 100 : 200);
                expectedCount += entries[leaf] + (base == paths[1] ? 1 : 0);
            }
            ASSERT_EQ(child.getStateCount(), expectedCount) << "leaf " << leaf;
        }

        for (int call = 0; call < 40 && !HasFailure(); ++call) {
            giveOne(call);
            const int expected[] = {
                tables[0] ? tables[0]->product(kept.productClass) : 0,
                tables[1] ? tables[1]->event(kept.sourceId, kept.eventEventId) : 0,
                tables[2] ? tables[2]->eec(kept.eecEventId, kept.code) : 0,
            };
            for (std::int32_t leaf = 0; leaf < 3; ++leaf)
                ASSERT_EQ(composite.getChild(leaf)->getState(), expected[leaf])
                    << "leaf " << leaf << " after call " << call;
        }
    }
}

} // namespace
