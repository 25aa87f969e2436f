// `tshost validate --cases FILE`: the evidence rule asks after each row of a cases file, read as
// batch reads it, so that a leaf that goes out of range for some values only fails, naming the
// row; a file batch cannot read is an error before any rule, in batch's words.

#include "JsonValue.h"
#include "TestSupport.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Its one leaf, WHAT_PRODUCT, answers the state and count that the parameters State and States
// give (1 of 2 otherwise), and getState takes Pause milliseconds.
const std::string kPlugin = FIXED_ANSWER_PLUGIN_PATH;

// The evidence rule's line of a report.
std::string evidenceLine(const std::string& report) {
    std::istringstream lines(report);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("  evidence: ") == 4)
            return line;
    }
    return "";
}

ToolTest::ToolResult validateIn(const TestSupport::TempDir& folder,
                                std::vector<std::string> options) {
    std::vector<std::string> arguments{"validate", "--time-limit", "20"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(kPlugin);
    ToolTest::ToolOptions run;
    run.workDirectory = folder.path();
    return ToolTest::runTool(arguments, run);
}

TEST(ValidateCases, EachRowIsAskedAndARowOutOfRangeFailsTheRuleByName) {
    const struct {
        const char* name;
        const char* csv; ///< cases.csv; null for none given
        int exitCode;
        std::string evidence; ///< the evidence rule's line
    } rows[] = {
        // Its own answer is in range: without rows nothing shows the fault.
        {"no cases file", nullptr, 0,
         "pass  evidence: every leaf's state is one of its count's, with no model (--model FILE "
         "asks with one too)"},
        {"rows in range", "State,States\n0,2\n1,2\n2,3\n", 0,
         "pass  evidence: every leaf's state is one of its count's, with no model and after each "
         "of the 3 rows of cases.csv"},
        {"one row past the last state", "State,States\n0,2\n2,2\n1,2\n", 1,
         "FAIL  evidence: WHAT_PRODUCT at cases.csv:3 State=2 States=2: getState answers 2, "
         "outside 0 to 1"},
        {"below the first state, CRLF and a quoted field", "State,States\r\n\"-1\",2\r\n", 1,
         "FAIL  evidence: WHAT_PRODUCT at cases.csv:2 State=-1 States=2: getState answers -1, "
         "outside 0 to 1"},
        {"no state at all", "State,States\n0,0\n", 1,
         "FAIL  evidence: WHAT_PRODUCT at cases.csv:2 State=0 States=0: getStateCount answers 0"},
        // The row is named as batch --expect names it: a value that would not read plainly is
        // quoted; the empty line is skipped, as batch skips it, so the line is the file's.
        {"values that need quotes", "State,Note\n1,plain\n\n3,\"tray 2, EC=J02\"\n", 1,
         "FAIL  evidence: WHAT_PRODUCT at cases.csv:4 State=3 Note=\"tray 2, EC=J02\": getState "
         "answers 3, outside 0 to 1"},
        // A state a row sets holds for the rows after it that set none: the rows are one
        // instance's, as in batch.
        {"the first three of many, the others counted", "State\n5\n6\n7\n8\n1\n", 1,
         "FAIL  evidence: WHAT_PRODUCT at cases.csv:2 State=5: getState answers 5, outside 0 to "
         "1; WHAT_PRODUCT at cases.csv:3 State=6: getState answers 6, outside 0 to 1; "
         "WHAT_PRODUCT at cases.csv:4 State=7: getState answers 7, outside 0 to 1 (and 1 more)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::TempDir folder;
        std::vector<std::string> options;
        if (row.csv != nullptr) {
            folder.write("cases.csv", row.csv);
            options = {"--cases", "cases.csv"};
        }
        const auto result = validateIn(folder, options);
        EXPECT_EQ(result.exitCode, row.exitCode) << result.out << result.err;
        EXPECT_EQ(evidenceLine(result.out), row.evidence) << result.out;
        EXPECT_NE(
            result.out.find(row.exitCode == 0 ? ": no rule fails\n" : ": 1 of 8 rules fail\n"),
            std::string::npos)
            << result.out;
    }
}

// With a model given, the rows are asked too, and the detail says both.
TEST(ValidateCases, RowsAreAskedWithTheModelGiven) {
    TestSupport::TempDir folder;
    folder.write("cases.csv", "State\n4\n");
    const std::string model = std::string(EXAMPLE_DIR) + "/printer.net";
    const auto result = validateIn(folder, {"--model", model, "--cases", "cases.csv"});
    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_EQ(evidenceLine(result.out),
              "FAIL  evidence: WHAT_PRODUCT at cases.csv:2 State=4: getState answers 4, outside 0 "
              "to 1");

    folder.write("cases.csv", "State\n0\n");
    const auto kept = validateIn(folder, {"--model", model, "--cases", "cases.csv"});
    EXPECT_EQ(kept.exitCode, 0) << kept.out << kept.err;
    EXPECT_EQ(evidenceLine(kept.out),
              "pass  evidence: every leaf's state is one of its count's, with no model, with the "
              "one given and after the 1 row of cases.csv");
}

// With rows the limit is each call's: many rows that each take a while pass, though together
// they take longer than the limit; a row whose call never comes back is ended and named.
TEST(ValidateCases, TheTimeLimitCountsForEachCallAndAnEndedRowIsNamed) {
    const char* const limit = "4";
    std::string slow = "Pause\n";
    for (int i = 0; i < 12; ++i)
        slow += "500\n"; // 6 s in all
    const struct {
        const char* name;
        std::string csv;
        int exitCode;
        std::string evidence;
    } rows[] = {
        {"rows slower together than the limit", slow, 0,
         "pass  evidence: every leaf's state is one of its count's, with no model and after each "
         "of the 12 rows of cases.csv"},
        {"a row that does not come back", "Pause,State\n0,1\n600000,0\n0,1\n", 1,
         "FAIL  evidence: the check did not finish: getState did not return within 4 s, at "
         "cases.csv:3 Pause=600000 State=0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::TempDir folder;
        folder.write("cases.csv", row.csv);
        ToolTest::ToolOptions run;
        run.workDirectory = folder.path();
        run.timeLimit = 60;
        const auto result = ToolTest::runTool(
            {"validate", "--time-limit", limit, "--cases", "cases.csv", kPlugin}, run);
        EXPECT_EQ(result.exitCode, row.exitCode) << result.out << result.err;
        EXPECT_EQ(evidenceLine(result.out), row.evidence) << result.out;
    }
}

// What batch cannot read, validate cannot either: the same message, before any rule, on
// standard error and, with --json, as the document's error.
TEST(ValidateCases, AFileBatchCannotReadIsAnErrorInBatchsWords) {
    const struct {
        const char* name;
        const char* csv; ///< null: no such file
        std::string message;
    } files[] = {
        {"no such file", nullptr, "cannot read cases file 'cases.csv': No such file or directory"},
        {"a broken quote", "State,Note\n1,\"EC=J01\" \n",
         "cases.csv:2:3: quoted field opened here; unexpected text after its closing quote at "
         "2:11"},
        {"a quote left open", "State\n\"1\n",
         "cases.csv:2:1: quoted field opened here is not closed: the file ends at 3:1"},
        {"nothing", "", "cases.csv: no header row"},
        {"a header column without a name", "State,\n1,2\n",
         "cases.csv:1: column 2 of the header has no parameter name"},
        // Found before any rule, though the rows before it are good.
        {"a row of another width", "State,States\n1,2\n1,2,3\n",
         "cases.csv:3: expected 2 fields as in the header, found 3"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        TestSupport::TempDir folder;
        if (file.csv != nullptr)
            folder.write("cases.csv", file.csv);
        const auto text = validateIn(folder, {"--cases", "cases.csv"});
        EXPECT_EQ(text.exitCode, 1);
        EXPECT_EQ(text.err, "tshost: " + file.message + "\n");
        EXPECT_EQ(text.out, "");

        const auto json = validateIn(folder, {"--cases", "cases.csv", "--json"});
        EXPECT_EQ(json.exitCode, 1);
        EXPECT_EQ(json.err, text.err);
        const ToolTest::JsonValue document = ToolTest::JsonValue::parse(json.out);
        EXPECT_EQ(document["error"].asString(), file.message);
        EXPECT_TRUE(document["rules"].asArray().empty()) << json.out;

        if (file.csv == nullptr)
            continue;
        // Batch's own words for the same file.
        ToolTest::ToolOptions run;
        run.workDirectory = folder.path();
        const auto batch = ToolTest::runTool(
            {"batch", std::string(EXAMPLE_DIR) + "/printer.net", "cases.csv", "--quiet"}, run);
        EXPECT_EQ(batch.err, text.err);
    }

    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } usage[] = {
        {{"validate", kPlugin, "--cases"}, "validate: --cases needs a CASES_FILE"},
        {{"validate", "--cases", "-", kPlugin},
         "validate: --cases reads a file, not standard input"},
        {{"validate", "--case", "cases.csv", kPlugin},
         "validate: unknown option '--case': did you mean --cases?"},
    };
    for (const auto& line : usage) {
        SCOPED_TRACE(line.message);
        const auto result = ToolTest::runTool(line.arguments);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(line.message), std::string::npos) << result.err;
    }
}

// The header's own warnings, as batch gives them: the rows are read all the same.
TEST(ValidateCases, TheHeadersWarningsAreBatchs) {
    TestSupport::TempDir folder;
    folder.write("cases.csv", "State;States\n1;2\n");
    const auto result = validateIn(folder, {"--cases", "cases.csv"});
    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(result.err, "tshost: warning: the header is one column that holds ';' (cases.csv, "
                          "line 1): fields are separated by commas, not semicolons; save the file "
                          "with commas between its fields\n");
}

} // namespace
