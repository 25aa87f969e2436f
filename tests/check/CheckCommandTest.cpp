// The command line: usage errors, exit statuses, and the JSON form of the same report.

#include "check/CheckCommand.h"
#include "TestSupport.h"
#include "check/FindingKinds.h"
#include "support/ParseLines.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The two streams are kept apart so that a test can require one to be empty while it looks for a
// message in the other.
struct CommandResult {
    int status;
    std::string out;
    std::string err;
};

// Calls the command inside the test process, with string streams in place of the real output. The
// arguments are those that follow "tshost check"; the program's and the command's own names are
// not among them.
CommandResult run(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = Tshost::runCheckCommand(args, out, err);
    return {status, out.str(), err.str()};
}

TEST(CheckCommand, UsageErrorsExitWithTwo) {
    // The text in says has to occur somewhere in the error output, so most rows give just the
    // telling part. In the last row the byte is counted from zero: 'm' is byte 0 and \xFF is byte
    // 1.
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* says;
    } rows[] = {
        {"no model", {}, "tshost: check: missing MODEL_FILE (see 'tshost check --help')"},
        {"unknown option", {"m.net", "--verbose"}, "unknown option '--verbose'"},
        {"two models", {"a.net", "b.net"}, "unexpected argument 'b.net'"},
        {"unknown format",
         {"m.net", "--format", "xml"},
         "unknown format 'xml': text, json or sarif"},
        {"format without a value", {"m.net", "--format"}, "--format needs a value"},
        {"a name that is not UTF-8", {"m\xFF.net"}, "not valid UTF-8 (byte 1)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CommandResult result = run(row.args);
        // The models named here are not created by the test. A model that cannot be read gives
        // status 1 (see AModelFileThatCannotBeReadIsAnError), so a 2 shows that the arguments are
        // judged before the model file.
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(row.says), std::string::npos) << result.err;
    }
    // Help that was asked for is a success and goes to the normal output, unlike the usage errors
    // above.
    const CommandResult help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the very start, so this tests that the help begins
    // with the usage line.
    EXPECT_EQ(
        help.out.rfind(
            "usage: tshost check MODEL_FILE [--format text|json|sarif] [--json] [--werror]\n", 0),
        0u);
}

