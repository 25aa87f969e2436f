/*
 * Writes small XML mapping files into a temporary folder, reads them back through the product,
 * event and EEC readers, and compares the resulting tables entry by entry. The comparison covers
 * order as well as content, since a table is sorted by key and keeps the first of several equal
 * keys. Broken input is expected to give a smaller or empty table, with the parser's complaint on
 * standard output. The tests that look at that output therefore start a redirect before reading
 * and stop it before they compare tables. The last test builds a table directly, without a file.
 */
#include "mapping/EecMap.h"
#include "mapping/EventMap.h"
#include "mapping/ProductMap.h"

#include "TestSupport.h"
#include "common/StringFunctions.h"
#include "support/ParseLines.h"
#include "support/StdoutRedirect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using Norvik::Mapping::EecKey;
using Norvik::Mapping::EventKey;
using Norvik::Text::toUtf16;

// Copies the table in its own iteration order, so comparing the result with a list checks the
// sorting and the dropped duplicates in one step.
std::vector<std::pair<std::u16string, std::int32_t>>
productEntries(const Norvik::Mapping::ProductMap& t) {
    std::vector<std::pair<std::u16string, std::int32_t>> out;
    for (const auto& entry : t)
        out.emplace_back(entry.key, entry.value);
    return out;
}

std::vector<std::pair<EventKey, std::int32_t>> eventEntries(const Norvik::Mapping::EventMap& t) {
    std::vector<std::pair<EventKey, std::int32_t>> out;
    for (const auto& entry : t)
        out.emplace_back(entry.key, entry.value);
    return out;
}

// The key's members are in the order number, then text, the reverse of EventKey, and the expected
// lists below are written to match.
std::vector<std::pair<EecKey, std::int32_t>> eecEntries(const Norvik::Mapping::EecMap& t) {
    std::vector<std::pair<EecKey, std::int32_t>> out;
    for (const auto& entry : t)
        out.emplace_back(entry.key, entry.value);
    return out;
}

// The answers go in unescaped, so a caller can pass broken markup or entity references on purpose.
std::string productFile(const std::string& answers) {
    return "<?xml version=\"1.0\"?>\n<product_evidence>\n" + answers + "</product_evidence>\n";
}

// GoogleTest makes a new fixture for each test, so no two tests share a folder. Within one test,
// repeated calls of the same helper write to the same file name, which is why the loops below
// finish with one row's table before they write the next row.
class MappingReaderTest : public ::testing::Test {
protected:
    Norvik::Mapping::ProductMap readProducts(const std::string& content) {
        // The readers take their path as UTF-16, while the test folder hands out narrow strings.
        return Norvik::Mapping::readProductMap(toUtf16(dir.write("m_products.xml", content)));
    }
    Norvik::Mapping::EventMap readEvents(const std::string& content) {
        return Norvik::Mapping::readEventMap(toUtf16(dir.write("m_events.xml", content)));
    }
    Norvik::Mapping::EecMap readEecs(const std::string& content) {
        return Norvik::Mapping::readEecMap(toUtf16(dir.write("m_eecs.xml", content)));
    }

    TestSupport::TempDir dir;
};

// A product file in `encoding` with CR LF line ends, one entry for each class (its bytes in that
// encoding), the states counting from 1.
std::string encodedProductFile(const std::string& encoding,
                               const std::vector<std::string>& classes) {
    // The markup is plain ASCII, which has the same bytes in each encoding passed in here, so it
    // can be joined to class bytes that are already encoded. This does not hold for UTF-16, whose
    // rows are built with utf16FileBytes instead. The ISO-2022-JP classes end with the escape
    // sequence back to ASCII, as otherwise the closing quote would be read as part of a Japanese
    // character.
    std::string text = "<?xml version=\"1.0\" encoding=\"" + encoding +
                       "\"?>\r\n"
                       "<product_evidence>\r\n";
    for (std::size_t i = 0; i < classes.size(); ++i)
        text += "  <answer product_class=\"" + classes[i] + "\" state=\"" + std::to_string(i + 1) +
                "\"/>\r\n";
    return text + "</product_evidence>\r\n";
}

