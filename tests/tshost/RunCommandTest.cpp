// `tshost run`, text and JSON, on the bundled example and on broken mapping files.

#include "JsonValue.h"
#include "TestSupport.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

using ToolTest::JsonValue;
using ToolTest::runTool;

// Shared by the text and JSON tests. The text form is the whole line; the JSON test drops the 9
// characters of "warning: " and adds the newline to the logged message before comparing, so a
// change to the prefix or the line end must be carried over there.
const std::string kAnswerZeroEvent =
    "warning: Answer 0 is associated with a sourceid/eventid pair, but 0 is reserved for no "
    "event!\n";

std::string exampleModel() {
    return ToolTest::exampleDirectory() + "/printer.net";
}

// The table for the example's three questions with the given states; the state counts are those
// of the example's mapping files.
std::string exampleTable(int product, int event, int eec) {
    // The header and the three rows take 54 characters each, 216 in all; even the widest int in
    // each state column leaves room in the buffer.
    char text[512];
    // The state counts 7, 8 and 7 are written into the format, so a new entry in the example's
    // mapping files may need a change here and in the expected table of the JSON test. The state
    // is right-aligned to five places, under the last letter of its heading.
    std::snprintf(text, sizeof text,
                  "question      collector                 states  state\n"
                  "WHAT_PRODUCT  ProductEvidenceCollector       7  %5d\n"
                  "WHAT_EVENT    EventEvidenceCollector         8  %5d\n"
                  "WHAT_EEC      EecEvidenceCollector           7  %5d\n",
                  product, event, eec);
    return text;
}

// One run of the tool on the example model: the parameters as typed, the state expected for each
// of the three questions, and the warnings expected on standard error. The text test and the JSON
// test both go through the same cases.
struct ExampleCase {
    const char* name;
    std::vector<std::string> parameters;
    int product;
    int event;
    int eec;
    // Expects kAnswerZeroEvent, which arrives on standard error in text mode and as an entry of
    // the "log" array in JSON mode.
    bool answerZeroWarning;
    // The default lets a case without such a warning leave the field out. The text test puts this
    // text before kAnswerZeroEvent, though no present case expects both.
    const char* warning = ""; ///< the tool's own warning about the case
};

// The numbers are the product, event and code states in that order; 0 means that nothing matched.
// In the first case MF-500 gives 4, ENGINE with 1001 gives 1, and the code J02, found between
// other fields of EventData, gives 2. An EventId without a SourceId gives event state 0, which is
// why the comma and '=' cases expect 0 there.
const ExampleCase kExampleCases[] = {
    {"all three known",
     {"ProductClass=MF-500", "SourceId=ENGINE", "EventId=1001", "EventData=tray=2,EC=J02,page=14"},
     4,
     1,
     2,
     false},
    {"the case twin loses to the upper-case entry", {"ProductClass=mf-500"}, 4, 0, 0, false},
    {"product class matched ignoring case", {"ProductClass=lx-300c"}, 3, 0, 0, false},
    {"source id matched with its case", {"SourceId=engine", "EventId=1002"}, 0, 0, 0, false},
    {"answer-0 event warns", {"SourceId=SPOOLER", "EventId=99"}, 0, 0, 0, true},
    {"code needs a comma after it",
     {"EventId=1001", "EventData=tray=1,EC=J01"},
     0,
     0,
     0,
     false,
     "tshost: warning: EventData holds \"EC=J01\" with no comma after the code: the code is then "
     "empty (write \"EC=J01,\")\n"},
    {"only the first '=' splits", {"EventId=1003", "EventData=EC=F11,"}, 0, 0, 6, false},
    {"only EventData is read for a code, so no comma is missed elsewhere",
     {"ProductClass=EC=X1"},
     0,
     0,
     0,
     false},
    {"a later value replaces an earlier one, also an empty one",
     {"ProductClass=LX-200", "ProductClass="},
     0,
     0,
     0,
     false},
    {"unknown values give state 0",
     {"ProductClass=LX-900", "SourceId=ENGINE", "EventId=4711", "EventData=EC=J01,"},
     0,
     0,
     0,
     false},
};

// Puts the parameters directly after the model and --json last, so these tests also need the tool
// to accept an option after the positional arguments.
std::vector<std::string> runArguments(const std::vector<std::string>& parameters,
                                      const std::string& model, bool json) {
    std::vector<std::string> arguments{"run", model};
    arguments.insert(arguments.end(), parameters.begin(), parameters.end());
    if (json)
        arguments.push_back("--json");
    return arguments;
}

