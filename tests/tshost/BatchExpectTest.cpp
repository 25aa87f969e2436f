// `tshost batch --expect`: the cases a batch wrote, replayed against changed mapping files.

#include "CsvTable.h"
#include "JsonValue.h"
#include "TestSupport.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace {

using ToolTest::CsvRecord;
using ToolTest::parseCsv;
using ToolTest::runTool;

// All four are copied for each test, and one test counts them to find the number of files expected
// in the folder.
const char* const kFiles[] = {"printer.net", "printer_products.xml", "printer_events.xml",
                              "printer_eecs.xml"};
// The order is that of the recorded state columns, because differencesFromRun finds question q at
// column kParameterColumns + q.
const std::vector<std::string> kQuestionIds = {"WHAT_PRODUCT", "WHAT_EVENT", "WHAT_EEC"};
// A recorded row has seven fields: 0 to 3 are parameters and 4 to 6 the states written by batch.
constexpr std::size_t kParameterColumns = 4;

// The example's model, copied so that one entry can be edited.
class BatchExpect : public ::testing::Test {
protected:
    // Records the answers of the unedited model before each test. An edit made later in the test
    // therefore shows up as a difference from recorded.csv. If the recording fails, GoogleTest
    // does not run the test body.
    void SetUp() override {
        for (const char* name : kFiles)
            folder.write(name, ToolTest::readFile(ToolTest::exampleDirectory() + "/" + name));
        model = folder.file("printer.net");
        ToolTest::ToolOptions options;
        options.workDirectory = folder.path();
        const auto written = runTool(
            {"batch", model, ToolTest::exampleDirectory() + "/cases.csv", "-o", "recorded.csv"},
            options);
        ASSERT_EQ(written.exitCode, 0) << written.err;
        recorded = folder.file("recorded.csv");
    }

    // Replaces the first occurrence only, so the text searched for has to single out one entry. A
    // text that is not found fails the test, but the assertion returns from this function alone
    // and the caller goes on.
    void edit(const std::string& name, const std::string& from, const std::string& to) const {
        std::string text = ToolTest::readFile(folder.file(name));
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
        folder.write(name, text);
    }

    // Runs in the folder with the plain name recorded.csv, so reports begin with that name and
    // relative paths among the extra arguments land in the folder. The exit code is left to the
    // caller, as 1 is the right result when rows differ.
    ToolTest::ToolResult expect(const std::vector<std::string>& more = {}) const {
        ToolTest::ToolOptions options;
        options.workDirectory = folder.path();
        std::vector<std::string> arguments{"batch", model, "recorded.csv", "--expect"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        return runTool(arguments, options);
    }

    TestSupport::TempDir folder;
    std::string model;
    std::string recorded;
};

// The states `tshost run --json` gives now for one recorded row: the reference, found one case
// at a time without batch.
std::vector<std::string> statesFromRun(const std::string& model, const CsvRecord& header,
                                       const CsvRecord& row) {
    std::vector<std::string> arguments{"run", model, "--json"};
    // Stops before the recorded states: run gets the four parameters only, and its answers cannot
    // depend on what was recorded.
    for (std::size_t i = 0; i < kParameterColumns; ++i)
        arguments.push_back(header[i] + "=" + row[i]);
    const auto result = runTool(arguments);
    if (result.exitCode != 0)
        throw std::runtime_error("run failed: " + result.err);
    const ToolTest::JsonValue document = ToolTest::JsonValue::parse(result.out);
    std::vector<std::string> states;
    for (const auto& question : document["questions"].asArray())
        states.push_back(std::to_string(static_cast<int>(question["state"].asNumber())));
    return states;
}

// A parameter's value as a row's name shows it: as it is, or in quotes with quotes, backslashes
// and control characters escaped when it is empty or holds a comma, quote, parenthesis, space or
// control character.
std::string keyValue(const std::string& value) {
    if (!value.empty() && value.find_first_of(",\"() \n\r\t") == std::string::npos)
        return value;
    std::string quoted = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\')
            quoted += std::string("\\") + c;
        else if (c == '\n')
            quoted += "\\x0A";
        else if (c == '\r')
            quoted += "\\x0D";
        else
            quoted += c;
    }
    return quoted + "\"";
}

