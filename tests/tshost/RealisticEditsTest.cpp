// Edits that people who keep mapping files make, each on a small printer model: what check,
// explain and run say about it, beside the state the plug-in answers. The three must tell the
// same story, and it must be the plug-in's.

#include "JsonValue.h"
#include "TestSupport.h"
#include "ToolProcess.h"
#include "common/StringFunctions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using ToolTest::JsonValue;
using ToolTest::runTool;

// Line numbers below refer to these files as they stand before an edit.
const char* const kProducts = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<product_evidence>\n"
                              "  <answer product_class=\"LX-200\" state=\"1\"/>\n"
                              "  <answer product_class=\"LX-300\" state=\"2\"/>\n"
                              "  <answer product_class=\"MF-500\" state=\"3\"/>\n"
                              "  <answer product_class=\"B\xC3\xBCro\xE2\x80\x93"
                              "500F\" state=\"4\"/>\n"
                              "</product_evidence>\n";
const char* const kEvents = "<event_evidence>\n"
                            "  <answer source_id=\"FUSER\" event_id=\"12\" state=\"1\"/>\n"
                            "  <answer source_id=\"FUSER\" event_id=\"40\" state=\"2\"/>\n"
                            "</event_evidence>\n";
const char* const kEecs = "<eec_evidence>\n"
                          "  <answer event_id=\"12\" eec=\"W01\" state=\"1\"/>\n"
                          "  <answer event_id=\"40\" eec=\"W02\" state=\"2\"/>\n"
                          "</eec_evidence>\n";

// The values are array indexes: writeModel uses them for both its edited texts and kFileNames, so
// the order here and in those two arrays must stay the same.
enum File { Products, Events, Eecs };

// One textual change to one mapping file. A row's edits are made in their listed order, each on
// the result of the one before, so a later `from` must still be present after the earlier
// replacements.
struct Edit {
    File file;
    // It has to occur in the file as it is at that moment, else applied throws. It should be long
    // enough that its first occurrence is the intended one: state="1" alone would not tell which
    // entry is meant if another with that state came earlier.
    const char* from; ///< replaced once, where it first stands
    const char* to;
};

// One edit and the answers expected of the three commands. The rows fill the fields by position,
// so a new field belongs at the end with a default value; one put in the middle would shift the
// values of the rows below. An empty string mostly means that nothing of the kind may be reported,
// not that the field is ignored; explainAbsent and renamedAs are the exceptions.
struct Row {
    const char* edit;
    std::vector<Edit> edits;
    std::vector<std::string> parameters;
    std::size_t question; ///< 0 WHAT_PRODUCT, 1 WHAT_EVENT, 2 WHAT_EEC
    int pluginState;      ///< what the plug-in answers, through run
    // check
    const char* checkKind; ///< the finding the edit gives; "" for none at all
    // Compared in the first test only. The baseline test identifies a finding by its kind, its
    // line and its not being accepted.
    const char* checkSeverity;
    int checkLine;
    // It is 1 for a row that gives just a warning as well, since the option makes warnings count.
    // The two rows without a finding expect 0.
    int werrorExit; ///< check --werror's exit status
    // explain
    int answerLine;            ///< the entry that answered; 0 for none
    // With "" the list of reasons must be empty. With "near" the list of reasons is not looked at,
    // only the first near key.
    const char* explainReason; ///< a reason's kind, "near" for the first near key; "" for none
    int explainLine;           ///< the reason's (or near key's) line
    const char* explainHas;    ///< in the reason's message or the near key's "differs"
    // run
    const char* runWarning; ///< in one of run's warnings; "" for no warning
    // Only the encoding of the bytes changes. The XML declaration inside still says UTF-8, and
    // that contradiction is what the row is about.
    bool utf16 = false;     ///< the product file is written as UTF-16 with a byte-order mark
    bool misnamed = false;  ///< the model file is named in another case than its mapping files
    // Needed where a reason of another kind is expected, since finding that one does not show that
    // a wrong one is missing: for event 41, "no-such-key" must be there and "misplaced-entry",
    // which belongs to event 40, must not.
    const char* explainAbsent = ""; ///< a reason's kind that explain must not give; "" for any
    /// A mapping file saved under another name, `renamedAs`; "" for none.
    File renamed = Products;
    // While this is empty, `renamed` has no effect, so its default of Products renames nothing.
    const char* renamedAs = "";
};