TEST(RunCommand, PrintsTheTableForEachExampleCase) {
    for (const ExampleCase& example : kExampleCases) {
        // Names the case in any failure message, since all the cases share the same assertion
        // lines.
        SCOPED_TRACE(example.name);
        const auto result = runTool(runArguments(example.parameters, exampleModel(), false));
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.out, exampleTable(example.product, example.event, example.eec));
        // Compares the whole of standard error, so an unexpected extra message fails the case as
        // surely as a lost one.
        EXPECT_EQ(result.err,
                  example.warning + (example.answerZeroWarning ? kAnswerZeroEvent : ""));
    }
}

TEST(RunCommand, JsonHoldsQuestionsParametersAndLogForEachExampleCase) {
    for (const ExampleCase& example : kExampleCases) {
        SCOPED_TRACE(example.name);
        const auto result = runTool(runArguments(example.parameters, exampleModel(), true));
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, "") << "the log goes into the document, not to standard error";
        const JsonValue document = JsonValue::parse(result.out);
        // The model is reported exactly as it was given on the command line.
        EXPECT_EQ(document["model"].asString(), exampleModel());

        const auto& questions = document["questions"].asArray();
        // An ASSERT, because the loop below indexes three elements. A failure here leaves the
        // whole test, so the remaining cases are not run.
        ASSERT_EQ(questions.size(), 3u);
        // The order of the rows is part of the check: the questions must come in the same order as
        // in the text table.
        const struct {
            const char* id;
            const char* collector;
            int states;
            int state;
        } expected[] = {{"WHAT_PRODUCT", "ProductEvidenceCollector", 7, example.product},
                        {"WHAT_EVENT", "EventEvidenceCollector", 8, example.event},
                        {"WHAT_EEC", "EecEvidenceCollector", 7, example.eec}};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(questions[i]["id"].asString(), expected[i].id);
            EXPECT_EQ(questions[i]["collector"].asString(), expected[i].collector);
            EXPECT_EQ(questions[i]["states"].asNumber(), expected[i].states);
            EXPECT_EQ(questions[i]["state"].asNumber(), expected[i].state);
        }

        const auto& parameters = document["parameters"].asArray();
        // Every parameter given is listed, also one replaced later: the case with
        // ProductClass=LX-200 and then ProductClass= expects two entries, both marked as taken.
        ASSERT_EQ(parameters.size(), example.parameters.size());
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            const std::string& given = example.parameters[i];
            // Splits at the first '=', as the tool must: "EventData=tray=2,EC=J02,page=14" becomes
            // the name "EventData" and the value "tray=2,EC=J02,page=14". Each case parameter
            // needs an '='; without one, both substr calls would return the whole text.
            const std::size_t equals = given.find('=');
            EXPECT_EQ(parameters[i]["name"].asString(), given.substr(0, equals));
            EXPECT_EQ(parameters[i]["value"].asString(), given.substr(equals + 1));
            EXPECT_TRUE(parameters[i]["taken"].asBool());
        }

        const auto& log = document["log"].asArray();
        if (example.answerZeroWarning) {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0]["level"].asNumber(), 2);
            EXPECT_EQ(log[0]["message"].asString() + "\n", kAnswerZeroEvent.substr(9));
        } else {
            // This also covers the case with the missing comma: the tool's own warning, seen on
            // standard error in text mode, is expected neither there nor in the log when --json is
            // given.
            EXPECT_TRUE(log.empty());
        }
        EXPECT_TRUE(document["pluginOutput"].asArray().empty());
    }
}