// The report lines for the rows whose recorded states differ from what run answers now, each
// named by the row's line and its four parameters, every one read by a question. A record starts
// one line after the previous one ends (the recorded file has LF endings, no blank lines).
std::vector<std::string> differencesFromRun(const std::string& model, const std::string& csv) {
    const std::vector<CsvRecord> records = parseCsv(csv);
    std::vector<std::string> lines;
    std::size_t line = 1;
    for (std::size_t r = 0; r < records.size(); ++r) {
        if (r > 0) {
            const std::vector<std::string> now = statesFromRun(model, records[0], records[r]);
            std::string key;
            for (std::size_t i = 0; i < kParameterColumns; ++i)
                key += " " + records[0][i] + "=" + keyValue(records[r][i]);
            for (std::size_t q = 0; q < kQuestionIds.size(); ++q) {
                const std::string& was = records[r][kParameterColumns + q];
                if (was != now[q])
                    lines.push_back("recorded.csv:" + std::to_string(line) + key + ": " +
                                    kQuestionIds[q] + " expected " + was + ", got " + now[q]);
            }
        }
        for (const std::string& field : records[r])
            line += static_cast<std::size_t>(std::count(field.begin(), field.end(), '\n'));
        ++line;
    }
    return lines;
}

// Text after the last line feed is dropped, so a report whose last line is not ended loses it here
// and fails the comparison. Empty lines are kept.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

TEST_F(BatchExpect, PassesOnTheCasesAsBatchWroteThem) {
    const auto result = expect();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out,
              "recorded.csv: 20 rows, none differs (WHAT_PRODUCT 0, WHAT_EVENT 0, WHAT_EEC 0)\n");
    // The recorded states are compared, never handed to the plug-in as parameters.
    EXPECT_EQ(result.err.find("no collector takes the parameter"), std::string::npos) << result.err;
    // The four model files and recorded.csv make five.
    EXPECT_EQ(ToolTest::listFolder(folder.path()).size(), std::size(kFiles) + 1)
        << "no CSV is written without -o";
}

// One entry edited in one file: the report names exactly the rows and questions whose answer
// changed, as run finds them case by case, and nothing else.
// A JUnit report read back with the parser: its test cases, and each failure as the text report
// words it, "NAME: MESSAGE"; the counts on the root must agree with what it holds.
struct JunitContent {
    std::size_t cases = 0;
    // Counts rows, while the failures list has an entry for each differing question: a row with
    // two changed answers adds one here and two there.
    std::size_t failingCases = 0;
    std::vector<std::string> failures;
};

std::string utf8(const XMLCh* text) {
    std::string out;
    for (; *text != 0; ++text)
        out += static_cast<char>(*text); // the report's names and messages are ASCII here
    return out;
}

std::string attribute(const xercesc::DOMElement* element, const char* name) {
    // Xerces takes names as UTF-16, and copying character by character widens them correctly for
    // ASCII names only.
    std::u16string wide(name, name + std::char_traits<char>::length(name));
    return utf8(element->getAttribute(wide.c_str()));
}

JunitContent readJunit(const std::string& xml) {
    using namespace xercesc;
    // The parser owns the document it builds, so everything needed is copied into strings before
    // it goes out of scope. Xerces has to be initialised in the process before one is constructed.
    XercesDOMParser parser;
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml.data()), xml.size(), "junit");
    parser.parse(source);
    if (parser.getErrorCount() != 0 || parser.getDocument() == nullptr)
        throw std::runtime_error("not well-formed: " + xml);
    const DOMElement* root = parser.getDocument()->getDocumentElement();
    JunitContent content;
    // Finds the cases at any depth, so it makes no difference whether the root holds them directly
    // or within a suite.
    const DOMNodeList* cases = root->getElementsByTagName(u"testcase");
    content.cases = cases->getLength();
    for (XMLSize_t i = 0; i < cases->getLength(); ++i) {
        const auto* testCase = static_cast<const DOMElement*>(cases->item(i));
        const DOMNodeList* failures = testCase->getElementsByTagName(u"failure");
        if (failures->getLength() > 0)
            ++content.failingCases;
        for (XMLSize_t f = 0; f < failures->getLength(); ++f)
            content.failures.push_back(
                attribute(testCase, "name") + ": " +
                attribute(static_cast<const DOMElement*>(failures->item(f)), "message"));
    }
    // The root's failures attribute is held against the number of failing cases, not the number of
    // failure elements.
    if (attribute(root, "tests") != std::to_string(content.cases) ||
        attribute(root, "failures") != std::to_string(content.failingCases))
        throw std::runtime_error("the counts disagree with the cases: " + xml);
    return content;
}

