// run and batch say so when a case means something other than it seems to, and name real causes.

#include "JsonValue.h"
#include "TestSupport.h"
#include "ToolProcess.h"
#include "xml/XmlFileBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using ToolTest::JsonValue;
using ToolTest::runTool;

std::string exampleModel() {
    return ToolTest::exampleDirectory() + "/printer.net";
}

// A model with one product entry, to tell by the state count which model's files were read.
class OtherModel : public ::testing::Test {
protected:
    void SetUp() override {
        // An empty model file is enough, as the mapping files are found by name: other.net leads
        // to other_products.xml. This model has no event or EEC file.
        other = folder.write("other.net", "");
        folder.write("other_products.xml", "<product_evidence>\n"
                                           "  <answer product_class=\"LX-200\" state=\"1\"/>\n"
                                           "</product_evidence>\n");
    }
    TestSupport::TempDir folder;
    std::string other;
};

TEST_F(OtherModel, RunWarnsThatModelNetFileReplacesTheModelAndJsonNamesTheOneUsed) {
    // The whole of standard error is compared with this text, so a second warning would fail the
    // test too.
    const std::string warning = "tshost: warning: the parameter 'ModelNetFile' replaces the "
                                "model: the plug-in reads the mapping files of '" +
                                other + "'\n";
    const auto text =
        runTool({"run", exampleModel(), "ModelNetFile=" + other, "ProductClass=LX-200"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.err, warning);
    // One entry and the state 0 make 2 states. The printer example answers state 1 for LX-200 as
    // well, as the batch test below expects, so the count is what shows that the other model's
    // file was read.
    EXPECT_NE(text.out.find("WHAT_PRODUCT  ProductEvidenceCollector       2      1\n"),
              std::string::npos)
        << text.out;

    const auto json =
        runTool({"run", exampleModel(), "ModelNetFile=" + other, "ProductClass=LX-200", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const JsonValue document = JsonValue::parse(json.out);
    // model repeats the command line, while modelUsed names the model whose mapping files were
    // read.
    EXPECT_EQ(document["model"].asString(), exampleModel());
    EXPECT_EQ(document["modelUsed"].asString(), other);
    EXPECT_EQ(document["questions"][0]["states"].asNumber(), 2);

    // Without ModelNetFile the two are the same, so a reader of the JSON can go by modelUsed
    // either way.
    const auto plain = runTool({"run", exampleModel(), "ProductClass=LX-200", "--json"});
    EXPECT_EQ(JsonValue::parse(plain.out)["modelUsed"].asString(), exampleModel());
}

TEST(ToolWarnings, JsonLogGivesTheLevelsMeaningBesideItsNumber) {
    const auto result =
        runTool({"run", exampleModel(), "SourceId=SPOOLER", "EventId=99", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const JsonValue document = JsonValue::parse(result.out);
    const auto& log = document["log"].asArray();
    // An ASSERT, since log[0] below needs the entry to be there.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["level"].asNumber(), 2);
    EXPECT_EQ(log[0]["levelName"].asString(), "warning");
}

TEST_F(OtherModel, BatchWarnsAboutARepeatedParameterAndAModelColumnThatComesTooLate) {
    // Columns are counted from 1: ProductClass stands in 1 and 3, ModelNetFile in 4. The row gives
    // two different classes, MF-500 and then LX-200, and the later one is to count.
    const std::string cases = folder.write(
        "cases.csv",
        "ProductClass,EventId,ProductClass,ModelNetFile\nMF-500,1,LX-200," + other + "\n");
    const auto result = runTool({"batch", exampleModel(), cases});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err,
              "tshost: warning: the header names the parameter 'ProductClass' twice (" + cases +
                  ", columns 1 and 3): the plug-in keeps the later column's value\n"
                  "tshost: warning: the column 'ModelNetFile' (" +
                  cases +
                  ", column 4) changes no answer: the plug-in read the mapping files of "
                  "MODEL_FILE before the first row, and reads them only once\n"
                  "tshost: 1 row read from " +
                  cases + ", 1 written to standard output, 2 warnings\n");
    // The header and the row come back as they were read, both ProductClass columns included, with
    // the three answers added. State 1 is the answer for LX-200; the other two questions answer 0.
    EXPECT_EQ(result.out, "ProductClass,EventId,ProductClass,ModelNetFile,WHAT_PRODUCT,WHAT_EVENT,"
                          "WHAT_EEC\nMF-500,1,LX-200," +
                              other + ",1,0,0\n")
        << "the later ProductClass, in the model of the command line";
}

TEST(ToolWarnings, BatchWritesStandardOutputForADashAndNamesACasesFolderAsTheCasesFile) {
    TestSupport::TempDir folder;
    folder.write("cases.csv", "ProductClass\nLX-300C\n");
    ToolTest::ToolOptions options;
    // The tool runs inside the folder, so a file wrongly named '-' would be created there and show
    // up in the listing.
    options.workDirectory = folder.path();
    const auto dash = runTool({"batch", exampleModel(), "cases.csv", "-o", "-"}, options);
    ASSERT_EQ(dash.exitCode, 0) << dash.err;
    EXPECT_EQ(dash.out, "ProductClass,WHAT_PRODUCT,WHAT_EVENT,WHAT_EEC\nLX-300C,3,0,0\n");
    EXPECT_EQ(ToolTest::listFolder(folder.path()), std::vector<std::string>{"cases.csv"})
        << "no file named '-'";

    // The cases argument is itself a folder here. The message names it as the cases file, with the
    // system's reason, and nothing reaches standard output.
    const auto directory = runTool({"batch", exampleModel(), folder.path()});
    EXPECT_EQ(directory.exitCode, 1);
    EXPECT_EQ(directory.out, "");
    EXPECT_EQ(directory.err,
              "tshost: cannot read cases file '" + folder.path() + "': Is a directory\n");
}

// A folder in a mapping file's place: today's plug-in answers 0 without a word, so the tool says
// it.
TEST(ToolWarnings, RunAndBatchNameAMappingFileThatIsThereButCannotBeRead) {
    TestSupport::TempDir folder;
    const std::string model = folder.write("m.net", "");
    // A folder under the name that m.net leads to: it exists but is no regular file. The product
    // and EEC files are missing altogether, and the exact comparisons below expect no warning for
    // them.
    ASSERT_EQ(::mkdir(folder.file("m_events.xml").c_str(), 0700), 0);
    // Holds neither 'tshost: ' nor a newline, since run, its JSON and batch each frame the same
    // text in their own way.
    const std::string warning =
        "warning: cannot read '" + folder.file("m_events.xml") +
        "': not a regular file: WHAT_EVENT answers only state 0 for this model";
    const auto text = runTool({"run", model, "SourceId=S", "EventId=1"});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.err, "tshost: " + warning + "\n");

    // No parameters this time: the warning is about the model and does not depend on the case that
    // is asked.
    const auto json = runTool({"run", model, "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const JsonValue document = JsonValue::parse(json.out);
    ASSERT_EQ(document["warnings"].asArray().size(), 1u);
    // The JSON text comes without 'warning: ', which is put back here for the comparison.
    EXPECT_EQ("warning: " + document["warnings"][0].asString(), warning);
    // Index 0 is the product question and 1 the event question; the files in check's JSON put the
    // events file at 1 too.
    EXPECT_EQ(document["questions"][1]["state"].asNumber(), 0);

    // Two rows, so that a warning given for each row would show as 2 in the summary.
    const std::string cases = folder.write("cases.csv", "SourceId,EventId\nS,1\nS,2\n");
    const auto batch = runTool({"batch", model, cases});
    EXPECT_EQ(batch.exitCode, 0);
    EXPECT_EQ(batch.err, "tshost: " + warning + "\ntshost: 2 rows read from " + cases +
                             ", 2 written to standard output, 1 warning\n")
        << "once, not per row";
}

// The plug-in's reader refuses a mapping file at or over its size limit before it reads a byte,
// and answers 0 without a word: every command names the file and the limit, and a file one byte
// short of it is read as any other. The files are sparse: they take no room on the disk.
TEST(ToolWarnings, AMappingFileAtOrOverTheSizeLimitIsNamedWithTheLimitByEveryCommand) {
    // Taken from the header that defines it, so the three sizes below move with the limit.
    constexpr std::uint64_t kLimit = Norvik::Xml::kXmlFileSizeLimit;
    // The turn is at the limit itself: a file of the limit minus 1 is read, one of exactly the
    // limit is not.
    const struct {
        const char* name;
        std::uint64_t size;
        bool refused;
    } rows[] = {
        {"one byte short of the limit", kLimit - 1, false},
        {"at the limit", kLimit, true},
        {"one byte over it", kLimit + 1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::TempDir folder;
        const std::string model = folder.write("m.net", "");
        const std::string events = folder.write("m_events.xml", "");
        // Grows the empty file with zero bytes, so the parser meets a zero first when the file is
        // small enough to be read.
        std::filesystem::resize_file(events, row.size);
        // The reason is the same for all four commands; each puts its own words around it.
        const std::string why = "the file is " + std::to_string(row.size) +
                                " bytes long, at or over the plug-in's size limit of " +
                                std::to_string(kLimit) + " bytes";
        const std::string warning = "warning: cannot read '" + events + "': " + why +
                                    ": WHAT_EVENT answers only state 0 for this model";

        const auto run = runTool({"run", model, "SourceId=S", "EventId=1"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto cases = folder.write("cases.csv", "SourceId,EventId\nS,1\n");
        const auto batch = runTool({"batch", model, cases});
        ASSERT_EQ(batch.exitCode, 0) << batch.err;
        const auto explain = runTool({"explain", model, "SourceId=S", "EventId=1", "--json"});
        ASSERT_EQ(explain.exitCode, 0) << explain.err;
        const JsonValue explained = JsonValue::parse(explain.out);
        // The exit code is 1 for each of the three sizes, so it does not tell them apart; the
        // status and the findings checked below do.
        const auto check = runTool({"check", model, "--json"});
        EXPECT_EQ(check.exitCode, 1) << "a refused file and a file of zero bytes are errors alike";
        const JsonValue checked = JsonValue::parse(check.out);
        EXPECT_EQ(checked["files"][1]["file"].asString(), events);

        // Each reason becomes one string of kind and message, so a single search compares both.
        std::vector<std::string> reasons;
        for (const JsonValue& reason : explained["questions"][1]["reasons"].asArray())
            reasons.push_back(reason["kind"].asString() + ": " + reason["message"].asString());
        std::vector<std::string> findings;
        for (const JsonValue& finding : checked["findings"].asArray()) {
            // This model has no product or EEC file, so findings about other files may be there
            // and are left out.
            if (finding["file"].asString() == events)
                findings.push_back(finding["kind"].asString() + ": " +
                                   finding["message"].asString());
        }
        // Has no path in it, as check gives that in the finding's file field; explain's reason
        // carries the path inside its message.
        const std::string checkSays = "file-unreadable: " + why +
                                      ": the plug-in reads no entries, WHAT_EVENT answers only "
                                      "state 0 (no event) for this model";
        if (row.refused) {
            EXPECT_EQ(run.err, "tshost: " + warning + "\n");
            EXPECT_EQ(batch.err, "tshost: " + warning + "\ntshost: 1 row read from " + cases +
                                     ", 1 written to standard output, 1 warning\n");
            ASSERT_EQ(explained["warnings"].asArray().size(), 1u) << explain.out;
            EXPECT_EQ("warning: " + explained["warnings"][0].asString(), warning);
            EXPECT_NE(std::find(reasons.begin(), reasons.end(),
                                "file-unreadable: " + events + ": " + why +
                                    ": the plug-in reads no entries, WHAT_EVENT answers only "
                                    "state 0 (no event) for this model"),
                      reasons.end())
                << explain.out;
            EXPECT_EQ(checked["files"][1]["status"].asString(), "unreadable");
            // Exactly one finding: the refused file is not reported as a parse error as well.
            EXPECT_EQ(findings, std::vector<std::string>{checkSays});
        } else {
            // Read, and refused by the parser at its first byte, a zero.
            for (const std::string* err : {&run.err, &batch.err})
                EXPECT_EQ(err->find("warning"), std::string::npos) << *err;
            EXPECT_NE(run.err.find(events + ": XML Parse error: line=1,column=1,"),
                      std::string::npos)
                << run.err;
            EXPECT_EQ(explained["warnings"].asArray().size(), 0u) << explain.out;
            EXPECT_EQ(checked["files"][1]["status"].asString(), "read");
            ASSERT_FALSE(findings.empty());
            // rfind from position 0 can match just at the start, so this tests the prefix and
            // leaves the rest of the message open.
            EXPECT_EQ(findings.front().rfind("parse-error: ", 0), 0u) << findings.front();
            // A file one byte short must not be blamed on its size by either command.
            for (const std::vector<std::string>* said : {&reasons, &findings}) {
                for (const std::string& text : *said)
                    EXPECT_EQ(text.find("size limit"), std::string::npos) << text;
            }
        }
    }
}

// The plug-in opens the names it forms exactly: a model named in another case than its mapping
// files, or one beside another model's files, answers 0 everywhere. Every command says why, and
// check --werror fails on it.
TEST(ToolWarnings, AModelWhoseMappingFilesAreNotThereButLookAlikesAreIsNamedByEveryCommand) {
    struct Row {
        const char* model;
        const char* says;
    };
    // Printer.net leads to Printer_products.xml where the folder has printer_products.xml, so just
    // the case differs. other.net leads to names that match the printer files in no spelling.
    const Row rows[] = {
        {"Printer.net", "differ from their names only in case"},
        {"other.net", "which belong to another model name"},
    };
    TestSupport::TempDir folder;
    // The mapping files are copied without printer.net, which is added at the end, when their own
    // model is to be tested.
    for (const char* kind : {"_products.xml", "_events.xml", "_eecs.xml"})
        folder.write(std::string("printer") + kind,
                     ToolTest::readFile(ToolTest::exampleDirectory() + "/printer" + kind));
    ToolTest::ToolOptions options;
    options.workDirectory = folder.path();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.model);
        folder.write(row.model, "");
        // This is just the start of the warning, which the checks below look for; `says` holds the
        // part that differs by row.
        const std::string warning =
            std::string("none of the mapping files of '") + row.model + "' exists";
        const auto run = runTool({"run", row.model, "ProductClass=MF-500"}, options);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find("tshost: warning: " + warning), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(row.says), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("'printer_products.xml'"), std::string::npos) << run.err;
        // No file means no entries: 1 state and the answer 0, although MF-500 was asked for.
        EXPECT_NE(run.out.find("WHAT_PRODUCT  ProductEvidenceCollector       1      0"),
                  std::string::npos)
            << "the plug-in's own answer beside the warning: " << run.out;

        for (const char* command : {"run", "explain"}) {
            const auto json =
                runTool({command, row.model, "ProductClass=MF-500", "--json"}, options);
            const JsonValue document = JsonValue::parse(json.out);
            // One warning stands for all three missing files, in the JSON of run and explain
            // alike.
            ASSERT_EQ(document["warnings"].asArray().size(), 1u) << command << json.out;
            EXPECT_EQ(document["warnings"][0].asString().rfind(warning, 0), 0u) << command;
            EXPECT_EQ(document["modelUsed"].asString(), row.model) << command;
        }

        const auto check = runTool({"check", row.model}, options);
        EXPECT_EQ(check.exitCode, 0) << check.out;
        // check writes the warning to standard output, with the model's name in front in place of
        // 'tshost: ', and still succeeds.
        EXPECT_EQ(check.out.rfind(std::string(row.model) + ": warning: " + warning, 0), 0u)
            << check.out;
        // The same model and warning, but --werror turns the exit code from 0 to 1.
        EXPECT_EQ(runTool({"check", row.model, "--werror"}, options).exitCode, 1);
        const auto checkJson = runTool({"check", row.model, "--json"}, options);
        EXPECT_EQ(JsonValue::parse(checkJson.out)["warnings"].asNumber(), 1)
            << "counted in the totals: " << checkJson.out;
        // Takes the row's model away, so the next row starts from the printer files alone.
        std::remove(folder.file(row.model).c_str());
    }

    // The model's own files are there: nothing to say, whatever else the folder holds.
    folder.write("printer.net", "");
    const auto plain = runTool({"run", "printer.net"}, options);
    EXPECT_EQ(plain.err, "");
}

// A state outside 0 to the count minus 1 is one the host's question does not have; whenever the
// plug-in answers one, run, explain and batch say so, beside the state itself.
TEST(ToolWarnings, AStateTheQuestionDoesNotHaveIsWarnedAboutWheneverThePluginAnswersIt) {
    TestSupport::TempDir folder;
    const std::string model = folder.write("m.net", "");
    // Three entries and the state 0 make 4 states, 0 to 3. 42 lies above them, -1 below, and 2 is
    // inside.
    folder.write("m_products.xml", "<product_evidence>\n"
                                   "  <answer product_class=\"HIGH\" state=\"42\"/>\n"
                                   "  <answer product_class=\"LOW\" state=\"-1\"/>\n"
                                   "  <answer product_class=\"FINE\" state=\"2\"/>\n"
                                   "</product_evidence>\n");
    struct Row {
        const char* productClass;
        const char* warning; // empty: none
    };
    // 'low' is asked in small letters and still meets the LOW entry. FINE has a state within the
    // range and NONE has no entry, so neither may warn.
    const Row rows[] = {
        {"HIGH", "WHAT_PRODUCT: the plug-in answers state 42, which the question does not have "
                 "(its 4 states are 0 to 3)"},
        {"low", "WHAT_PRODUCT: the plug-in answers state -1, which the question does not have "
                "(its 4 states are 0 to 3)"},
        {"FINE", ""},
        {"NONE", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.productClass);
        const std::string parameter = std::string("ProductClass=") + row.productClass;
        const auto text = runTool({"run", model, parameter});
        ASSERT_EQ(text.exitCode, 0) << text.err;
        // *row.warning is the first character; for an empty text that is the terminating null, and
        // so false.
        EXPECT_EQ(text.err, *row.warning ? "tshost: warning: " + std::string(row.warning) + "\n"
                                         : std::string());
        for (const char* command : {"run", "explain"}) {
            const auto json = runTool({command, model, parameter, "--json"});
            const JsonValue document = JsonValue::parse(json.out);
            const auto& warnings = document["warnings"].asArray();
            ASSERT_EQ(warnings.size(), *row.warning ? 1u : 0u) << command << json.out;
            if (*row.warning) {
                EXPECT_EQ(warnings[0].asString(), row.warning) << command;
            }
        }
    }
    const std::string cases = folder.write("cases.csv", "ProductClass\nFINE\nHIGH\nLOW\n");
    const auto batch = runTool({"batch", model, cases});
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    // These warnings depend on the row, so batch puts the cases file and line in front, not
    // 'tshost: ', and gives one for each row concerned; the summary counts 2.
    EXPECT_EQ(batch.err, cases + ":3: warning: " + rows[0].warning + "\n" + cases +
                             ":4: warning: " + rows[1].warning + "\ntshost: 3 rows read from " +
                             cases + ", 3 written to standard output, 2 warnings\n");
    // The states are written as the plug-in gave them, 42 and -1 included: a warning does not
    // change the answer.
    EXPECT_EQ(batch.out, "ProductClass,WHAT_PRODUCT,WHAT_EVENT,WHAT_EEC\nFINE,2,0,0\nHIGH,42,0,"
                         "0\nLOW,-1,0,0\n");
}

} // namespace
