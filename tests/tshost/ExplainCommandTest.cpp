// `tshost explain`: one case through the plug-in, each question's state with its reason, on a
// coffee-machine model in a folder whose name has spaces and non-ASCII letters.

#include "JsonValue.h"
#include "TestSupport.h"
#include "ToolProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using ToolTest::JsonValue;
using ToolTest::runTool;

// Product table order (UTF-16 code units) is " Crema 9 ", "Alpha", "Barista One", "Duo": the walk
// passes the answer-0 entry Alpha before it reaches the last two.
const char* const kProducts = "<product_evidence>\n"
                              "  <answer product_class=\"Barista One\" state=\"1\"/>\n"
                              "  <answer product_class=\"Alpha\" state=\"0\"/>\n"
                              "  <answer product_class=\" Crema 9 \" state=\"3\"/>\n"
                              "  <answer product_class=\"Duo\" state=\"4\"/>\n"
                              "</product_evidence>\n";
const char* const kEvents = "<event_evidence>\n"
                            "  <answer source_id=\"BREWER\" event_id=\"12\" state=\"1\"/>\n"
                            "  <answer source_id=\"BREWER\" event_id=\"40\" state=\"2\"/>\n"
                            "  <answer source_id=\"Grinder\" event_id=\"7\" state=\"3\"/>\n"
                            "</event_evidence>\n";
const char* const kEecs = "<eec_evidence>\n"
                          "  <answer event_id=\"12\" eec=\"W01\" state=\"1\"/>\n"
                          "  <answer event_id=\"40\" eec=\"W02\" state=\"2\"/>\n"
                          "</eec_evidence>\n";

// Gives each test its own folder with an empty model and three mapping files beside it. The files
// belong to the model by name: coffee.net goes with coffee_products.xml, coffee_events.xml and
// coffee_eecs.xml, so a test gets another set by writing files under another stem.
class Explain : public ::testing::Test {
protected:
    void SetUp() override {
        // The two escaped bytes are the UTF-8 form of u with diaeresis. Together with the space
        // they put the awkward path into each command line and message of these tests.
        folder = root.path() + "/Kaffee Maschine \xC3\xBC";
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without
        // its folder.
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        // Empty content is enough, as the answers come from the mapping files, but the file must
        // exist: a missing model ends the command with exit code 1.
        model = write("coffee.net", "");
        write("coffee_products.xml", kProducts);
        write("coffee_events.xml", kEvents);
        write("coffee_eecs.xml", kEecs);
    }

    // TempDir takes names relative to its root, so the root's path and the slash after it are cut
    // off folder: with a root of "/tmp/r", the text from position 7 on is left. This holds as long
    // as folder lies directly under root.
    std::string write(const std::string& name, const std::string& content) const {
        return root.write(folder.substr(root.path().size() + 1) + "/" + name, content);
    }

    // Works on its own copy of the arguments, so run and explain can be given exactly the same
    // parameters after their different beginnings.
    static std::vector<std::string> withParameters(std::vector<std::string> arguments,
                                                   const std::vector<std::string>& parameters) {
        arguments.insert(arguments.end(), parameters.begin(), parameters.end());
        return arguments;
    }

    TestSupport::TempDir root;
    std::string folder;
    std::string model;
};

// One question of one command line. The initialisers are positional, so a new field has to be
// added at the same place in each entry of the table below.
struct ExplainCase {
    const char* reason;
    std::vector<std::string> parameters;
    std::size_t question; ///< 0 WHAT_PRODUCT, 1 WHAT_EVENT, 2 WHAT_EEC
    int pluginState;      ///< what `tshost run` answers
    // Also chooses the checks: with a line there must be an answer and no reasons, with 0 there
    // must be no answer and reasonKind among the reasons.
    int answerLine;       ///< the entry that answered, 0 for none
    // Compared when answerLine is 0 and ignored otherwise.
    const char* reasonKind;
    int nearLine; ///< the first near key's line, 0 for none
    // Compared when nearLine is not 0 and ignored otherwise.
    const char* nearDiffers;
    std::vector<int> passedZeroLines;
    const char*
        readAs; ///< the fields of the key's last part's readAs, as `readAsFields` writes them
};