TEST(CheckCommand, ExitStatusFollowsTheWorstFinding) {
    // One key gives the states 0 and 1, so state 1 is in range and the file draws no finding.
    const std::string clean = "<product_evidence><answer product_class=\"A\" state=\"1\"/>"
                              "</product_evidence>";
    // State 0 stands for "no product class", so an entry that uses it is a warning, which fails
    // the command only under --werror.
    const std::string warning = "<product_evidence><answer product_class=\"A\" state=\"0\"/>"
                                "</product_evidence>";
    // The end tag of the root is left out, so the parse ends in an error, which gives status 1
    // with or without --werror.
    const std::string error = "<product_evidence><answer product_class=\"A\" state=\"1\"/>";
    const struct {
        const char* name;
        const char* products; ///< null: no product file (the others are always absent)
        int status;
        int statusWithWerror;
    } rows[] = {
        {"a clean file and two absent ones", clean.c_str(), 0, 0},
        {"a warning", warning.c_str(), 0, 1},
        {"an error", error.c_str(), 1, 1},
        {"no mapping files at all, only notes", nullptr, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::TempDir dir;
        if (row.products != nullptr)
            dir.write("m_products.xml", row.products);
        // The model can be empty, as check needs the file to be there and takes the mapping files'
        // names from its name: m.net leads to m_products.xml, m_events.xml and m_eecs.xml.
        const std::string model = dir.write("m.net", "");
        EXPECT_EQ(run({model}).status, row.status);
        // The option stands before the model here and after it in the next call, where --json is
        // added as well: neither the order nor the format may change the status.
        EXPECT_EQ(run({"--werror", model}).status, row.statusWithWerror);
        EXPECT_EQ(run({model, "--json", "--werror"}).status, row.statusWithWerror);
    }
}

// As run does: a model file that is not there (a typo in a job) or is a folder fails, with or
// without --werror, and names the file; the mapping files are not looked at.
TEST(CheckCommand, AModelFileThatCannotBeReadIsAnError) {
    TestSupport::TempDir dir;
    // Were this file looked at, its lack of entries would draw a note. The empty output expected
    // below shows that it was not.
    dir.write("m_products.xml", "<product_evidence/>");
    // Here says is the end of the message, from the quote that closes the file name, because the
    // name itself differs from run to run.
    const struct {
        const char* name;
        std::string model;
        const char* says;
    } rows[] = {
        {"missing", dir.file("m.net"), "': No such file or directory\n"},
        {"a folder", dir.path(), "': Is a directory\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The first list spells out its type so that the type of the whole braced list can be
        // deduced from it; the two shorter ones then convert to it.
        for (const std::vector<std::string>& args : {std::vector<std::string>{row.model},
                                                     {row.model, "--werror"},
                                                     {row.model, "--json"}}) {
            const CommandResult result = run(args);
            EXPECT_EQ(result.status, 1);
            // Holds for --json too: on this failure no JSON document is written, not even an empty
            // one.
            EXPECT_EQ(result.out, "");
            // Compares the whole error output, so a second message or a missing line end fails as
            // well.
            EXPECT_EQ(result.err, "tshost: cannot read model file '" + row.model + row.says);
        }
    }
}

// Findings about a whole file carry no position: "FILE: note: ...", never "FILE:0:0:".
TEST(CheckCommand, FileWideFindingsHaveNoPosition) {
    TestSupport::TempDir dir;
    const std::string model = dir.write("m.net", "");
    // A file that is there but has no answers, next to m_products.xml, which is absent: two
    // different reasons for a note on the whole file.
    dir.write("m_events.xml", "<event_evidence/>");
    const CommandResult result = run({model});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.find(":0:0:"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find(dir.file("m_products.xml") + ": note: no such file: "),
              std::string::npos)
        << result.out;
    EXPECT_NE(result.out.find(dir.file("m_events.xml") + ": note: no answer entries: "),
              std::string::npos)
        << result.out;
}

// What the text adds after a parse message of the level that the JSON names.
std::string parserLevelNote(const std::string& level) {
    // The level is empty for a finding that did not come from the parser, and the text then adds
    // nothing. "fatal error" gives " (the parser's fatal error: it reads no further)", and another
    // level, such as "warning", ends in "it reads on)".
    if (level.empty())
        return "";
    return " (the parser's " + level +
           (level == "fatal error" ? ": it reads no further)" : ": it reads on)");
}

// The JSON document holds the same findings and summaries as the text, escapes included.
TEST(CheckCommand, JsonCarriesTheSameReport) {
    // The test builds the text report again from the JSON alone and compares it with the real one,
    // so a field that one form lacks or words differently shows up as a line that differs.
    TestSupport::TempDir dir;
    // The key is say "hi", a backslash and a tab: characters that both JSON and the text report
    // have to escape. It stands twice to give a duplicate, B adds a state 0, and the missing end
    // tag of the root adds the two errors counted below.
    dir.write("m_products.xml", "<product_evidence>\n"
                                "<answer product_class=\"say &quot;hi&quot;\\&#9;\" state=\"1\"/>\n"
                                "<answer product_class=\"say &quot;hi&quot;\\&#9;\" state=\"2\"/>\n"
                                "<answer product_class=\"B\" state=\"0\"/>\n");
    dir.write("m_events.xml", "<event_evidence><answer source_id=\"S\" event_id=\"x\"/>"
                              "</event_evidence>");
    const std::string model = dir.write("m.net", "");
    // One line per finding, as JSON has one object per finding.
    const CommandResult text = run({model, "--show-all"});
    const CommandResult json = run({model, "--json"});
    // An ASSERT, since two runs that end differently have no common report to compare.
    ASSERT_EQ(json.status, text.status);

    boost::property_tree::ptree document;
    std::istringstream in(json.out);
    // read_json throws on malformed JSON, so this line also tests that the output is well formed.
    boost::property_tree::read_json(in, document);

    // Findings come first and the summary of each file after them, in the order in which the text
    // prints them.
    std::vector<std::string> fromJson;
    for (const auto& [unused, f] : document.get_child("findings"))
        fromJson.push_back(
            f.get<std::string>("file") +
            (f.get<std::string>("line") == "0"
                 ? std::string()
                 : ":" + f.get<std::string>("line") + ":" + f.get<std::string>("column")) +
            ": " + f.get<std::string>("severity") + ": " + f.get<std::string>("message") +
            parserLevelNote(f.get<std::string>("parserLevel", "")) + " [" +
            f.get<std::string>("kind") + "]");
    for (const auto& file : document.get_child("files")) {
        // A plain reference rather than a structured binding: the lambda field below captures it,
        // which C++ did not allow for structured bindings before C++20.
        const auto& s = file.second;
        // Just 1 takes the singular: "1 entry", but "0 entries" and "2 entries".
        const auto count = [](std::size_t n, const char* one, const char* many) {
            return std::to_string(n) + " " + (n == 1 ? one : many);
        };
        // Read as text: boost's numeric extraction trips GCC's maybe-uninitialized warning.
        const auto field = [&](const char* name) {
            return static_cast<std::size_t>(std::stoul(s.get<std::string>(name)));
        };
        // The problems of a file are its errors and warnings together. Notes are left out of that
        // number, so a file that is merely missing shows "0 problems found".
        fromJson.push_back(
            s.get<std::string>("file") + ": " + count(field("entriesRead"), "entry", "entries") +
            " read, " + count(field("distinctKeys"), "distinct key", "distinct keys") + ", " +
            count(field("states"), "state", "states") + ", " +
            count(field("errors") + field("warnings"), "problem", "problems") + " found");
    }
    // Compares all lines of the text, so the text may not say anything that the JSON leaves out,
    // and the order has to agree.
    EXPECT_EQ(fromJson, Tshost::Support::splitLines(text.out));
    EXPECT_EQ(document.get<std::string>("model"), model);
    EXPECT_EQ(document.get<std::string>("errors"), "2"); // the parse message and the early end
    // Each total counts the findings of its severity, and is the files' sum.
    for (const char* severity : {"error", "warning", "note"}) {
        SCOPED_TRACE(severity);
        // The key of a total is the severity with an s: "error" is counted under "errors", both at
        // the top of the document and in each file's object.
        const std::string total = std::string(severity) + "s";
        std::size_t findings = 0;
        for (const auto& [unused, f] : document.get_child("findings"))
            findings += f.get<std::string>("severity") == severity ? 1 : 0;
        std::size_t files = 0;
        for (const auto& [unused, file] : document.get_child("files"))
            files += std::stoul(file.get<std::string>(total));
        EXPECT_EQ(std::stoul(document.get<std::string>(total)), findings);
        EXPECT_EQ(files, findings);
    }
    // The product and event files exist in this test, which leaves one of the three to be noted as
    // missing.
    EXPECT_EQ(document.get<std::string>("notes"), "1"); // the missing extended-error-code file
    // Each file names the question it answers, whether it was read or not.
    std::vector<std::string> questions;
    for (const auto& [unused, file] : document.get_child("files"))
        questions.push_back(file.get<std::string>("file") + " " +
                            file.get<std::string>("question"));
    // The order is fixed as products, events, extended error codes, and the missing file keeps its
    // place in the list.
    EXPECT_EQ(questions, (std::vector<std::string>{dir.file("m_products.xml") + " WHAT_PRODUCT",
                                                   dir.file("m_events.xml") + " WHAT_EVENT",
                                                   dir.file("m_eecs.xml") + " WHAT_EEC"}));
    EXPECT_NE(text.out.find("duplicate key \"say \\\"hi\\\"\\\\\\x09\""), std::string::npos)
        << text.out;
}

// SARIF for CI systems: the same findings as the text, each with its rule, level, file URI and
// place, and every rule with its help text. Read back, since no SARIF schema is packaged.
TEST(CheckCommand, SarifCarriesTheSameFindingsWithTheirRules) {
    TestSupport::TempDir dir;
    // The space in the folder's name is there for the URI, which has to carry it as %20 while the
    // text report shows it as it is.
    std::filesystem::create_directory(dir.file("a b"));
    const std::string folder = dir.file("a b");
    // Digits are unreserved in a URI: they stand as they are.
    std::ofstream(folder + "/m7_products.xml") << "<product_evidence>\n"
                                                  "  <answer product_class=\"A\" state=\"1\"/>\n"
                                                  "  <answer product_class=\"A\" state=\"2\"/>\n"
                                                  "</product_evidence>\n";
    // The temporary stream closes at the end of the statement, so the empty model is on disk
    // before check runs.
    std::ofstream(folder + "/m7.net") << "";
    const std::string model = folder + "/m7.net";
    const CommandResult text = run({model});
    const CommandResult sarif = run({model, "--format", "sarif"});
    ASSERT_EQ(sarif.status, text.status);
    // Both ways of giving the value, after a space and after an equals sign, must produce the same
    // document to the byte.
    EXPECT_EQ(run({model, "--format=sarif"}).out, sarif.out);

    boost::property_tree::ptree log;
    std::istringstream in(sarif.out);
    boost::property_tree::read_json(in, log);
    EXPECT_EQ(log.get<std::string>("version"), "2.1.0");
    EXPECT_NE(log.get<std::string>("$schema").find("sarif-2.1.0"), std::string::npos);
    const auto& runs = log.get_child("runs");
    ASSERT_EQ(runs.size(), 1u);
    const auto& theRun = runs.front().second;
    EXPECT_EQ(theRun.get<std::string>("tool.driver.name"), "tshost check");
    // Kept in the order of the document, because the ruleIndex of a result is a position in this
    // list.
    std::vector<std::string> rules;
    for (const auto& [unused, rule] : theRun.get_child("tool.driver.rules")) {
        rules.push_back(rule.get<std::string>("id"));
        EXPECT_FALSE(rule.get<std::string>("help.text").empty()) << rules.back();
        EXPECT_FALSE(rule.get<std::string>("shortDescription.text").empty()) << rules.back();
    }
    std::vector<std::string> lines;
    // Each result is turned back into the line that the text report prints for it, and its rule is
    // checked on the way.
    for (const auto& [unused, result] : theRun.get_child("results")) {
        const std::string rule = result.get<std::string>("ruleId");
        const auto index =
            static_cast<std::size_t>(std::stoul(result.get<std::string>("ruleIndex")));
        // An ASSERT, because the next line uses the index to read from rules and must not go past
        // its end.
        ASSERT_LT(index, rules.size());
        EXPECT_EQ(rules[index], rule);
        const auto& where =
            result.get_child("locations").front().second.get_child("physicalLocation");
        const std::string uri = where.get<std::string>("artifactLocation.uri");
        // Three slashes: the host part of the file URI is empty and an absolute path follows.
        EXPECT_EQ(uri.rfind("file:///", 0), 0u) << uri;
        EXPECT_NE(uri.find("/a%20b/m7_"), std::string::npos) << uri;
        // Takes the file name after the last slash and puts the real folder before it, which saves
        // decoding %20: a URI that ends in /a%20b/m7_products.xml gives the folder's path and
        // /m7_products.xml.
        std::string line = folder + uri.substr(uri.rfind('/'));
        // A finding about a whole file has no region, and its line then has no position, just as
        // in the text.
        if (const auto region = where.get_child_optional("region"))
            line += ":" + region->get<std::string>("startLine") + ":" +
                    region->get<std::string>("startColumn");
        const std::string level = result.get<std::string>("level");
        lines.push_back(line + ": " + level + ": " + result.get<std::string>("message.text") +
                        " [" + rule + "]");
    }
    std::string fromSarif;
    for (const std::string& line : lines)
        fromSarif += line + "\n";
    // The text goes on with the summaries of the files, which SARIF does not list as results, so
    // only the part as long as the rebuilt lines is compared.
    EXPECT_EQ(text.out.substr(0, fromSarif.size()), fromSarif)
        << "the findings, in the text's order and words";
    // Key A is given twice and the other two mapping files are absent, so both of these kinds must
    // be among the rules.
    EXPECT_NE(std::find(rules.begin(), rules.end(), "duplicate-key"), rules.end());
    EXPECT_NE(std::find(rules.begin(), rules.end(), "file-missing"), rules.end());
}

// Every kind of finding that check reports has its rule in SARIF, with that kind's own title and
// help, and each result points at its rule. One small file per kind.
TEST(CheckCommand, SarifGivesEveryKindReportedItsOwnRule) {
    const std::string root = "<product_evidence>";
    const std::string end = "</product_evidence>\n";
    // A row's file may draw further findings, as the two other mapping files are absent each time;
    // the row asks only that its own kind is among those reported. State 9 is out of range since
    // one key allows just 0 and 1. The encoding-mismatch row declares ISO-8859-1 but holds the
    // bytes C3 BC, which are one letter in UTF-8. The parse-error and content-stops-early rows
    // share their content, as one cut-off file gives both.
    const struct {
        const char* kind;
        const char* file; ///< written beside m.net; empty: none
        std::string content;
        bool folder; ///< a folder in the file's place
    } rows[] = {
        {"duplicate-key", "m_products.xml",
         root + "<answer product_class=\"A\" state=\"1\"/><answer product_class=\"A\"/>" + end,
         false},
        {"case-twin", "m_products.xml",
         root +
             "<answer product_class=\"A\" state=\"1\"/><answer product_class=\"a\" "
             "state=\"2\"/>" +
             end,
         false},
        {"state-zero", "m_products.xml", root + "<answer product_class=\"A\" state=\"0\"/>" + end,
         false},
        {"state-out-of-range", "m_products.xml",
         root + "<answer product_class=\"A\" state=\"9\"/>" + end, false},
        {"state-missing", "m_products.xml", root + "<answer product_class=\"A\"/>" + end, false},
        {"number-format", "m_products.xml",
         root + "<answer product_class=\"A\" state=\"1x\"/>" + end, false},
        {"key-missing", "m_products.xml", root + "<answer state=\"1\"/>" + end, false},
        {"key-white-space", "m_products.xml",
         root + "<answer product_class=\" A\" state=\"1\"/>" + end, false},
        {"eec-comma", "m_eecs.xml",
         "<eec_evidence><answer event_id=\"1\" eec=\"A,B\" state=\"1\"/></eec_evidence>", false},
        {"unknown-attribute", "m_products.xml",
         root + "<answer product_class=\"A\" state=\"1\" colour=\"red\"/>" + end, false},
        {"root-name", "m_products.xml",
         "<products><answer product_class=\"A\" state=\"1\"/></products>", false},
        {"answer-look-alike", "m_products.xml",
         root + "<Answer product_class=\"A\" state=\"1\"/>" + end, false},
        {"nested-answer", "m_products.xml",
         root + "<group><answer product_class=\"A\" state=\"1\"/></group>" + end, false},
        {"ignored-element", "m_products.xml", root + "<note/>" + end, false},
        {"answer-node", "m_products.xml", root + "<?answer?>" + end, false},
        {"misnamed-model", "other_products.xml", root + end, false},
        {"encoding-mismatch", "m_products.xml",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + root +
             "<answer product_class=\"B\xC3\xBCro\" state=\"1\"/>" + end,
         false},
        {"encoding-unavailable", "m_products.xml",
         "<?xml version=\"1.0\" encoding=\"x-no-such-encoding\"?>" + root + end, false},
        {"invalid-utf8", "m_products.xml",
         root + "<answer product_class=\"A\xFF\" state=\"1\"/>" + end, false},
        {"parse-error", "m_products.xml", root + "<answer product_class=\"A\" state=\"1\">", false},
        {"content-stops-early", "m_products.xml", root + "<answer product_class=\"A\" state=\"1\">",
         false},
        {"parser-failure", "m_products.xml", "<?xml version=\"1.7\"?>" + root + end, false},
        {"no-entries", "m_products.xml", root + end, false},
        {"file-missing", "", "", false},
        {"file-unreadable", "m_products.xml", "", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        TestSupport::TempDir dir;
        const std::string model = dir.write("m.net", "");
        // A folder under the file's name exists but cannot be read as a file. An empty name writes
        // nothing, which leaves all three mapping files missing.
        if (row.folder)
            std::filesystem::create_directory(dir.file(row.file));
        else if (*row.file != '\0')
            dir.write(row.file, row.content);
        boost::property_tree::ptree log;
        std::istringstream in(run({model, "--format", "sarif"}).out);
        boost::property_tree::read_json(in, log);
        const auto& theRun = log.get_child("runs").front().second;
        // Compared with the same function that the help links below are built from, so the address
        // is not repeated in the test.
        EXPECT_EQ(theRun.get<std::string>("tool.driver.informationUri"),
                  Tshost::Check::documentationUri());

        std::vector<std::string> rules;
        std::map<std::string, std::string> levels; ///< each rule's severity, as listed
        for (const auto& [unused, rule] : theRun.get_child("tool.driver.rules")) {
            rules.push_back(rule.get<std::string>("id"));
            const std::optional<Tshost::Check::FindingKind> named =
                Tshost::Check::findingKindNamed(rules.back());
            // Must be an ASSERT: the next line dereferences the optional, which is not allowed
            // when no kind has that name.
            ASSERT_TRUE(named) << "a kind without a rule of its own: " << rules.back();
            // The expected title and help come from the table of kinds, so rewording a kind there
            // needs no change here. SARIF carries the help twice, as the full description and as
            // the help text.
            const Tshost::Check::KindDescription* kind = &Tshost::Check::descriptionOf(*named);
            EXPECT_EQ(rule.get<std::string>("shortDescription.text"), kind->title) << rules.back();
            EXPECT_EQ(rule.get<std::string>("fullDescription.text"), kind->help) << rules.back();
            EXPECT_EQ(rule.get<std::string>("help.text"), kind->help) << rules.back();
            EXPECT_EQ(rule.get<std::string>("helpUri"),
                      Tshost::Check::documentationUri() + "#kind-" + rules.back());
            // The results below search this text for their level instead of comparing the two,
            // since one kind can come at more than one level: parse-error is a warning for an
            // attribute declared twice and an error for an unknown entity.
            levels[rules.back()] = std::string(kind->severity);
        }
        std::vector<std::string> reported;
        for (const auto& [unused, result] : theRun.get_child("results")) {
            reported.push_back(result.get<std::string>("ruleId"));
            // The table of kinds says each kind's severity, as --list-kinds shows it.
            EXPECT_NE(levels[reported.back()].find(result.get<std::string>("level")),
                      std::string::npos)
                << reported.back() << " is listed as " << levels[reported.back()];
            const auto index =
                static_cast<std::size_t>(std::stoul(result.get<std::string>("ruleIndex")));
            // Stops before rules is read past its end when an index is wrong.
            ASSERT_LT(index, rules.size()) << reported.back();
            EXPECT_EQ(rules[index], reported.back());
        }
        EXPECT_NE(std::find(reported.begin(), reported.end(), row.kind), reported.end());
    }
}

// A comment right before an entry that names a finding's kind accepts that finding: it no longer
// fails --werror, is counted apart, and is shown on request. Only that entry's findings of the
// kinds named count.
TEST(CheckCommand, ACommentBeforeAnEntryAcceptsItsFindingsOfTheKindsItNames) {
    // In the second row the comment names case-twin and state-zero. The entry has state 0 but no
    // twin, so one finding is accepted and one name is left over, which is a warning: accepted is
    // true, unused is 1, and --werror still fails. A row without a fourth value takes 0 for
    // unused.
    const struct {
        const char* name;
        const char* before; ///< what stands right before the answer-0 entry
        bool accepted;
        /// The kinds it names that accept nothing, each a warning of its own.
        std::size_t unused = 0;
    } rows[] = {
        {"the kind named", "<!-- tshost: accept state-zero -->", true},
        {"among others, with a reason", "<!-- kept: tshost: accept case-twin, state-zero: sic -->",
         true, 1},
        {"across lines", "<!--\n  tshost: accept state-zero\n-->\n  ", true},
        {"another kind", "<!-- tshost: accept duplicate-key -->", false, 1},
        {"the list runs into the comment's end", "<!--tshost: accept state-zero-->", true},
        {"another kind, run into the comment's end", "<!--tshost: accept duplicate-key-->", false,
         1},
        {"a longer name that begins with the kind", "<!-- tshost: accept state-zeros -->", false,
         1},
        {"no mark", "<!-- state-zero -->", false},
        {"another entry between",
         "<!-- tshost: accept state-zero -->\n  <answer product_class=\"B\" state=\"2\"/>", false,
         1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TestSupport::TempDir dir;
        const std::string model = dir.write("m.net", "");
        // The row's text goes between the root's start tag and the entry for A, so the mapping is
        // otherwise the same in each row: one key whose state is 0.
        dir.write("m_products.xml", std::string("<product_evidence>\n  ") + row.before +
                                        "\n  <answer product_class=\"A\" state=\"0\"/>\n"
                                        "</product_evidence>\n");
        const CommandResult plain = run({model, "--werror"});
        // Status 0 takes both: the state-zero warning has to be accepted, and no kind may be named
        // in vain, as that is a warning too.
        EXPECT_EQ(plain.status, row.accepted && row.unused == 0 ? 0 : 1) << plain.out;
        // An accepted finding is left out of the plain report, so its message is absent exactly
        // when the row expects it to be accepted.
        EXPECT_EQ(plain.out.find("state 0 is reserved") == std::string::npos, row.accepted)
            << plain.out;
        // The summary gets this ending when something was accepted; otherwise the line ends
        // without it.
        EXPECT_EQ(plain.out.find(", 1 accepted\n") != std::string::npos, row.accepted) << plain.out;
        // With --show-accepted the message is printed in each row, and the mark after it tells
        // whether it was accepted.
        const CommandResult shown = run({model, "--show-accepted"});
        EXPECT_NE(shown.out.find("state 0 is reserved"), std::string::npos) << shown.out;
        EXPECT_EQ(shown.out.find("[accepted by comment]") != std::string::npos, row.accepted);

        boost::property_tree::ptree document;
        std::istringstream in(run({model, "--json"}).out);
        boost::property_tree::read_json(in, document);
        // Unlike the text, the JSON states the number when it is 0 as well.
        EXPECT_EQ(document.get<std::string>("accepted"), row.accepted ? "1" : "0");
        // Acceptance takes the finding out of the warnings, while each name that accepts nothing
        // adds one. An accepted finding with one name left over gives 0 + 1 = 1; the row that
        // names another kind gives 1 + 1 = 2.
        EXPECT_EQ(std::stoul(document.get<std::string>("warnings")),
                  (row.accepted ? 0u : 1u) + row.unused);
        std::size_t unused = 0;
        for (const auto& [unusedKey, finding] : document.get_child("findings")) {
            const std::string kind = finding.get<std::string>("kind");
            if (kind == "unused-accept")
                ++unused;
            if (kind == "unused-accept" || kind == "file-missing") // the other two files
                continue;
            // Nothing else may be reported, not even in the row with an entry for B: its two keys
            // allow the states 0 to 2, so B's state 2 is in range.
            EXPECT_EQ(kind, "state-zero");
            EXPECT_EQ(finding.get<std::string>("key"), "A");
            EXPECT_EQ(finding.get<std::string>("accepted"), row.accepted ? "true" : "false");
        }
        EXPECT_EQ(unused, row.unused);
    }
}

// A baseline accepts what was there when it was written, matched by file, kind and key: lines
// may move, and only a finding that is new counts.
TEST(CheckCommand, ABaselineAcceptsTheFindingsItRecordsWhereverTheirLinesMove) {
    TestSupport::TempDir dir;
    const std::string model = dir.write("m.net", "");
    // Gives two warnings that the baseline can record: state 0 for A, and the key B given twice.
    const std::string products = "<product_evidence>\n"
                                 "  <answer product_class=\"A\" state=\"0\"/>\n"
                                 "  <answer product_class=\"B\" state=\"1\"/>\n"
                                 "  <answer product_class=\"B\" state=\"2\"/>\n"
                                 "</product_evidence>\n";
    dir.write("m_products.xml", products);
    const std::string baseline = dir.file("baseline.txt");
    // Writing a baseline succeeds although the file has warnings; they are what it is meant to
    // record.
    const CommandResult written = run({model, "--write-baseline", baseline});
    EXPECT_EQ(written.status, 0) << written.err;
    // With both warnings accepted even --werror passes, and the summary still tells how many were
    // set aside.
    const CommandResult before = run({model, "--baseline", baseline, "--werror"});
    EXPECT_EQ(before.status, 0) << before.out;
    EXPECT_NE(before.out.find("0 problems found, 2 accepted"), std::string::npos) << before.out;

    // Two lines on, and a new mistake: only the new one counts.
    std::string edited = "<!-- moved -->\n\n" + products;
    edited.replace(edited.find("</product_evidence>"), 0,
                   "  <answer product_class=\"C\" state=\"0\"/>\n");
    dir.write("m_products.xml", edited);
    const CommandResult after = run({model, "--baseline", baseline, "--werror"});
    // C is not in the baseline, so its state 0 counts and --werror fails on that one finding.
    EXPECT_EQ(after.status, 1);
    EXPECT_NE(after.out.find("state 0 is reserved for no product class: the plug-in answers 0 "
                             "for C"),
              std::string::npos)
        << after.out;
    // A has the same kind of finding as C but a recorded key, so it must stay hidden: the key is
    // part of the match, not just the kind.
    EXPECT_EQ(after.out.find("for A"), std::string::npos) << after.out;
    EXPECT_NE(after.out.find("1 problem found, 2 accepted"), std::string::npos) << after.out;

    dir.write("not-a-baseline.txt", "hello\n");
    // A baseline that is not in the expected form is refused with a message, and one that is
    // absent fails too. Both give status 1, as an unreadable model does, and not the 2 of a usage
    // error.
    const CommandResult bad = run({model, "--baseline", dir.file("not-a-baseline.txt")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("not a baseline that check wrote"), std::string::npos) << bad.err;
    EXPECT_EQ(run({model, "--baseline", dir.file("absent.txt")}).status, 1);
}

// The plug-in prints a warning of the parser as it prints a fatal error; the report tells them
// apart, in the text and in the JSON.
TEST(CheckCommand, SaysWhichLevelTheParserGaveEachParseMessage) {
    TestSupport::TempDir dir;
    dir.write("m_products.xml", "<!DOCTYPE product_evidence [<!ATTLIST answer state CDATA \"1\">\n"
                                "<!ATTLIST answer state CDATA \"2\">]>\n"
                                "<product_evidence><answer product_class=\"A\"/>&x;"
                                "</product_evidence>\n");
    const std::string model = dir.write("m.net", "");
    const std::string file = dir.file("m_products.xml");
    const CommandResult text = run({model});
    EXPECT_NE(
        text.out.find(file +
                      ":2:23: warning: attribute 'state' has already been declared "
                      "for element 'answer' (the parser's warning: it reads on) [parse-error]\n"),
        std::string::npos)
        << text.out;
    // The same holds here: the root's start tag takes 18 columns and the entry 27, so &x; fills
    // columns 46 to 48 and the error is placed at 49.
    EXPECT_NE(text.out.find(file + ":3:49: error: entity 'x' not found (the parser's fatal "
                                   "error: it reads no further) [parse-error]\n"),
              std::string::npos)
        << text.out;

    boost::property_tree::ptree document;
    std::istringstream in(run({model, "--json"}).out);
    boost::property_tree::read_json(in, document);
    std::vector<std::string> levels;
    for (const auto& [unused, f] : document.get_child("findings")) {
        const std::string level = f.get<std::string>("parserLevel", "");
        // Compares two truth values, so it works both ways: a parse error must name a level, and a
        // finding of another kind must not have one.
        EXPECT_EQ(level.empty(), f.get<std::string>("kind") != "parse-error")
            << f.get<std::string>("message");
        if (!level.empty())
            levels.push_back(f.get<std::string>("severity") + " " + level);
    }
    // Each string is check's own severity followed by the parser's level. A fatal error of the
    // parser becomes an error, its warning stays a warning, and the two come in the order of the
    // file.
    EXPECT_EQ(levels, (std::vector<std::string>{"warning warning", "error fatal error"}));
}

TEST(CheckCommand, DoubleDashEndsTheOptionsAndMissingFilesUseOneState) {
    TestSupport::TempDir dir;
    // One key gives the question two states, 0 and 1, so state 2 is outside. The error is expected
    // at column 45, where the attribute state begins: 18 columns for the root's start tag and 26
    // for the entry up to that name.
    dir.write("-x_products.xml",
              "<product_evidence><answer product_class=\"A\" state=\"2\"/></product_evidence>");
    dir.write("-x.net", "");
    // The names have to begin with a dash, which a path with a folder before it would not, so both
    // runs are made from inside the folder. The current folder belongs to the whole process and is
    // put back before the checks, while dir still exists.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const CommandResult option = run({"-x.net"});
    const CommandResult model = run({"--", "-x.net"});
    std::filesystem::current_path(before);

    // Without "--" the same name is taken for an option, a usage error.
    EXPECT_EQ(option.status, 2);
    EXPECT_NE(option.err.find("unknown option '-x.net'"), std::string::npos) << option.err;
    // The one entry's state 2 is not one of the two states its table gives the question: an error.
    EXPECT_EQ(model.status, 1) << model.err;
    // A missing file leaves the question only its state 0.
    EXPECT_EQ(
        model.out,
        "-x_products.xml:1:45: error: state 2 is not one of the 2 states that WHAT_PRODUCT has "
        "(0 to 1, one per distinct key and 0 for none): the host gets a state the question "
        "does not have [state-out-of-range]\n"
        "-x_events.xml: note: no such file: WHAT_EVENT answers only state 0 (no event) "
        "for this model [file-missing]\n"
        "-x_eecs.xml: note: no such file: WHAT_EEC answers only state 0 (no extended "
        "error code) for this model [file-missing]\n"
        "-x_products.xml: 1 entry read, 1 distinct key, 2 states, 1 problem found\n"
        "-x_events.xml: 0 entries read, 0 distinct keys, 1 state, 0 problems found\n"
        "-x_eecs.xml: 0 entries read, 0 distinct keys, 1 state, 0 problems found\n");
}

} // namespace