// The product file's fourth key with a capital U umlaut (C3 9C) where the file has the small one
// (C3 BC); the other letters differ at most in ASCII case. The literal is split after \x93 because
// a hexadecimal escape takes in as many hex digits as follow, and would swallow the 500F.
const std::string kBuero = "B\xC3\x9CRO\xE2\x80\x93"
                           "500F";

const Row kRows[] = {
    {"a negative state",
     {{Products, "\"LX-200\" state=\"1\"", "\"LX-200\" state=\"-1\""}},
     {"ProductClass=LX-200"},
     0,
     -1,
     "state-out-of-range",
     "error",
     3,
     1,
     3,
     "state-out-of-range",
     3,
     "answers state -1, which WHAT_PRODUCT does not have (its states are 0 to 4)",
     "the plug-in answers state -1"},
    {"a state at or beyond the state count",
     {{Products, "\"LX-300\" state=\"2\"", "\"LX-300\" state=\"42\""}},
     {"ProductClass=lx-300"},
     0,
     42,
     "state-out-of-range",
     "error",
     4,
     1,
     4,
     "state-out-of-range",
     4,
     "answers state 42, which WHAT_PRODUCT does not have (its states are 0 to 4)",
     "the plug-in answers state 42"},
    {"a misspelt key attribute",
     {{Products, "product_class=\"LX-300\"", "product_clas=\"LX-300\""}},
     {"ProductClass=LX-300"},
     0,
     0,
     "unknown-attribute",
     "warning",
     4,
     1,
     0,
     "misspelt-attribute",
     4,
     "product_clas=\"LX-300\", not product_class",
     ""},
    {"an entry inside a <group>",
     {{Products, "  <answer product_class=\"MF-500\" state=\"3\"/>",
       "  <group><answer product_class=\"MF-500\" state=\"3\"/></group>"}},
     {"ProductClass=MF-500"},
     0,
     0,
     "nested-answer",
     "warning",
     5,
     1,
     0,
     "misplaced-entry",
     5,
     "inside <group>",
     ""},
    {"an exact match that a case twin shadows",
     {{Products, "\"LX-200\" state=\"1\"/>",
       "\"LX-200\" state=\"1\"/>\n  <answer product_class=\"lx-200\" state=\"5\"/>"}},
     {"ProductClass=lx-200"},
     0,
     1,
     "case-twin",
     "warning",
     4,
     1,
     3,
     "case-twin-wins",
     4,
     "LX-200 at line 3 differs only in case",
     ""},
    {"a key that differs only in the case of non-ASCII letters",
     {},
     {"ProductClass=" + kBuero},
     0,
     0,
     "",
     "",
     0,
     0,
     0,
     "near",
     6,
     "non-ASCII letters, which the plug-in does not fold",
     ""},
    {"a model named in another case than its mapping files",
     {},
     {"ProductClass=LX-200"},
     0,
     0,
     "misnamed-model",
     "warning",
     0,
     1,
     0,
     "file-missing",
     0,
     "no such file",
     "differ from their names only in case",
     false,
     true},
    {"UTF-16 with a byte-order mark under a UTF-8 declaration",
     {},
     {"ProductClass=LX-200"},
     0,
     0,
     "encoding-mismatch",
     "error",
     1,
     1,
     0,
     "encoding-mismatch",
     1,
     "UTF-16 little-endian byte-order mark",
     "",
     true},
    {"EventData with EC= and no comma after the code",
     {},
     {"EventId=12", "EventData=EC=W01"},
     2,
     0,
     "",
     "",
     0,
     0,
     0,
     "no-comma",
     0,
     "write \"EC=W01,\"",
     "with no comma after the code"},
    {"a duplicate key further down",
     {{Products, "\"LX-300\" state=\"2\"/>",
       "\"LX-300\" state=\"2\"/>\n  <answer product_class=\"LX-300\" state=\"9\"/>"}},
     {"ProductClass=LX-300"},
     0,
     2,
     "duplicate-key",
     "warning",
     5,
     1,
     4,
     "duplicate-dropped",
     5,
     "the entry at line 4 comes first in the file and wins (state 2, never 9)",
     ""},
    {"a duplicate event key further down",
     {{Events, "event_id=\"40\" state=\"2\"/>",
       "event_id=\"40\" state=\"2\"/>\n  <answer source_id=\"FUSER\" event_id=\"40\" "
       "state=\"5\"/>"}},
     {"SourceId=FUSER", "EventId=40"},
     1,
     2,
     "duplicate-key",
     "warning",
     4,
     1,
     3,
     "duplicate-dropped",
     4,
     "the entry at line 3 comes first in the file and wins (state 2, never 5)",
     ""},
    // A duplicate of another key is none of the answer's business, also when one part agrees.
    {"a duplicate event key with the same source id as the one asked",
     {{Events, "event_id=\"40\" state=\"2\"/>",
       "event_id=\"40\" state=\"2\"/>\n  <answer source_id=\"FUSER\" event_id=\"40\" "
       "state=\"5\"/>"}},
     {"SourceId=FUSER", "EventId=12"},
     1,
     1,
     "duplicate-key",
     "warning",
     4,
     1,
     2,
     "",
     0,
     "",
     ""},
    {"a duplicate code key with the same code as the one asked",
     {{Eecs, "eec=\"W02\" state=\"2\"/>",
       "eec=\"W02\" state=\"2\"/>\n  <answer event_id=\"40\" eec=\"W01\" state=\"3\"/>\n"
       "  <answer event_id=\"40\" eec=\"W01\" state=\"4\"/>"}},
     {"EventId=12", "EventData=EC=W01,"},
     2,
     1,
     "duplicate-key",
     "warning",
     5,
     1,
     2,
     "",
     0,
     "",
     ""},
    {"an event entry inside a <group>",
     {{Events, "  <answer source_id=\"FUSER\" event_id=\"40\" state=\"2\"/>",
       "  <group><answer source_id=\"FUSER\" event_id=\"40\" state=\"2\"/></group>"}},
     {"SourceId=FUSER", "EventId=40"},
     1,
     0,
     "nested-answer",
     "warning",
     3,
     1,
     0,
     "misplaced-entry",
     3,
     "inside <group>",
     ""},
    // An element that is not an entry is connected with a miss only when its whole key matches.
    {"an event entry inside a <group>, another event id asked",
     {{Events, "  <answer source_id=\"FUSER\" event_id=\"40\" state=\"2\"/>",
       "  <group><answer source_id=\"FUSER\" event_id=\"40\" state=\"2\"/></group>"}},
     {"SourceId=FUSER", "EventId=41"},
     1,
     0,
     "nested-answer",
     "warning",
     3,
     1,
     0,
     "no-such-key",
     0,
     "no entry has the key (FUSER, 41)",
     "",
     false,
     false,
     "misplaced-entry"},
    {"a code element named Answer",
     {{Eecs, "<answer event_id=\"40\"", "<Answer event_id=\"40\""}},
     {"EventId=40", "EventData=EC=W02,"},
     2,
     0,
     "answer-look-alike",
     "warning",
     3,
     1,
     0,
     "look-alike-element",
     3,
     "element <Answer>",
     ""},
    {"a code element named Answer, another event id asked",
     {{Eecs, "<answer event_id=\"40\"", "<Answer event_id=\"40\""}},
     {"EventId=41", "EventData=EC=W02,"},
     2,
     0,
     "answer-look-alike",
     "warning",
     3,
     1,
     0,
     "no-such-key",
     0,
     "no entry has the key (41, W02)",
     "",
     false,
     false,
     "look-alike-element"},
    {"white space around a key",
     {{Products, "\"LX-300\"", "\" LX-300 \""}},
     {"ProductClass=LX-300"},
     0,
     0,
     "key-white-space",
     "warning",
     4,
     1,
     0,
     "near",
     4,
     "surrounding white space",
     ""},
    {"answer 0 on a product class",
     {{Products, "\"MF-500\" state=\"3\"", "\"MF-500\" state=\"0\""}},
     {"ProductClass=MF-500"},
     0,
     0,
     "state-zero",
     "warning",
     5,
     1,
     5,
     "",
     0,
     "",
     ""},
    {"an event id that is not a plain number",
     {{Events, "event_id=\"12\"", "event_id=\"12abc\""}},
     {"SourceId=FUSER", "EventId=12"},
     1,
     1,
     "number-format",
     "warning",
     2,
     1,
     2,
     "",
     0,
     "",
     ""},
    {"an element named Answer",
     {{Products, "<answer product_class=\"LX-300\"", "<Answer product_class=\"LX-300\""}},
     {"ProductClass=LX-300"},
     0,
     0,
     "answer-look-alike",
     "warning",
     4,
     1,
     0,
     "look-alike-element",
     4,
     "element <Answer>",
     ""},
    {"an event entry without its event id",
     {{Events, "source_id=\"FUSER\" event_id=\"40\"", "source_id=\"PAPER\""}},
     {"SourceId=PAPER", "EventId=40"},
     1,
     0,
     "key-missing",
     "warning",
     3,
     1,
     0,
     "key-missing",
     3,
     "has no event_id: the plug-in reads it as (PAPER, 0)",
     ""},
    {"a code with a comma in it",
     {{Eecs, "eec=\"W02\"", "eec=\"W,02\""}},
     {"EventId=40", "EventData=EC=W,02,"},
     2,
     0,
     "eec-comma",
     "warning",
     3,
     1,
     0,
     "no-such-key",
     0,
     "(40, W)",
     ""},
    {"the root element of another file",
     {{Products, "<product_evidence>", "<event_evidence>"},
      {Products, "</product_evidence>", "</event_evidence>"}},
     {"ProductClass=LX-200"},
     0,
     1,
     "root-name",
     "warning",
     2,
     1,
     3,
     "",
     0,
     "",
     ""},
    // Bytes read in another encoding change non-ASCII keys only: an ASCII key reads alike.
    {"UTF-8 text declared ISO-8859-1, an ASCII key asked",
     {{Products, "encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\""}},
     {"ProductClass=LX-200"},
     0,
     1,
     "encoding-mismatch",
     "warning",
     6,
     1,
     3,
     "",
     0,
     "",
     "",
     false,
     false,
     "encoding-mismatch"},
    {"UTF-8 text declared ISO-8859-1, its non-ASCII key asked",
     {{Products, "encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\""}},
     {"ProductClass=B\xC3\xBCro\xE2\x80\x93"
      "500F"},
     0,
     0,
     "encoding-mismatch",
     "warning",
     6,
     1,
     0,
     "encoding-mismatch",
     6,
     "reads \"B\xC3\xBCro\xE2\x80\x93"
     "500F\" as",
     ""},
    {"Latin-1 bytes declared UTF-8",
     {{Products, "B\xC3\xBCro\xE2\x80\x93", "B\xFCro-"}},
     {"ProductClass=LX-200"},
     0,
     0,
     "encoding-mismatch",
     "error",
     6,
     1,
     0,
     "encoding-mismatch",
     6,
     "they are likely ISO-8859-1, in which \"B\xC3\xBCro-500F\" reads as written",
     ""},
    {"a code file saved with its suffix in another case",
     {},
     {"EventId=12", "EventData=EC=W01,"},
     2,
     0,
     "misnamed-file",
     "warning",
     0,
     1,
     0,
     "misnamed-file",
     0,
     "printer_EECs.xml' differs from its name only in case",
     "printer_EECs.xml' differs from its name only in case",
     false,
     false,
     "",
     Eecs,
     "printer_EECs.xml"},
    {"a bare ampersand cuts the file short",
     {{Products, "\"LX-300\"", "\"LX&300\""}},
     {"ProductClass=MF-500"},
     0,
     0,
     "content-stops-early",
     "error",
     4,
     1,
     0,
     "file-cut-short",
     4,
     "keeps the 1 entry before this point",
     ""},
};