// The cases fix how each part of a key is compared. A product class matches whatever its case
// ("duo" finds Duo), but white space counts. A source id and a code must match in case as well. An
// event id is read as a number from its leading part, so " 12" and "12abc" both find 12. A code
// counts only with a comma behind it, so "EC=W01" at the end of EventData gives an empty code.
const ExplainCase kCases[] = {
    {"answered after the walk passed an answer-0 entry",
     {"ProductClass=duo"},
     0,
     4,
     5,
     "",
     0,
     "",
     {3},
     ""},
    {"answered by an answer-0 entry, which warns",
     {"ProductClass=alpha"},
     0,
     0,
     3,
     "",
     0,
     "",
     {3},
     ""},
    {"product class with surrounding white space in the file",
     {"ProductClass=Crema 9"},
     0,
     0,
     0,
     "no-such-key",
     4,
     "differs only in surrounding white space",
     {3},
     ""},
    {"event id with leading space read as a number",
     {"SourceId=BREWER", "EventId= 12"},
     1,
     1,
     2,
     "",
     0,
     "",
     {},
     "number 12"},
    {"event id with trailing letters read as a number",
     {"SourceId=BREWER", "EventId=12abc"},
     1,
     1,
     2,
     "",
     0,
     "",
     {},
     "number 12"},
    {"same source, other event id",
     {"SourceId=BREWER", "EventId=13"},
     1,
     0,
     0,
     "no-such-key",
     2,
     "same source id, event id 12",
     {},
     "number 13"},
    {"source id differs in case",
     {"SourceId=grinder", "EventId=7"},
     1,
     0,
     0,
     "no-such-key",
     4,
     "source id differs only in case",
     {},
     "number 7"},
    {"source id with a trailing space",
     {"SourceId=Grinder ", "EventId=7"},
     1,
     0,
     0,
     "no-such-key",
     4,
     "source id differs only in surrounding white space",
     {},
     "number 7"},
    {"code cut out of EventData",
     {"EventId=12", "EventData=tank=low,EC=W01,x"},
     2,
     1,
     2,
     "",
     0,
     "",
     {},
     "code \"W01\" marker comma"},
    {"no EC= marker in EventData",
     {"EventId=12", "EventData=tank=low"},
     2,
     0,
     0,
     "no-marker",
     0,
     "",
     {},
     "code \"\""},
    {"EC= with no comma after the code",
     {"EventId=12", "EventData=tank=low,EC=W01"},
     2,
     0,
     0,
     "no-comma",
     2,
     "the code that EventData gives with a comma after it",
     {},
     "code \"\" marker"},
    {"code differs in case",
     {"EventId=12", "EventData=EC=w01,"},
     2,
     0,
     0,
     "no-such-key",
     2,
     "code differs only in case",
     {},
     "code \"w01\" marker comma"},
    {"same code, other event id",
     {"EventId=40", "EventData=EC=W01,"},
     2,
     0,
     0,
     "no-such-key",
     2,
     "same code, event id 12",
     {},
     "code \"W01\" marker comma"},
};

// A key part's readAs in one line: "number 12", "code \"W01\" marker comma"; "" when it has none.
std::string readAsFields(const JsonValue& part) {
    // Parts that are taken as given, such as a product class, carry no readAs.
    if (!part.has("readAs"))
        return "";
    const JsonValue& readAs = part["readAs"];
    // A number marks an event id. Anything else is taken for a code, whose three fields must then
    // all be present. The cast comes first because std::to_string on a double would print
    // 12.000000.
    if (readAs.has("number"))
        return "number " + std::to_string(static_cast<long long>(readAs["number"].asNumber()));
    // marker says whether "EC=" was found and comma whether one followed the code, so "no marker",
    // "marker but no comma" and "both" give three different texts.
    return "code \"" + readAs["code"].asString() + "\"" +
           (readAs["marker"].asBool() ? " marker" : "") +
           (readAs["comma"].asBool() ? " comma" : "");
}

// One match is enough, since a question can have several reasons: a code without its comma gives
// that reason and also the one that no entry has the resulting key.
bool hasReason(const JsonValue& question, const std::string& kind) {
    for (const JsonValue& reason : question["reasons"].asArray()) {
        if (reason["kind"].asString() == kind)
            return true;
    }
    return false;
}