TEST(RunCommand, JsonKeepsAnyTextOfAParameterExactly) {
    const std::string value =
        "quote \" backslash \\ tab \t line\nfeed \x01 J\xC3\xBCrgen \xE2\x9C\x93 "
        "\xF0\x9D\x84\x9E";
    const auto result =
        runTool({"run", exampleModel(), "ProductClass=" + value, "Unknown=", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const JsonValue document = JsonValue::parse(result.out);
    const auto& parameters = document["parameters"].asArray();
    ASSERT_EQ(parameters.size(), 2u);
    EXPECT_EQ(parameters[0]["value"].asString(), value);
    EXPECT_EQ(parameters[1]["name"].asString(), "Unknown");
    EXPECT_EQ(parameters[1]["value"].asString(), "");
    // A parameter that no collector takes is still listed, with its empty value, and does not make
    // the run fail.
    EXPECT_FALSE(parameters[1]["taken"].asBool());
}

TEST(RunCommand, DoubleDashEndsTheOptions) {
    TestSupport::TempDir folder;
    // The model file can be empty; the answers come from the mapping file beside it, named after
    // the model with "_products.xml" in place of ".net".
    folder.write("-m.net", "");
    folder.write("-m_products.xml",
                 "<product_evidence><answer product_class=\"A\" state=\"1\"/></product_evidence>");
    ToolTest::ToolOptions options;
    // Running inside the folder lets the model be given by its bare name. With a folder in front,
    // the argument would not begin with a dash and would not test anything.
    options.workDirectory = folder.path();

    // Without "--" the same name is taken for an option, which ends the run with exit code 2.
    const auto option = runTool({"run", "--plugin", PLUGIN_PATH, "-m.net"}, options);
    EXPECT_EQ(option.exitCode, 2);
    EXPECT_EQ(option.err, "tshost: run: unknown option '-m.net' (see 'tshost run --help')\n");

    // After "--" the model and the parameter are still told apart by position, so ProductClass=A
    // reaches the collector. The single entry with state 1 gives two states, 0 and 1.
    const auto model = runTool(
        {"run", "--json", "--plugin", PLUGIN_PATH, "--", "-m.net", "ProductClass=A"}, options);
    ASSERT_EQ(model.exitCode, 0) << model.err;
    const JsonValue document = JsonValue::parse(model.out);
    EXPECT_EQ(document["model"].asString(), "-m.net");
    EXPECT_EQ(document["questions"][0]["states"].asNumber(), 2);
    EXPECT_EQ(document["questions"][0]["state"].asNumber(), 1);
}

TEST(RunCommand, WarnsInTextModeAboutAParameterNoCollectorTakes) {
    // Parameter names are matched with their case, unlike product class values: LX-200 under the
    // proper name gives state 1, but here the table stays at 0. The run still succeeds.
    const auto result = runTool({"run", exampleModel(), "productclass=LX-200"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, exampleTable(0, 0, 0));
    EXPECT_EQ(result.err, "tshost: warning: no collector takes the parameter 'productclass': did "
                          "you mean ProductClass?\n");
}

// A model whose product file breaks after two entries and whose event file has a mismatched
// non-ASCII tag; there is no extended-error-code file at all.
class BrokenMapping : public ::testing::Test {
protected:
    void SetUp() override {
        model = folder.write("m.net", "");
        folder.write("m_products.xml", "<product_evidence>\n"
                                       "  <answer product_class=\"A\" state=\"1\"/>\n"
                                       "  <answer product_class=\"B\" state=\"2\"/>\n"
                                       "  <answer product_class=\"C\" state=3/>\n");
        folder.write("m_events.xml", "<event_evidence>\n"
                                     "  <answer source_id=\"S\" event_id=\"7\" state=\"1\"/>\n"
                                     "  <b\xC3\xA9>\n"
                                     "</event_evidence>\n");
    }

    // Asks for entries read before the breaks: "b" finds B ignoring case and gives state 2, and S
    // with 7 gives state 1.
    std::vector<std::string> caseArguments(bool json) const {
        std::vector<std::string> arguments{"run", model, "ProductClass=b", "SourceId=S",
                                           "EventId=7"};
        if (json)
            arguments.push_back("--json");
        return arguments;
    }

    // GoogleTest builds a new fixture object for each test, so each one works on its own folder
    // and files.
    TestSupport::TempDir folder;
    std::string model;
};

// Each parse line is named by its mapping file, on standard error; the table stands alone.
TEST_F(BrokenMapping, TextNamesEachParseLinesFileApartFromTheWholeTable) {
    const auto result = runTool(caseArguments(false));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.err,
              folder.file("m_products.xml") +
                  ": XML Parse error: line=4,column=35, error = attribute value expected\n" +
                  folder.file("m_events.xml") +
                  ": XML Parse error: line=4,column=3, error = expected end of tag 'b\xC3\xA9'\n");
    // The counts are the highest state read plus one: 3 for the products, 2 for the events, and 1
    // for the codes, whose missing file leaves just state 0 and adds no error line.
    EXPECT_EQ(result.out, "question      collector                 states  state\n"
                          "WHAT_PRODUCT  ProductEvidenceCollector       3      2\n"
                          "WHAT_EVENT    EventEvidenceCollector         2      1\n"
                          "WHAT_EEC      EecEvidenceCollector           1      0\n");
}

TEST_F(BrokenMapping, JsonIsTheWholeOutputAndHoldsTheParseLinesInUtf8) {
    // Under the C locale the tool still switches its character type to UTF-8.
    for (const char* locale : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        ToolTest::ToolOptions options;
        // LC_ALL overrides the other locale variables, so the result does not depend on the
        // environment the tests are started from.
        options.environment = {{"LC_ALL", locale}};
        const auto result = runTool(caseArguments(true), options);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, "");
        const JsonValue document = JsonValue::parse(result.out);
        const auto& output = document["pluginOutput"].asArray();
        ASSERT_EQ(output.size(), 2u);
        // The text begins with a space because the plug-in's line does not name a file; text mode
        // puts the file name and a colon in front of it.
        EXPECT_EQ(output[0].asString(),
                  " XML Parse error: line=4,column=35, error = attribute value expected");
        EXPECT_EQ(output[1].asString(),
                  " XML Parse error: line=4,column=3, error = expected end of tag 'b\xC3\xA9'");
        // Holds the same lines as "pluginOutput", in the same order, each paired with the mapping
        // file it belongs to.
        const auto& files = document["fileOutput"].asArray();
        ASSERT_EQ(files.size(), 2u);
        EXPECT_EQ(files[0]["file"].asString(), folder.file("m_products.xml"));
        EXPECT_EQ(files[0]["text"].asString(), output[0].asString());
        EXPECT_EQ(files[1]["file"].asString(), folder.file("m_events.xml"));
        EXPECT_EQ(files[1]["text"].asString(), output[1].asString());
        const auto& questions = document["questions"].asArray();
        ASSERT_EQ(questions.size(), 3u);
        EXPECT_EQ(questions[0]["states"].asNumber(), 3);
        EXPECT_EQ(questions[0]["state"].asNumber(), 2);
        EXPECT_EQ(questions[1]["state"].asNumber(), 1);
        EXPECT_EQ(questions[2]["states"].asNumber(), 1);
    }
}

TEST(RunCommand, FindsItsPluginBesideItselfWhateverTheCurrentFolder) {
    // A decoy with the plug-in's name in the current folder must not be what gets loaded.
    TestSupport::TempDir folder;
    // Loading this file would fail, so a search that began in the current folder would show as a
    // failed run. No --plugin is given, as that would bypass the search.
    folder.write(std::filesystem::path(PLUGIN_PATH).filename().string(), "not a library");
    ToolTest::ToolOptions options;
    options.workDirectory = folder.path();
    const auto result = runTool({"run", exampleModel(), "ProductClass=LX-200", "--json"}, options);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const JsonValue document = JsonValue::parse(result.out);
#if defined(_WIN32)
    // Shown as Windows writes it, with drive and backslashes.
    EXPECT_TRUE(std::filesystem::equivalent(document["plugin"].asString(), PLUGIN_PATH))
        << document["plugin"].asString();
#else
    EXPECT_EQ(document["plugin"].asString(), PLUGIN_PATH);
#endif
    EXPECT_EQ(document["questions"][0]["state"].asNumber(), 1);
}

// A question's states are 0 to its count minus 1: the count itself is the first state it does
// not have. The test plug-in answers the State and States it is given; run and batch warn alike.
TEST(RunCommand, WarnsOfEveryStateOutsideZeroToTheCountMinusOne) {
    // Each row is a separate run of the tool; the rows with 2 states are also gathered into one
    // cases file for batch, which runs after the loop.
    const struct {
        int states;
        int state;
        const char* range; ///< in the warning; null: no warning
    } rows[] = {
        {2, 0, nullptr},
        {2, 1, nullptr},
        {2, 2, "its 2 states are 0 to 1"},
        {2, 3, "its 2 states are 0 to 1"},
        {2, -1, "its 2 states are 0 to 1"},
        {1, 0, nullptr},
        {1, 1, "its 1 state is 0"},
        {7, 6, nullptr},
        {7, 7, "its 7 states are 0 to 6"},
    };
    TestSupport::TempDir folder;
    const std::string cases = folder.file("cases.csv");
    std::string casesText = "State\n";
    // The plug-in answers with the state it is given, so both columns hold the same number. A
    // state outside the range is still written, with a warning beside it.
    std::string output = "State,WHAT_PRODUCT\n";
    std::string expectedErr;
    int rowCount = 0;
    int warnings = 0;
    for (const auto& row : rows) {
        const std::string state = std::to_string(row.state);
        const std::string states = std::to_string(row.states);
        SCOPED_TRACE("state " + state + " of " + states);
        // The part that run and batch share. Run puts "tshost: " in front, batch the cases file
        // and line number.
        const std::string warning =
            row.range == nullptr ? std::string()
                                 : "warning: WHAT_PRODUCT: the plug-in answers state " + state +
                                       ", which the question does not have (" + row.range + ")\n";
        const auto run = runTool({"run", exampleModel(), "State=" + state, "States=" + states,
                                  "--plugin", FIXED_ANSWER_PLUGIN_PATH});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, warning.empty() ? "" : "tshost: " + warning);

        // batch asks for the count once, before the first row: its rows can set the state only.
        if (row.states != 2)
            continue;
        casesText += state + "\n";
        output += state + "," + state + "\n";
        ++rowCount;
        if (!warning.empty()) {
            expectedErr += cases + ":" + std::to_string(rowCount + 1) + ": " + warning;
            ++warnings;
        }
    }
    folder.write("cases.csv", casesText);
    const auto batch =
        runTool({"batch", exampleModel(), cases, "--plugin", FIXED_ANSWER_PLUGIN_PATH});
    ASSERT_EQ(batch.exitCode, 0) << batch.err;
    EXPECT_EQ(batch.out, output);
    // The summary follows the warnings. With the present table it counts 5 rows and 3 warnings,
    // for the states 2, 3 and -1; warnings leave the exit code at 0.
    EXPECT_EQ(batch.err, expectedErr + "tshost: " + std::to_string(rowCount) + " rows read from " +
                             cases + ", " + std::to_string(rowCount) +
                             " written to standard output, " + std::to_string(warnings) +
                             " warnings\n");
}