// Works on its own copy of the text and leaves out the edits meant for other files, so writeModel
// can call it for all three files with the same row. A row with no edits gets its text back
// unchanged.
std::string applied(std::string text, const Row& row, File file) {
    for (const Edit& edit : row.edits) {
        if (edit.file != file)
            continue;
        // In the baseline test the text also holds the old mistakes. They stand after the
        // fixture's own entries, so the first match is still the entry the row means.
        const std::size_t at = text.find(edit.from);
        // Without this a row whose text no longer matches the fixture would quietly test the
        // unedited file, and a row that expects little could still pass.
        if (at == std::string::npos)
            throw std::logic_error(std::string("the fixture has no ") + edit.from);
        // Replaces this one occurrence and leaves later ones alone. The row that changes the root
        // element therefore needs two edits, one for the opening and one for the closing tag.
        text.replace(at, std::string(edit.from).size(), edit.to);
    }
    return text;
}

// UTF-16LE with its byte-order mark; the fixtures' non-ASCII letters are all in the BMP.
std::string asUtf16(const std::string& utf8) {
    // U+FEFF with its low byte first, which marks the text as little-endian.
    std::string out = "\xFF\xFE";
    // The low byte of each unit goes first: the small u umlaut, U+00FC, becomes FC 00, and the
    // dash, U+2013, becomes 13 20. An ASCII letter gets a zero byte after it, so the result must
    // be handled by its size and not as a C string.
    for (const char16_t unit : Norvik::Text::toUtf16(utf8)) {
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
    }
    return out;
}