// Every build reads these alike: Linux through the parser library's converters, Windows through
// the system's code pages and, for the two Japanese encodings the system may lack, the XML
// layer's own decoding.
TEST_F(MappingReaderTest, EachEncodingGivesTheSameTableOnEveryPlatform) {
    const std::u16string printer = u"\u30D7\u30EA\u30F3\u30BF"; // katakana "purinta"
    const std::u16string kana = u"\uFF76\uFF85";                // half-width "kana"
    const std::u16string nihon = u"\u65E5\u672C";
    const std::u16string utf16Document =
        u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<product_evidence>\r\n"
        u"  <answer product_class=\"Caf\u00E9\" state=\"1\"/>\r\n"
        u"  <answer product_class=\"\u30D7\u30EA\u30F3\u30BF\" state=\"2\"/>\r\n"
        u"</product_evidence>\r\n";
    // Rows share characters across encodings on purpose: the same katakana word is spelled in five
    // different byte forms and must come out as the same four code units each time.
    const struct {
        const char* name;
        std::string content;
        std::vector<std::u16string> classes; ///< in the file's order, states 1, 2, ...
    } rows[] = {
        {"UTF-8",
         encodedProductFile("UTF-8",
                            {"Caf\xC3\xA9", "\xE3\x83\x97\xE3\x83\xAA\xE3\x83\xB3\xE3\x82\xBF",
                             "\xE2\x82\xACuro"}),
         {u"Caf\u00E9", printer, u"\u20ACuro"}},
        {"UTF-16 LE", TestSupport::utf16FileBytes(utf16Document), {u"Caf\u00E9", printer}},
        {"UTF-16 BE",
         TestSupport::utf16FileBytes(utf16Document, TestSupport::ByteOrder::BigEndian),
         {u"Caf\u00E9", printer}},
        {"ISO-8859-1",
         encodedProductFile("ISO-8859-1", {"Caf\xE9", "Gr\xFC\xDF"
                                                      "e"}),
         {u"Caf\u00E9", u"Gr\u00FC\u00DFe"}},
        {"windows-1252",
         encodedProductFile("windows-1252", {"Caf\xE9", "\x80uro"}),
         {u"Caf\u00E9", u"\u20ACuro"}},
        {"Shift_JIS",
         encodedProductFile("Shift_JIS", {"\x83\x76\x83\x8A\x83\x93\x83\x5E", "\xB6\xC5"}),
         {printer, kana}},
        {"EUC-JP",
         encodedProductFile("EUC-JP", {"\xA5\xD7\xA5\xEA\xA5\xF3\xA5\xBF", "\x8E\xB6\x8E\xC5"}),
         {printer, kana}},
        {"ISO-2022-JP",
         encodedProductFile("ISO-2022-JP",
                            {"\x1B\x24\x42\x25\x57\x25\x6A\x25\x73\x25\x3F\x1B\x28\x42",
                             "\x1B\x24\x42\x46\x7C\x4B\x5C\x1B\x28\x42"}),
         {printer, nihon}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::pair<std::u16string, std::int32_t>> expected;
        // The states follow the file's order, matching the i + 1 that encodedProductFile writes.
        for (std::size_t i = 0; i < row.classes.size(); ++i)
            expected.emplace_back(row.classes[i], static_cast<std::int32_t>(i + 1));
        // The table is in code unit order, not file order. In the UTF-8 row the euro sign (20AC)
        // sorts before the katakana (30D7), so the states come out as 1, 3, 2.
        std::sort(expected.begin(), expected.end());
        // Has to be in place before the read, because the parser's error lines go to standard
        // output while the file is being parsed.
        Tshost::Support::StdoutRedirect output;
        const auto table = readProducts(row.content);
        // Stopping here also gives standard output back before the table comparison, so a failure
        // message from that is not swallowed.
        EXPECT_EQ(output.stop(), "") << "no parse line";
        EXPECT_EQ(productEntries(table), expected);
    }
}

TEST_F(MappingReaderTest, ProductTableIsInCodeUnitOrderAndFirstEntryWins) {
    // ClassB comes twice, with states 2 and 5, and keeps 2. Upper case sorts before lower case by
    // code unit (C is 43, c is 63), so "classa" is a key of its own and comes last.
    const auto table = readProducts(productFile(R"(
        <answer product_class="ClassB" state="2"/>
        <answer product_class="ClassA" state="1"/>
        <answer product_class="ClassB" state="5"/>
        <answer product_class="classa" state="3"/>
    )"));
    const std::vector<std::pair<std::u16string, std::int32_t>> expected = {
        {u"ClassA", 1}, {u"ClassB", 2}, {u"classa", 3}};
    EXPECT_EQ(productEntries(table), expected);
}

TEST_F(MappingReaderTest, ProductAttributeRules) {
    struct Row {
        const char* name;
        const char* answers;
        std::vector<std::pair<std::u16string, std::int32_t>> expected;
    };
    // Each row isolates one rule. For the numbers, reading stops at the first character that is
    // not a digit, so "12abc" gives 12 and "0x1A" gives 0, while 99999999999 is held at the
    // largest 32-bit value. In the row on direct children, "deep" and "in" are nested one level
    // too far, and "Answer" and "p:answer" are different element names, which leaves only "top".
    const Row rows[] = {
        {"missing class is the empty key, a second one is dropped",
         R"(<answer state="4"/><answer state="9"/>)",
         {{u"", 4}}},
        {"missing or non-numeric state reads 0, negative is kept",
         R"(<answer product_class="a"/><answer product_class="b" state="two"/>
            <answer product_class="c" state="-1"/>)",
         {{u"a", 0}, {u"b", 0}, {u"c", -1}}},
        {"numbers read like atoi",
         R"(<answer product_class="a" state=" 12"/><answer product_class="b" state="+12"/>
            <answer product_class="c" state="12abc"/><answer product_class="d" state="0x1A"/>
            <answer product_class="e" state="99999999999"/>)",
         {{u"a", 12}, {u"b", 12}, {u"c", 12}, {u"d", 0}, {u"e", 2147483647}}},
        {"text is taken as the parser delivers it, spaces kept",
         R"(<answer product_class=" A" state="1"/><answer product_class="A" state="2"/>
            <answer product_class="x&amp;y&#233;" state="3"/>)",
         {{u" A", 1}, {u"A", 2}, {u"x&y\u00e9", 3}}},
        {"attribute names are case-sensitive, other attributes ignored",
         R"(<answer Product_Class="a" STATE="1" product_class="b" extra="x" state="2"/>)",
         {{u"b", 2}}},
        {"only direct answer children count",
         R"(<group><answer product_class="deep" state="1"/></group>
            <Answer product_class="cap" state="2"/><p:answer product_class="ns" state="3"/>
            <answer product_class="top" state="4">text<answer product_class="in" state="5"/></answer>)",
         {{u"top", 4}}},
        {"a non-ASCII class sorts after ASCII by code unit",
         R"(<answer product_class="&#xE9;" state="1"/><answer product_class="z" state="2"/>)",
         {{u"z", 2}, {u"\u00e9", 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(productEntries(readProducts(productFile(row.answers))), row.expected);
    }
}

TEST_F(MappingReaderTest, RootElementNameIsNotChecked) {
    const auto table =
        readProducts(R"(<whatever><answer product_class="A" state="1"/></whatever>)");
    EXPECT_EQ(productEntries(table),
              (std::vector<std::pair<std::u16string, std::int32_t>>{{u"A", 1}}));
}

TEST_F(MappingReaderTest, EventKeysOrderByTextThenSignedNumber) {
    // "007" reads as 7, so the second SRC1 entry repeats the first one's key and its state 5 is
    // dropped. The entry without an event_id gets the number 0.
    const auto table = readEvents(R"(<event_evidence>
        <answer source_id="B" event_id="1" state="1"/>
        <answer source_id="A" event_id="2" state="2"/>
        <answer source_id="A" event_id="-5" state="3"/>
        <answer source_id="SRC1" event_id="7" state="4"/>
        <answer source_id="SRC1" event_id="007" state="5"/>
        <answer source_id="src1" event_id="7" state="6"/>
        <answer source_id="S" state="7"/>
    </event_evidence>)");
    // Numbers compare as signed values, so -5 comes before 2 under source A. "S" sorts before
    // "SRC1" because it is a prefix of it, and "src1" follows all the upper-case texts.
    const std::vector<std::pair<EventKey, std::int32_t>> expected = {
        {{u"A", -5}, 3}, {{u"A", 2}, 2},    {{u"B", 1}, 1},
        {{u"S", 0}, 7},  {{u"SRC1", 7}, 4}, {{u"src1", 7}, 6}};
    EXPECT_EQ(eventEntries(table), expected);
}

// Thousands of entries, so that the reader gathers them in several blocks and repeated keys lie
// blocks apart: each key keeps the state of its first entry in the file.
TEST_F(MappingReaderTest, FirstEntryWinsAcrossALargeFile) {
    std::string answers;
    std::map<EventKey, std::int32_t> firstStates;
    for (int i = 0; i < 12000; ++i) {
        // Multiplying by 7919 scatters the sources instead of writing them in ascending order: the
        // first entries are Unit0, Unit1917 and Unit833. This way the sort has real work to do.
        const std::string source = "Unit" + std::to_string(i * 7919 % 3001);
        // Gives the numbers -2 to 2, so negative ones are sorted too.
        const int event = i % 5 - 2;
        answers += "<answer source_id=\"" + source + "\" event_id=\"" + std::to_string(event) +
                   "\" state=\"" + std::to_string(i + 1) + "\"/>\n";
        firstStates.emplace(EventKey{toUtf16(source), event}, i + 1);
    }
    const auto table = readEvents("<event_evidence>\n" + answers + "</event_evidence>\n");
    // The map iterates by EventKey's own operator<, so the expected list is in key order without a
    // separate sort.
    const std::vector<std::pair<EventKey, std::int32_t>> expected(firstStates.begin(),
                                                                  firstStates.end());
    EXPECT_EQ(eventEntries(table), expected);
}

TEST_F(MappingReaderTest, EecKeysOrderBySignedNumberThenText) {
    // The number decides first, so -1 with "Z" leads. Among the entries for 7, "12AB" comes before
    // "12AB " as its prefix, and both come before "12ab". The trailing space makes a separate key,
    // whereas the repeated "12AB" loses its state 9 to the earlier 4.
    const auto table = readEecs(R"(<eec_evidence>
        <answer event_id="2" eec="A" state="1"/>
        <answer event_id="-1" eec="Z" state="2"/>
        <answer event_id="2" eec="0" state="3"/>
        <answer event_id="7" eec="12AB" state="4"/>
        <answer event_id="7" eec="12ab" state="5"/>
        <answer event_id="7" eec="12AB " state="6"/>
        <answer event_id="7" eec="12AB" state="9"/>
    </eec_evidence>)");
    const std::vector<std::pair<EecKey, std::int32_t>> expected = {
        {{-1, u"Z"}, 2},   {{2, u"0"}, 3},     {{2, u"A"}, 1},
        {{7, u"12AB"}, 4}, {{7, u"12AB "}, 6}, {{7, u"12ab"}, 5}};
    EXPECT_EQ(eecEntries(table), expected);
}

TEST_F(MappingReaderTest, BrokenFilesGiveEmptyOrPartialTables) {
    struct Row {
        const char* name;
        const char* content;
        std::vector<std::pair<std::u16string, std::int32_t>> expected;
        // Whether at least one parser error line is expected on standard output.
        bool parseMessage;
    };
    // A syntax error ends the reading but does not discard entries already complete. In the
    // mid-file row the tag for B is cut off by the next "<", so B is lost with everything after
    // it, and only A remains. A well-formed file without answers is also an empty table, but with
    // no message.
    const Row rows[] = {
        {"empty file", "", {}, true},
        {"no answer children", "<product_evidence><x/></product_evidence>", {}, false},
        {"root never closed keeps complete entries",
         R"(<product_evidence><answer product_class="A" state="1"/>
            <answer product_class="B" state="2"/>)",
         {{u"A", 1}, {u"B", 2}},
         true},
        {"error mid-file keeps what came before",
         R"(<product_evidence><answer product_class="A" state="1"/>
            <answer product_class="B" state="2" <answer product_class="C" state="3"/></product_evidence>)",
         {{u"A", 1}},
         true},
        {"error before the root gives nothing",
         "<?xml version='1.0'?><<product_evidence/>",
         {},
         true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Tshost::Support::StdoutRedirect out;
        const auto table = readProducts(row.content);
        const std::string written = out.stop();
        EXPECT_EQ(productEntries(table), row.expected);
        // Only the presence of a parse line is compared, not its wording or position; the raw
        // output is shown if this fails.
        EXPECT_EQ(!Tshost::Support::readParseLines(written).empty(), row.parseMessage) << written;
    }
}