// What `tshost run --json` answers for the question: the plug-in's state, found without explain.
int pluginState(const std::vector<std::string>& arguments, std::size_t question) {
    const auto result = runTool(arguments);
    // No case expects -1, so a failed run shows up as a wrong state in the caller's comparison and
    // not as an exception from parsing.
    if (result.exitCode != 0)
        return -1;
    return static_cast<int>(
        JsonValue::parse(result.out)["questions"][question]["state"].asNumber());
}

// Runs each case twice, first with run and then with explain. The state from run is the
// independent yardstick: explain has to show the same state and, beside it, an account that fits.
TEST_F(Explain, GivesEachQuestionItsReasonBesideThePluginsState) {
    for (const ExplainCase& example : kCases) {
        SCOPED_TRACE(example.reason);
        EXPECT_EQ(pluginState(withParameters({"run", model, "--json"}, example.parameters),
                              example.question),
                  example.pluginState);
        const auto result =
            runTool(withParameters({"explain", model, "--json"}, example.parameters));
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const JsonValue document = JsonValue::parse(result.out);
        // An entry here would mean that explain's reading of the files and the plug-in's answer
        // disagree, or that a question could not be explained.
        EXPECT_TRUE(document["errors"].asArray().empty());
        const JsonValue& question = document["questions"][example.question];
        EXPECT_EQ(question["state"].asNumber(), example.pluginState);
        if (example.answerLine != 0) {
            ASSERT_TRUE(question.has("answer"));
            EXPECT_EQ(question["answer"]["line"].asNumber(), example.answerLine);
            // The state written in the entry and the state the plug-in gave have to be the same
            // number.
            EXPECT_EQ(question["answer"]["state"].asNumber(), example.pluginState);
            EXPECT_TRUE(question["reasons"].asArray().empty());
        } else {
            EXPECT_FALSE(question.has("answer"));
            EXPECT_TRUE(hasReason(question, example.reasonKind));
        }
        // The first near key is the one compared, so further ones may follow it without failing
        // the case. Where none is expected, the list must be empty.
        const auto& near = question["nearKeys"].asArray();
        if (example.nearLine != 0) {
            ASSERT_FALSE(near.empty());
            EXPECT_EQ(near[0]["line"].asNumber(), example.nearLine);
            EXPECT_EQ(near[0]["differs"].asString(), example.nearDiffers);
            // The near key's file is given with its full path, which must begin with the folder,
            // spaces and non-ASCII letters unchanged.
            EXPECT_EQ(near[0]["file"].asString().rfind(folder, 0), 0u);
        } else {
            EXPECT_TRUE(near.empty());
        }
        std::vector<int> passed;
        for (const JsonValue& entry : question["passedAnswerZero"].asArray())
            passed.push_back(static_cast<int>(entry["line"].asNumber()));
        // Vectors compare in order, so the entries must be listed as the walk met them and an
        // unexpected one fails as well.
        EXPECT_EQ(passed, example.passedZeroLines);
        const auto& key = question["key"].asArray();
        ASSERT_FALSE(key.empty());
        // The last part is the one whose reading the table describes: EventId for WHAT_EVENT and
        // EventData for WHAT_EEC. Earlier parts, such as the event id in front of EventData, are
        // not compared here.
        const JsonValue& last = key.back();
        EXPECT_EQ(readAsFields(last), example.readAs);
        // Every answer-0 entry the product walk passed is one warning in the host log (the
        // other two files have none).
        std::size_t warnings = 0;
        // Messages of level 2 are counted as warnings. The sum is held against question 0
        // whichever question the case is about, because the log belongs to the whole run.
        for (const JsonValue& message : document["log"].asArray())
            warnings += message["level"].asNumber() == 2 ? 1 : 0;
        EXPECT_EQ(warnings, document["questions"][0]["passedAnswerZero"].asArray().size());
    }
}