// Puts the row's parameters after the command's own arguments, as in run, the model, --json,
// ProductClass=LX-200. run and explain both get their question this way, so they are asked the
// same thing.
std::vector<std::string> withParameters(std::vector<std::string> arguments,
                                        const std::vector<std::string>& parameters) {
    arguments.insert(arguments.end(), parameters.begin(), parameters.end());
    return arguments;
}

// An empty `part` is found in any text. The callers therefore test for an empty expectation first;
// otherwise a row that expects no warning would accept each one.
bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Indexed by File. The names begin with the model file's name without its suffix, "printer", which
// is how the misnamed row comes about: "Printer.net" no longer agrees with them in case.
const char* const kFileNames[] = {"printer_products.xml", "printer_events.xml", "printer_eecs.xml"};

// The printer model in `folder` with the row's edits made on `products`, `events` and `eecs`;
// answers the model file's path.
std::string writeModel(const TestSupport::TempDir& folder, const Row& row,
                       const std::string& products = kProducts, const std::string& events = kEvents,
                       const std::string& eecs = kEecs) {
    // Listed in the order of File, since the loop below picks the text by that value.
    const std::string edited[] = {applied(products, row, Products), applied(events, row, Events),
                                  applied(eecs, row, Eecs)};
    // All three files are written for each row, also those it does not edit, so that a finding or
    // warning comes from the edit and not from an absent file.
    for (const File file : {Products, Events, Eecs}) {
        const std::string content =
            file == Products && row.utf16 ? asUtf16(edited[file]) : edited[file];
        // The other name is used instead of the usual one, not beside it: in a new folder nothing
        // is then found under the usual name. Both conditions are needed, because `renamed` is
        // Products in the rows that rename nothing.
        const bool renamed = *row.renamedAs != '\0' && row.renamed == file;
        folder.write(renamed ? row.renamedAs : kFileNames[file], content);
    }
    // The model file itself is empty; the mapping files are found by its name. Written again into
    // the same folder, the same names give the same path, which the baseline test relies on.
    return folder.write(row.misnamed ? "Printer.net" : "printer.net", "");
}