// A missing file differs from an empty one, which also gives an empty table but does write a parse
// line. Here both standard output and the log must stay silent.
TEST_F(MappingReaderTest, MissingFileGivesEmptyTableAndWritesNothing) {
    TestSupport::LogCapture log;
    Tshost::Support::StdoutRedirect out;
    const auto table = Norvik::Mapping::readProductMap(toUtf16(dir.file("absent_products.xml")));
    EXPECT_EQ(out.stop(), "");
    EXPECT_TRUE(table.empty());
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(MappingReaderTest, ReadingTwiceGivesEqualTables) {
    const std::string path = dir.write("twice_events.xml", R"(<event_evidence>
        <answer source_id="S" event_id="1" state="1"/><answer source_id="T" event_id="2" state="2"/>
    </event_evidence>)");
    // Both reads happen in one process on the same unchanged file, so anything the first leaves
    // behind in the reader or parser must not alter the second.
    EXPECT_EQ(eventEntries(Norvik::Mapping::readEventMap(toUtf16(path))),
              eventEntries(Norvik::Mapping::readEventMap(toUtf16(path))));
}

TEST(MappingTableTest, FindsExactKeysOnly) {
    using Table = Norvik::Mapping::MappingTable<EventKey>;
    // The third number of each entry is its place in the file. The key S/2 stands at places 0 and
    // 2, so 20 is kept and 99 dropped, leaving three entries.
    const Table table = Table::fromFileOrder(
        {{{u"S", 2}, 20, 0}, {{u"S", 1}, 10, 1}, {{u"S", 2}, 99, 2}, {{u"T", 1}, 30, 3}});
    ASSERT_EQ(table.size(), 3u);
    // An assertion, so that a missing key ends the test here and the next line does not go through
    // a null pointer.
    ASSERT_NE(table.find({u"S", 2}), nullptr);
    EXPECT_EQ(table.find({u"S", 2})->value, 20);
    EXPECT_EQ(table.find({u"T", 1})->value, 30);
    // The three misses fall at different points of the sorted keys: S/3 lies between S/2 and T/1,
    // while U/0 and the lower-case "s" lie past the last entry. Each must give null and not the
    // nearest neighbour.
    EXPECT_EQ(table.find({u"s", 2}), nullptr);
    EXPECT_EQ(table.find({u"S", 3}), nullptr);
    EXPECT_EQ(table.find({u"U", 0}), nullptr);
}

} // namespace