TEST_F(BatchExpect, AfterAOneEntryEditNamesExactlyTheRowsAndQuestionsThatChanged) {
    const struct {
        const char* name;
        const char* file;
        const char* from;
        const char* to;
        // Also the number of report lines, because in each of these edits a changed row differs in
        // a single question.
        std::size_t rowsChanged;
        const char* summary;
    } edits[] = {
        {"an event's state", "printer_events.xml", "event_id=\"1002\" state=\"2\"",
         "event_id=\"1002\" state=\"7\"", 3, "3 differ (WHAT_PRODUCT 0, WHAT_EVENT 3, WHAT_EEC 0)"},
        {"a code's state", "printer_eecs.xml", "eec=\"F11\" state=\"6\"", "eec=\"F11\" state=\"2\"",
         2, "2 differ (WHAT_PRODUCT 0, WHAT_EVENT 0, WHAT_EEC 2)"},
        {"the case twin's winner removed", "printer_products.xml",
         "<answer product_class=\"MF-500\" state=\"4\"/>", "", 4,
         "4 differ (WHAT_PRODUCT 4, WHAT_EVENT 0, WHAT_EEC 0)"},
    };
    const std::string csv = ToolTest::readFile(recorded);
    for (const auto& change : edits) {
        SCOPED_TRACE(change.name);
        // Restores all files first, so that each edit is tested alone and the one before it does
        // not add its differences.
        for (const char* name : kFiles)
            folder.write(name, ToolTest::readFile(ToolTest::exampleDirectory() + "/" + name));
        edit(change.file, change.from, change.to);
        const std::vector<std::string> wanted = differencesFromRun(model, csv);
        // Guards against an edit without effect, where two empty lists would agree and prove
        // nothing.
        ASSERT_EQ(wanted.size(), change.rowsChanged);

        const auto result = expect();
        EXPECT_EQ(result.exitCode, 1) << result.err;
        std::vector<std::string> lines = linesOf(result.out);
        ASSERT_FALSE(lines.empty());
        // The summary is the last line; it is taken off so that the rest can be compared with the
        // list found by run.
        EXPECT_EQ(lines.back(), "recorded.csv: 20 rows, " + std::string(change.summary));
        lines.pop_back();
        EXPECT_EQ(lines, wanted);

        // The same comparison for a CI system: a case per row, a failure per differing question.
        const auto withReport = expect({"--junit", "report.xml"});
        EXPECT_EQ(withReport.exitCode, 1);
        EXPECT_EQ(withReport.out, result.out);
        const JunitContent junit = readJunit(ToolTest::readFile(folder.file("report.xml")));
        EXPECT_EQ(junit.cases, 20u);
        // Name and message joined by ": " must give the very line of the text report, such as one
        // ending in "WHAT_EVENT expected 2, got 7".
        EXPECT_EQ(junit.failures, wanted);
    }
}

TEST_F(BatchExpect, JunitReportNeedsExpectAndHoldsEveryRowWhenNoneDiffers) {
    // Without --expect there is nothing to report on, so the option is refused as wrong usage
    // before any file is made.
    EXPECT_EQ(runTool({"batch", model, recorded, "--junit", folder.file("r.xml")}).exitCode, 2);
    EXPECT_FALSE(ToolTest::fileExists(folder.file("r.xml")));
    const auto passing = expect({"--junit", "r.xml"});
    EXPECT_EQ(passing.exitCode, 0) << passing.err;
    const JunitContent junit = readJunit(ToolTest::readFile(folder.file("r.xml")));
    EXPECT_EQ(junit.cases, 20u);
    EXPECT_EQ(junit.failingCases, 0u);
}

TEST_F(BatchExpect, WritesTheNewStatesWithOutputAsABatchWould) {
    edit("printer_eecs.xml", "eec=\"F11\" state=\"6\"", "eec=\"F11\" state=\"2\"");
    // The exit code tells of the differences even though the new CSV is written in full.
    const auto checked = expect({"-o", "new.csv"});
    EXPECT_EQ(checked.exitCode, 1);
    ToolTest::ToolOptions options;
    options.workDirectory = folder.path();
    const auto fresh =
        runTool({"batch", model, ToolTest::exampleDirectory() + "/cases.csv"}, options);
    ASSERT_EQ(fresh.exitCode, 0);
    // Compares with a plain batch over the original cases and the same edited model, so the new
    // file can serve as the next recording.
    EXPECT_EQ(ToolTest::readFile(folder.file("new.csv")), fresh.out)
        << "the recorded columns are replaced, not passed on as parameters";
}