// For each row the model is written once and three commands read it. run comes first because it
// shows what the plug-in really answers; check is compared with the finding the row names, and
// explain must report the same state as run as well as the cause.
TEST(RealisticEdits, CheckExplainAndRunTellThePluginsStory) {
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.edit);
#if defined(_WIN32)
        if (row.misnamed || *row.renamedAs != '\0')
            continue; // the file system finds the files whatever their case
#endif
        // A new folder for each row, so that a file renamed or misnamed by one row cannot be found
        // by the next.
        const TestSupport::TempDir folder;
        const std::string model = writeModel(folder, row);

        const auto run = runTool(withParameters({"run", model, "--json"}, row.parameters));
        // Even a state out of range or an unreadable mapping file leaves run's exit status 0; such
        // trouble shows in its warnings. A failure here ends the whole test, since there would be
        // no document to parse, and the rows after it are not tried.
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const JsonValue ran = JsonValue::parse(run.out);
        EXPECT_EQ(ran["questions"][row.question]["state"].asNumber(), row.pluginState);
        const auto& warnings = ran["warnings"].asArray();
        // A row without an expected warning allows none at all, so a new warning in run shows up
        // here.
        if (*row.runWarning == '\0') {
            EXPECT_TRUE(warnings.empty()) << run.out;
        } else {
            // One warning with the expected part is enough; further ones are allowed.
            bool warned = false;
            for (const JsonValue& warning : warnings)
                warned = warned || contains(warning.asString(), row.runWarning);
            EXPECT_TRUE(warned) << run.out;
        }

        // check gets no parameters: it judges the files as a whole, whatever is asked. This is why
        // a row can expect a finding while its own question is answered normally, as with event 12
        // beside a duplicate of event 40.
        const auto check = runTool({"check", "--werror", "--json", model});
        EXPECT_EQ(check.exitCode, row.werrorExit) << check.out;
        const JsonValue checked = JsonValue::parse(check.out);
        const auto& findings = checked["findings"].asArray();
        // The rows without a finding have sound files and an unlucky question, such as a key in
        // another case, so check must stay silent.
        if (*row.checkKind == '\0') {
            EXPECT_TRUE(findings.empty()) << check.out;
        } else {
            // Kind, severity and line must agree in one and the same finding. Other findings
            // beside it do not fail the row.
            bool found = false;
            for (const JsonValue& finding : findings)
                found = found || (finding["kind"].asString() == row.checkKind &&
                                  finding["severity"].asString() == row.checkSeverity &&
                                  finding["line"].asNumber() == row.checkLine);
            EXPECT_TRUE(found) << check.out;
        }

        const auto explain = runTool(withParameters({"explain", model, "--json"}, row.parameters));
        // explain also ends with 0 when no entry answers; having no answer is a result and not an
        // error.
        ASSERT_EQ(explain.exitCode, 0) << explain.out << explain.err;
        const JsonValue explained = JsonValue::parse(explain.out);
        EXPECT_TRUE(explained["errors"].asArray().empty());
        const JsonValue& question = explained["questions"][row.question];
        // The same expected value as for run above, which ties explain's account to the plug-in's
        // real answer.
        EXPECT_EQ(question["state"].asNumber(), row.pluginState);
        if (row.answerLine != 0) {
            ASSERT_TRUE(question.has("answer")) << explain.out;
            EXPECT_EQ(question["answer"]["line"].asNumber(), row.answerLine);
        } else {
            EXPECT_FALSE(question.has("answer")) << explain.out;
        }
        if (std::string(row.explainReason) == "near") {
            const auto& near = question["nearKeys"].asArray();
            ASSERT_FALSE(near.empty()) << explain.out;
            EXPECT_EQ(near[0]["line"].asNumber(), row.explainLine);
            EXPECT_TRUE(contains(near[0]["differs"].asString(), row.explainHas)) << explain.out;
        } else if (*row.explainReason == '\0') {
            // Either the answer needs no explanation, or the file's mistake concerns another key.
            // A duplicate of event 40 must not be mentioned when event 12 is asked.
            EXPECT_TRUE(question["reasons"].asArray().empty()) << explain.out;
        } else {
            // The three conditions must hold for a single reason, so a right message at a wrong
            // line does not count.
            bool found = false;
            for (const JsonValue& reason : question["reasons"].asArray())
                found = found || (reason["kind"].asString() == row.explainReason &&
                                  reason["line"].asNumber() == row.explainLine &&
                                  contains(reason["message"].asString(), row.explainHas));
            EXPECT_TRUE(found) << explain.out;
        }
        // Goes through all the reasons, since the unwanted one may stand beside the expected one.
        if (*row.explainAbsent != '\0') {
            for (const JsonValue& reason : question["reasons"].asArray())
                EXPECT_NE(reason["kind"].asString(), row.explainAbsent) << explain.out;
        }
    }
}