// Puts all three questions into one run and compares the complete text, so order, indentation and
// wording are fixed together. Duo is answered after Alpha was passed, " 12" is read as 12, and the
// EventData without a final comma leads to two reasons and a near key.
TEST_F(Explain, TextNamesTheKeyTheEntryAndTheEntriesPassed) {
    const auto result = runTool({"explain", model, "ProductClass=duo", "SourceId=BREWER",
                                 "EventId= 12", "EventData=tank=low,EC=W01"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string products = folder + "/coffee_products.xml";
    const std::string events = folder + "/coffee_events.xml";
    const std::string eecs = folder + "/coffee_eecs.xml";
    // The state counts are one more than the highest state in each file: 4, 3 and 2 give 5, 4 and
    // 3 states. The numbers after the file names are the entries' lines.
    EXPECT_EQ(
        result.out,
        "WHAT_PRODUCT  state 4 of 5 states (ProductEvidenceCollector)\n"
        "  key: ProductClass \"duo\" -> duo\n"
        "  passed: " +
            products +
            ":3: Alpha state 0 (answer 0: a warning in the host log)\n"
            "  answered by: " +
            products +
            ":5: Duo state 4\n"
            "WHAT_EVENT  state 1 of 4 states (EventEvidenceCollector)\n"
            "  key: SourceId \"BREWER\", EventId \" 12\" read as 12 -> (BREWER, 12)\n"
            "  answered by: " +
            events +
            ":2: (BREWER, 12) state 1\n"
            "WHAT_EEC  state 0 of 3 states (EecEvidenceCollector)\n"
            "  key: EventId \" 12\" read as 12, EventData \"tank=low,EC=W01\" read as code \"\" "
            "-> (12, \"\")\n"
            "  why: EventData holds \"EC=\" but no comma after the code, so the code is empty: "
            "the plug-in takes the code up to the next comma only (write \"EC=W01,\")\n"
            "  why: no entry has the key (12, \"\")\n"
            "  near: " +
            eecs +
            ":2: (12, W01) state 1 (the code that EventData gives with a "
            "comma after it)\n");
    // The plug-in's own warning about Alpha goes to standard error, apart from the explanation on
    // standard output.
    EXPECT_NE(result.err.find("Answer 0 is associated with a productclass"), std::string::npos);
}

// Files that give state 0 whatever the key: missing, not readable as a file, cut short before
// the entry that would have answered.
TEST_F(Explain, NamesTheMappingFileThatGivesNoEntry) {
    write("broken_products.xml", "<product_evidence>\n"
                                 "  <answer product_class=\"Duo\" state=\"1\"/>\n"
                                 "  <answer product_class=\"Trio\" state=2/>\n"
                                 "  <answer product_class=\"Quattro\" state=\"3\"/>\n"
                                 "</product_evidence>\n");
    // A folder under the mapping file's name: the path exists but cannot be read as a file.
    // broken_eecs.xml is not created at all, which gives the third kind of failure for the same
    // model.
    ASSERT_EQ(::mkdir((folder + "/broken_events.xml").c_str(), 0700), 0);
    const std::string broken = write("broken.net", "");
    // A declaration that the parser's document tree refuses: no document, and no parse line.
    write("refused_products.xml", "<?xml version=\"1.7\"?>\n<product_evidence>\n"
                                  "  <answer product_class=\"Duo\" state=\"1\"/>\n"
                                  "</product_evidence>\n");
    const std::string refused = write("refused.net", "");
    // The declaration is 51 characters long, so the position 1:52 that the case expects is the one
    // right behind it.
    write("unknown_products.xml", "<?xml version=\"1.0\" encoding=\"x-no-such-encoding\"?>\n"
                                  "<product_evidence>\n"
                                  "  <answer product_class=\"Duo\" state=\"1\"/>\n"
                                  "</product_evidence>\n");
    const std::string unknown = write("unknown.net", "");
    const struct {
        const char* name;
        // A reference to one of the model paths above, which live until the end of the test and so
        // outlast the table.
        const std::string& model;
        std::vector<std::string> parameters;
        std::size_t question;
        int pluginState;
        const char* reasonKind;
        // A part of the message, compared within the reason of the expected kind and not in the
        // others.
        const char* messageHas;
    } cases[] = {
        {"cut short before the entry",
         broken,
         {"ProductClass=Quattro"},
         0,
         0,
         "file-cut-short",
         "broken_products.xml:3:"},
        {"an entry before the cut still answers",
         broken,
         {"ProductClass=Duo"},
         0,
         1,
         "file-cut-short",
         "keeps the 1 entry before this point"},
        {"a folder in the file's place",
         broken,
         {"SourceId=BREWER", "EventId=12"},
         1,
         0,
         "file-unreadable",
         "broken_events.xml: not a regular file"},
        {"no file at all",
         broken,
         {"EventId=12", "EventData=EC=W01,"},
         2,
         0,
         "file-missing",
         "broken_eecs.xml: no such file"},
        {"a file the parser gives up on",
         refused,
         {"ProductClass=Duo"},
         0,
         0,
         "file-cut-short",
         "refused_products.xml: the parser gave up ("},
        {"a file in an encoding this platform cannot read",
         unknown,
         {"ProductClass=Duo"},
         0,
         0,
         "encoding-unavailable",
         "unknown_products.xml:1:52: the encoding x-no-such-encoding is not available on this "
         "platform (Linux)"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        EXPECT_EQ(pluginState(withParameters({"run", example.model, "--json"}, example.parameters),
                              example.question),
                  example.pluginState);
        const auto result =
            runTool(withParameters({"explain", example.model, "--json"}, example.parameters));
        // A damaged or missing mapping file does not make explain fail: the state it leads to is
        // explained like any other, and the exit code stays 0.
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const JsonValue document = JsonValue::parse(result.out);
        const JsonValue& question = document["questions"][example.question];
        EXPECT_EQ(question["state"].asNumber(), example.pluginState);
        // The reason is searched for among all of them. It can also stand beside an answer: Duo is
        // found with state 1 and the question still reports that its file was cut short.
        bool found = false;
        for (const JsonValue& reason : question["reasons"].asArray()) {
            // Each of these files has a more exact reason for giving no entry, so the general
            // wording must not appear for any of them.
            EXPECT_NE(reason["message"].asString(), "the file holds no entries");
            if (reason["kind"].asString() == example.reasonKind) {
                found = true;
                EXPECT_NE(reason["message"].asString().find(example.messageHas), std::string::npos)
                    << reason["message"].asString();
            }
        }
        EXPECT_TRUE(found);
    }
    // A question whose file gives no entry has the one state 0.
    const auto text = runTool({"explain", broken, "EventId=12"});
    EXPECT_NE(text.out.find("WHAT_EEC  state 0 of 1 state (EecEvidenceCollector)\n"),
              std::string::npos)
        << text.out;
}

TEST_F(Explain, ModelNetFileAmongTheParametersReplacesTheModelAsInThePlugin) {
    write("other_products.xml", "<product_evidence>\n"
                                "  <answer product_class=\"Duo\" state=\"7\"/>\n"
                                "</product_evidence>\n");
    // The model other.net itself is not written, just its products file: the parameter supplies a
    // name from which the mapping files are found.
    const std::string other = folder + "/other.net";
    const auto result =
        runTool({"explain", model, "ModelNetFile=" + other, "ProductClass=Duo", "--json"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const JsonValue question = JsonValue::parse(result.out)["questions"][0];
    // Duo has state 7 in the other file and 4 in the fixture's, so the number alone tells which
    // file was read.
    EXPECT_EQ(question["state"].asNumber(), 7);
    EXPECT_EQ(question["answer"]["file"].asString(), folder + "/other_products.xml");
}

// A plug-in that answers WHAT_PRODUCT 1 of 2 while the files give 0 of 5: the explanation is
// then not the plug-in's, and explain says so as an error.
TEST_F(Explain, SaysSoWhenItsReadingAndThePluginsAnswerDisagree) {
    // No entry has the class Zebra, so the files give state 0 against the plug-in's 1. The
    // explanation is still printed, with the plug-in's state in its heading, and the exit code
    // reports the disagreement.
    const auto text =
        runTool({"explain", model, "ProductClass=Zebra", "--plugin", FIXED_ANSWER_PLUGIN_PATH});
    EXPECT_EQ(text.exitCode, 1);
    EXPECT_NE(text.out.find("WHAT_PRODUCT  state 1 of 2 states (FixedAnswerCollector)\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(text.err.find("tshost: error: WHAT_PRODUCT: the plug-in answered state 1 of 2, the "
                            "reading of " +
                            folder + "/coffee_products.xml gives 0 of 5"),
              std::string::npos)
        << text.err;

    const auto json = runTool(
        {"explain", model, "ProductClass=Duo", "--json", "--plugin", FIXED_ANSWER_PLUGIN_PATH});
    EXPECT_EQ(json.exitCode, 1);
    const JsonValue document = JsonValue::parse(json.out);
    // Fatal because the next line reads the first element. Exactly one error is expected: the
    // questions after WHAT_PRODUCT add none.
    ASSERT_EQ(document["errors"].asArray().size(), 1u);
    EXPECT_EQ(document["errors"][0]["question"].asString(), "WHAT_PRODUCT");
    // The document keeps both sides: the question has the plug-in's state 1, and the answer below
    // it has state 4, which Duo has in the file.
    EXPECT_EQ(document["questions"][0]["state"].asNumber(), 1);
    EXPECT_EQ(document["questions"][0]["answer"]["state"].asNumber(), 4);
}

// Questions that no mapping file answers cannot be explained: each is an error, and the command
// fails.
TEST(ExplainCommand, QuestionsNoMappingFileAnswersAreErrors) {
    // The plug-in's collectors form a cycle: the root leads to FIRST and to an inner composite,
    // which leads to SECOND and back to the root. As standard error is compared in full, each leaf
    // must be reported once, so the walk may not enter the root a second time.
    const std::string model = ToolTest::exampleDirectory() + "/printer.net";
    const auto result = runTool({"explain", model, "--plugin", CYCLIC_PLUGIN_PATH});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "tshost: error: FIRST: the plug-in asks FIRST, which no mapping file "
                          "answers: it is not explained\n"
                          "tshost: error: SECOND: the plug-in asks SECOND, which no mapping file "
                          "answers: it is not explained\n");
}

// A class of white space only, trimmed to nothing, then one that trims to a letter: the near-key
// search compares trimmed forms of both.
TEST(ExplainCommand, ClassesOfWhiteSpaceAreExplainedAsAnyOther) {
    TestSupport::TempDir folder;
    const std::string model = folder.write("m.net", "");
    folder.write("m_products.xml", "<product_evidence>\n"
                                   "  <answer product_class=\" \" state=\"1\"/>\n"
                                   "  <answer product_class=\" x\" state=\"2\"/>\n"
                                   "</product_evidence>\n");
    const auto near = runTool({"explain", model, "ProductClass=x", "--json"});
    ASSERT_EQ(near.exitCode, 0) << near.err;
    const JsonValue product = JsonValue::parse(near.out)["questions"][0];
    // The lookup itself does not trim, so "x" does not find " x". Trimming belongs to the search
    // for near keys.
    EXPECT_EQ(product["state"].asNumber(), 0);
    // Exactly one: the class of white space alone trims to an empty text, which is not near "x".
    ASSERT_EQ(product["nearKeys"].asArray().size(), 1u);
    EXPECT_EQ(product["nearKeys"][0]["line"].asNumber(), 3);
    EXPECT_EQ(product["nearKeys"][0]["differs"].asString(),
              "differs only in surrounding white space");

    const auto blank = runTool({"explain", model, "ProductClass= ", "--json"});
    ASSERT_EQ(blank.exitCode, 0) << blank.err;
    const JsonValue answered = JsonValue::parse(blank.out)["questions"][0];
    EXPECT_EQ(answered["state"].asNumber(), 1);
    EXPECT_EQ(answered["answer"]["line"].asNumber(), 2);
}

// The plug-in's parse lines all read "XML Parse error"; explain gives each the parser's level.
TEST(ExplainCommand, ListsEachParseLineWithTheParsersLevel) {
    TestSupport::TempDir folder;
    const std::string model = folder.write("m.net", "");
    // Makes two parse lines of different levels. The second declaration of state is a warning,
    // placed at 2:23 behind the attribute's name. The undeclared entity x is a fatal error at
    // 3:49, after the 18 characters of the root tag, 27 of the entry and 3 of the reference.
    const std::string file =
        folder.write("m_products.xml", "<!DOCTYPE product_evidence [<!ATTLIST answer state CDATA "
                                       "\"1\">\n<!ATTLIST answer state CDATA \"2\">]>\n"
                                       "<product_evidence><answer product_class=\"A\"/>&x;"
                                       "</product_evidence>\n");
    const auto text = runTool({"explain", model, "ProductClass=A"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    // Both lines are looked for as one text, so they must follow each other directly and in the
    // order in which the parser reported them.
    EXPECT_NE(text.out.find("  parse line: " + file +
                            ":2:23: warning: attribute 'state' has already been declared for "
                            "element 'answer'\n"
                            "  parse line: " +
                            file + ":3:49: fatal error: entity 'x' not found\n"),
              std::string::npos)
        << text.out;
    // The plug-in's own lines stay as it prints them.
    EXPECT_NE(text.err.find(file + ": XML Parse error: line=2,column=23, error = attribute"),
              std::string::npos)
        << text.err;

    const auto json = runTool({"explain", model, "ProductClass=A", "--json"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const JsonValue lines = JsonValue::parse(json.out)["questions"][0]["parseLines"];
    // Fatal because both elements are read below.
    ASSERT_EQ(lines.asArray().size(), 2u);
    EXPECT_EQ(lines[0]["at"].asString(), file + ":2:23");
    EXPECT_EQ(lines[0]["level"].asString(), "warning");
    EXPECT_EQ(lines[1]["level"].asString(), "fatal error");
    EXPECT_EQ(lines[1]["message"].asString(), "entity 'x' not found");
    // Parse lines belong to the question whose file they come from, so the events question has
    // none.
    EXPECT_TRUE(JsonValue::parse(json.out)["questions"][1]["parseLines"].asArray().empty());
}

// The two kinds of rejection keep their exit codes in explain: 1 for a model that cannot be read
// and 2 for a malformed parameter.
TEST(ExplainCommand, RejectsWhatRunRejects) {
    const std::string model = ToolTest::exampleDirectory() + "/printer.net";
    const auto missing = runTool({"explain", model + ".gone"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("cannot read model file"), std::string::npos);
    const auto bad = runTool({"explain", model, "ProductClass"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("expected NAME=VALUE"), std::string::npos);
}

} // namespace

// Each mapping file is opened for explain's account once, on top of what run opens (the
// plug-in's own reading, and the look whether the file can be read at all): the account serves
// every reason, and the file is not read again for positions or for the table.
TEST_F(Explain, OpensEachMappingFileOnceMoreThanRun) {
    const std::string strace = STRACE_PATH;
    if (strace.empty())
        GTEST_SKIP() << "strace is not installed";
    // The traces get a folder of their own, away from the model and its mapping files.
    TestSupport::TempDir traces;
    // Runs one command under strace and counts the lines of the trace that open the given file, or
    // gives -1 when the traced run fails. The same parameters are used for both commands, so the
    // counts can be compared.
    auto openings = [&](const char* command, const std::string& file) {
        const std::string log = traces.file(std::string(command) + ".log");
        ToolTest::ToolOptions options;
        // strace is the program started and the tool is one of its arguments. With -f it also
        // follows the processes and threads the tool starts, and -o keeps the trace out of the
        // tool's own output.
        options.program = strace;
        const auto result =
            runTool({"-f", "-e", "trace=open,openat", "-o", log, ToolTest::toolPath(), command,
                     model, "ProductClass=Zebra", "SourceId=BREWER", "EventId=12"},
                    options);
        if (result.exitCode != 0)
            return -1;
        const std::string trace = ToolTest::readFile(log);
        int count = 0;
        for (std::size_t at = trace.find(file); at != std::string::npos;
             at = trace.find(file, at + 1)) {
            // Cuts out the rest of the line, where the result of the call stands. On a last line
            // without a line break end is npos, and substr then stops at the end of the text.
            const std::size_t end = trace.find('\n', at);
            // An attempt that ended with ENOENT opened nothing and is not counted.
            if (trace.substr(at, end - at).find("ENOENT") == std::string::npos)
                ++count;
        }
        return count;
    };
    // strace escapes the folder's non-ASCII letters, so the files are found by their own names,
    // which nothing else in the folder has.
    for (const char* name : {"/coffee_products.xml", "/coffee_events.xml", "/coffee_eecs.xml"}) {
        SCOPED_TRACE(name);
        const int run = openings("run", name);
        // Without a single opening seen for run there is no base to compare with, so the test is
        // skipped and not failed.
        if (run <= 0)
            GTEST_SKIP() << "strace cannot trace here";
        // Relative to run, so the test does not fix how often the plug-in itself opens a file,
        // just that explain adds one opening.
        EXPECT_EQ(openings("explain", name), run + 1);
    }
}