TEST_F(BatchExpect, NeedsAColumnNamedByAQuestion) {
    ToolTest::ToolOptions options;
    options.workDirectory = folder.path();
    // The example's cases hold parameters only, with no recorded state to compare. This ends with
    // 1 and an empty report instead of passing with nothing checked.
    const auto result =
        runTool({"batch", model, ToolTest::exampleDirectory() + "/cases.csv", "--expect"}, options);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("--expect needs a column named by a question id"), std::string::npos)
        << result.err;
}

// A row is named by the parameters that the compared questions read, in the header's order: a
// column no question reads (CaseId) and the parameters of questions not compared stay out, and a
// value that would run into the next one is quoted.
TEST_F(BatchExpect, NamesEachDifferingRowByTheParametersItsQuestionsRead) {
    const std::string parameters = "CaseId,ProductClass,SourceId,EventId,EventData";
    const std::string values = "c-17,MF 500,ENGINE,1001,\"tray=2,EC=J02,page=14\"";
    const struct {
        const char* compared;
        const char* row;
    } cases[] = {
        {"WHAT_EVENT", "cases.csv:2 SourceId=ENGINE EventId=1001: WHAT_EVENT expected 99, got "},
        {"WHAT_PRODUCT", "cases.csv:2 ProductClass=\"MF 500\": WHAT_PRODUCT expected 99, got "},
        {"WHAT_EEC",
         "cases.csv:2 EventId=1001 EventData=\"tray=2,EC=J02,page=14\": WHAT_EEC expected 99, "
         "got "},
        {"WHAT_PRODUCT,WHAT_EEC", "cases.csv:2 ProductClass=\"MF 500\" EventId=1001 "
                                  "EventData=\"tray=2,EC=J02,page=14\": WHAT_PRODUCT expected 99, "
                                  "got "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.compared);
        const std::string compared = c.compared;
        const std::size_t states =
            1 + static_cast<std::size_t>(std::count(compared.begin(), compared.end(), ','));
        std::string recordedStates;
        for (std::size_t i = 0; i < states; ++i)
            recordedStates += ",99";
        folder.write("cases.csv",
                     parameters + "," + compared + "\n" + values + recordedStates + "\n");
        ToolTest::ToolOptions options;
        options.workDirectory = folder.path();
        const auto result = runTool({"batch", model, "cases.csv", "--expect"}, options);
        EXPECT_EQ(result.exitCode, 1) << result.err;
        const std::vector<std::string> lines = linesOf(result.out);
        ASSERT_EQ(lines.size(), states + 1) << result.out;
        EXPECT_EQ(lines.front().substr(0, std::string(c.row).size()), c.row);
    }
}

// The summary counts as the closing line on standard error does, with its thousands apart.
TEST_F(BatchExpect, SummaryGroupsTheThousandsOfItsCounts) {
    const std::vector<CsvRecord> records = parseCsv(ToolTest::readFile(recorded));
    ASSERT_GE(records.size(), 2u);
    auto line = [](const CsvRecord& record) {
        std::string text;
        for (const std::string& field : record)
            text += (text.empty() ? "" : ",") + ('"' + field + '"');
        return text + "\n";
    };
    CsvRecord wrong = records[1];
    wrong[kParameterColumns + 1] = "99"; // WHAT_EVENT
    std::string csv = line(records[0]);
    for (std::size_t row = 0; row < 1234; ++row)
        csv += line(row < 1001 ? wrong : records[1]);
    folder.write("many.csv", csv);
    ToolTest::ToolOptions options;
    options.workDirectory = folder.path();
    const auto result = runTool({"batch", model, "many.csv", "--expect"}, options);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    const std::vector<std::string> lines = linesOf(result.out);
    ASSERT_EQ(lines.size(), 1002u);
    EXPECT_EQ(lines.back(),
              "many.csv: 1,234 rows, 1,001 differ (WHAT_PRODUCT 0, WHAT_EVENT 1,001, WHAT_EEC 0)");
    EXPECT_NE(result.err.find("tshost: 1,234 rows read from many.csv, 1,001 differ"),
              std::string::npos)
        << result.err;
}

} // namespace