// Mistakes that were there when a baseline was written, one of each kind that has no key of its
// own to tell it apart: an entry whose key attribute is misspelt or missing, elements that are
// no entries. Each stands before its file's end, below the lines the rows name.
std::string withOldMistakes(std::string file, const std::string& end, const std::string& old) {
    file.insert(file.rfind(end), old);
    return file;
}

// A baseline accepts what it recorded, and no new mistake: each edit's finding, made after the
// baseline was written, counts.
TEST(RealisticEdits, AnOldBaselineHidesNoNewMistake) {
    // The first of them has the same misspelt attribute as one of the rows, product_clas, and
    // differs in its value, ZZ-1 against LX-300. A baseline that recorded only the kind and the
    // attribute would hide the row's new mistake.
    const std::string products =
        withOldMistakes(kProducts, "</product_evidence>",
                        "  <answer product_clas=\"ZZ-1\" state=\"1\"/>\n"
                        "  <answer state=\"1\"/>\n"
                        "  <group><answer product_class=\"ZZ-2\" state=\"1\"/></group>\n"
                        "  <Answer product_class=\"ZZ-3\" state=\"1\"/>\n");
    // The entry with neither source_id nor event_id is the old counterpart of the row whose PAPER
    // entry lacks its event id: the same kind of finding, which must still count as new.
    const std::string events =
        withOldMistakes(kEvents, "</event_evidence>",
                        "  <answer sourceid=\"ZZ\" event_id=\"7\" state=\"1\"/>\n"
                        "  <answer state=\"1\"/>\n"
                        "  <group><answer source_id=\"ZZ\" event_id=\"9\" state=\"1\"/></group>\n");
    // An old <Answer> with event 99 stands here so that the row that turns event 40's entry into
    // <Answer> is told apart from it.
    const std::string eecs = withOldMistakes(kEecs, "</eec_evidence>",
                                             "  <Answer event_id=\"99\" eec=\"ZZ\" state=\"1\"/>\n"
                                             "  <answer state=\"1\"/>\n");
    // writeModel reads only the edits and the naming and encoding fields, and these are empty or
    // at their defaults here, so the files hold just the old mistakes. The expected values are
    // never compared.
    const Row unedited{"as it was", {}, {}, 0, 0, "", "", 0, 0, 0, "", 0, "", ""};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.edit);
        // A renamed file would also be written beside the one from the first writing, which would
        // still be found under its usual name.
        if (*row.checkKind == '\0' || row.misnamed || *row.renamedAs != '\0')
            continue; // no finding, or no file the baseline names
        const TestSupport::TempDir folder;
        const std::string model = writeModel(folder, unedited, products, events, eecs);
        const std::string baseline = folder.file("baseline.txt");
        const auto written = runTool({"check", model, "--write-baseline", baseline});
        // Writing a baseline succeeds although the model has mistakes, since recording them is its
        // purpose.
        ASSERT_EQ(written.exitCode, 0) << written.err;
        // Shows that the baseline covers all the old mistakes, warnings included. Without this
        // step an exit status of 1 further down could come from one of them instead of the edit.
        ASSERT_EQ(runTool({"check", model, "--baseline", baseline, "--werror"}).exitCode, 0);

        // Overwrites the three mapping files in the same folder with the old mistakes and the
        // row's edit together. The path it answers is the one already in `model`.
        writeModel(folder, row, products, events, eecs);
        const auto check = runTool({"check", model, "--baseline", baseline, "--werror", "--json"});
        EXPECT_EQ(check.exitCode, row.werrorExit) << check.out;
        // The finding must be present and not marked as accepted. The exit status alone would not
        // show which finding made check fail, and the kind alone could be that of an old mistake,
        // so the line is compared too.
        bool found = false;
        const JsonValue checked = JsonValue::parse(check.out);
        for (const JsonValue& finding : checked["findings"].asArray())
            found = found ||
                    (finding["kind"].asString() == row.checkKind &&
                     finding["line"].asNumber() == row.checkLine && !finding["accepted"].asBool());
        EXPECT_TRUE(found) << check.out;
    }
}

} // namespace
