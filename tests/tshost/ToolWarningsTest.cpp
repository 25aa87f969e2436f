// run and batch say so when a case means something other than it seems to, and name real causes.

#include "JsonValue.h"
#include "TestSupport.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using ToolTest::JsonValue;
using ToolTest::runTool;

std::string exampleModel() {
    return ToolTest::exampleDirectory() + "/printer.net";
}

// A model whose one product entry answers 7, to tell which model's files were read.
class OtherModel : public ::testing::Test {
protected:
    void SetUp() override {
        other = folder.write("other.net", "");
        folder.write("other_products.xml", "<product_evidence>\n"
                                           "  <answer product_class=\"LX-200\" state=\"7\"/>\n"
                                           "</product_evidence>\n");
    }
    TestSupport::TempDir folder;
    std::string other;
};

TEST_F(OtherModel, RunWarnsThatModelNetFileReplacesTheModelAndJsonNamesTheOneUsed) {
    const std::string warning = "tshost: warning: the parameter 'ModelNetFile' replaces the "
                                "model: the plug-in reads the mapping files of '" +
                                other + "'\n";
    const auto text =
        runTool({"run", exampleModel(), "ModelNetFile=" + other, "ProductClass=LX-200"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(text.err, warning);
    EXPECT_NE(text.out.find("WHAT_PRODUCT  ProductEvidenceCollector       2      7\n"),
              std::string::npos)
        << text.out;

    const auto json =
        runTool({"run", exampleModel(), "ModelNetFile=" + other, "ProductClass=LX-200", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const JsonValue document = JsonValue::parse(json.out);
    EXPECT_EQ(document["model"].asString(), exampleModel());
    EXPECT_EQ(document["modelUsed"].asString(), other);
    EXPECT_EQ(document["questions"][0]["state"].asNumber(), 7);

    const auto plain = runTool({"run", exampleModel(), "ProductClass=LX-200", "--json"});
    EXPECT_EQ(JsonValue::parse(plain.out)["modelUsed"].asString(), exampleModel());
}

TEST(ToolWarnings, JsonLogGivesTheLevelsMeaningBesideItsNumber) {
    const auto result =
        runTool({"run", exampleModel(), "SourceId=SPOOLER", "EventId=99", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const JsonValue document = JsonValue::parse(result.out);
    const auto& log = document["log"].asArray();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0]["level"].asNumber(), 2);
    EXPECT_EQ(log[0]["levelName"].asString(), "warning");
}

TEST_F(OtherModel, BatchWarnsAboutARepeatedParameterAndAModelColumnThatComesTooLate) {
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
    EXPECT_EQ(result.out, "ProductClass,EventId,ProductClass,ModelNetFile,WHAT_PRODUCT,WHAT_EVENT,"
                          "WHAT_EEC\nMF-500,1,LX-200," +
                              other + ",1,0,0\n")
        << "the later ProductClass, in the model of the command line";
}

TEST(ToolWarnings, BatchWritesStandardOutputForADashAndNamesACasesFolderAsTheCasesFile) {
    TestSupport::TempDir folder;
    folder.write("cases.csv", "ProductClass\nLX-300C\n");
    ToolTest::ToolOptions options;
    options.workDirectory = folder.path();
    const auto dash = runTool({"batch", exampleModel(), "cases.csv", "-o", "-"}, options);
    ASSERT_EQ(dash.exitCode, 0) << dash.err;
    EXPECT_EQ(dash.out, "ProductClass,WHAT_PRODUCT,WHAT_EVENT,WHAT_EEC\nLX-300C,3,0,0\n");
    EXPECT_EQ(ToolTest::listFolder(folder.path()), std::vector<std::string>{"cases.csv"})
        << "no file named '-'";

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
    ASSERT_EQ(::mkdir(folder.file("m_events.xml").c_str(), 0700), 0);
    const std::string warning = "warning: cannot read '" + folder.file("m_events.xml") +
                                "': Is a directory: WHAT_EVENT answers only state 0 for this model";
    const auto text = runTool({"run", model, "SourceId=S", "EventId=1"});
    EXPECT_EQ(text.exitCode, 0);
    EXPECT_EQ(text.err, "tshost: " + warning + "\n");

    const auto json = runTool({"run", model, "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const JsonValue document = JsonValue::parse(json.out);
    ASSERT_EQ(document["warnings"].asArray().size(), 1u);
    EXPECT_EQ("warning: " + document["warnings"][0].asString(), warning);
    EXPECT_EQ(document["questions"][1]["state"].asNumber(), 0);

    const std::string cases = folder.write("cases.csv", "SourceId,EventId\nS,1\nS,2\n");
    const auto batch = runTool({"batch", model, cases});
    EXPECT_EQ(batch.exitCode, 0);
    EXPECT_EQ(batch.err, "tshost: " + warning + "\ntshost: 2 rows read from " + cases +
                             ", 2 written to standard output, 1 warning\n")
        << "once, not per row";
}

} // namespace