TEST(RunCommand, WalksAPluginWhoseCollectorsFormACycleOnce) {
    // The plug-in aborts when asked for a child outside its count.
    const auto result = runTool({"run", exampleModel(), "--plugin", CYCLIC_PLUGIN_PATH, "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const JsonValue document = JsonValue::parse(result.out);
    const auto& questions = document["questions"].asArray();
    // Two questions mean that the walk went through both collectors and stopped on coming back to
    // one it had already seen.
    ASSERT_EQ(questions.size(), 2u) << result.out;
    EXPECT_EQ(questions[0]["id"].asString(), "FIRST");
    EXPECT_EQ(questions[1]["id"].asString(), "SECOND");
}

#if !defined(_WIN32) // copies the tool by its POSIX name; beyond MAX_PATH Windows needs a long-path
                     // manifest
TEST(RunCommand, FindsItsPluginWhenInstalledUnderALongPath) {
    // The tool reads its own path into a buffer that starts small and grows.
    TestSupport::TempDir folder;
    std::string deep = folder.path();
    // Each step adds 29 characters, so the path grows long while every single folder name stays
    // short enough for the file system.
    while (deep.size() < 600)
        deep += "/a-folder-name-of-some-length";
    std::filesystem::create_directories(deep);
    std::filesystem::copy_file(ToolTest::toolPath(), deep + "/tshost");
    // Replaces the copy's permissions with read, write and execute for the owner, so that it can
    // be started.
    std::filesystem::permissions(deep + "/tshost", std::filesystem::perms::owner_all);
    // The plug-in has to lie beside the copied tool under this name, as the run below passes no
    // --plugin.
    std::filesystem::copy_file(PLUGIN_PATH, deep + "/ProductEventEvidenceCollector.so");
    ToolTest::ToolOptions options;
    options.program = deep + "/tshost";
    options.timeLimit = 20;
    const auto result = runTool({"run", exampleModel(), "ProductClass=LX-200", "--json"}, options);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const JsonValue document = JsonValue::parse(result.out);
    // The tool reports its folder with symbolic links resolved, so the expected path is made
    // canonical too; the temporary folder may itself be reached through a link.
    EXPECT_EQ(document["plugin"].asString(),
              std::filesystem::canonical(deep).string() + "/ProductEventEvidenceCollector.so");
    EXPECT_EQ(document["questions"][0]["state"].asNumber(), 1);
}
#endif

} // namespace
