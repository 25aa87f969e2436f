// The command line: usage errors, exit statuses, and the JSON form of the same report.

#include "check/CheckCommand.h"
#include "TestSupport.h"
#include "support/ParseLines.h"

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct CommandResult {
    int status;
    std::string out;
    std::string err;
};

CommandResult run(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = Tshost::runCheckCommand(args, out, err);
    return {status, out.str(), err.str()};
}

TEST(CheckCommand, UsageErrorsExitWithTwo) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        const char* says;
    } rows[] = {
        {"no model", {}, "tshost: check: no model file given (see 'tshost check --help')"},
        {"unknown option", {"m.net", "--verbose"}, "unknown option '--verbose'"},
        {"two models", {"a.net", "b.net"}, "one model file at a time, not 2"},
        {"a name that is not UTF-8", {"m\xFF.net"}, "not valid UTF-8 (byte 1)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CommandResult result = run(row.args);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(row.says), std::string::npos) << result.err;
    }
    const CommandResult help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("usage: tshost check MODEL_FILE [--json] [--werror]\n", 0), 0u);
}

TEST(CheckCommand, ExitStatusFollowsTheWorstFinding) {
    const std::string clean = "<product_evidence><answer product_class=\"A\" state=\"1\"/>"
                              "</product_evidence>";
    const std::string warning = "<product_evidence><answer product_class=\"A\" state=\"0\"/>"
                                "</product_evidence>";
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
        const std::string model = dir.write("m.net", "");
        EXPECT_EQ(run({model}).status, row.status);
        EXPECT_EQ(run({"--werror", model}).status, row.statusWithWerror);
        EXPECT_EQ(run({model, "--json", "--werror"}).status, row.statusWithWerror);
    }
}

// As run does: a model file that is not there (a typo in a job) or is a folder fails, with or
// without --werror, and names the file; the mapping files are not looked at.
TEST(CheckCommand, AModelFileThatCannotBeReadIsAnError) {
    TestSupport::TempDir dir;
    dir.write("m_products.xml", "<product_evidence/>");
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
        for (const std::vector<std::string>& args : {std::vector<std::string>{row.model},
                                                     {row.model, "--werror"},
                                                     {row.model, "--json"}}) {
            const CommandResult result = run(args);
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.out, "");
            EXPECT_EQ(result.err, "tshost: cannot read model file '" + row.model + row.says);
        }
    }
}

// Findings about a whole file carry no position: "FILE: note: ...", never "FILE:0:0:".
TEST(CheckCommand, FileWideFindingsHaveNoPosition) {
    TestSupport::TempDir dir;
    const std::string model = dir.write("m.net", "");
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

// The JSON document holds the same findings and summaries as the text, escapes included.
TEST(CheckCommand, JsonCarriesTheSameReport) {
    TestSupport::TempDir dir;
    dir.write("m_products.xml", "<product_evidence>\n"
                                "<answer product_class=\"say &quot;hi&quot;\\&#9;\" state=\"1\"/>\n"
                                "<answer product_class=\"say &quot;hi&quot;\\&#9;\" state=\"2\"/>\n"
                                "<answer product_class=\"B\" state=\"0\"/>\n");
    dir.write("m_events.xml", "<event_evidence><answer source_id=\"S\" event_id=\"x\"/>"
                              "</event_evidence>");
    const std::string model = dir.write("m.net", "");
    const CommandResult text = run({model});
    const CommandResult json = run({model, "--json"});
    ASSERT_EQ(json.status, text.status);

    boost::property_tree::ptree document;
    std::istringstream in(json.out);
    boost::property_tree::read_json(in, document);

    std::vector<std::string> fromJson;
    for (const auto& [unused, f] : document.get_child("findings"))
        fromJson.push_back(
            f.get<std::string>("file") +
            (f.get<std::string>("line") == "0"
                 ? std::string()
                 : ":" + f.get<std::string>("line") + ":" + f.get<std::string>("column")) +
            ": " + f.get<std::string>("severity") + ": " + f.get<std::string>("message"));
    for (const auto& file : document.get_child("files")) {
        const auto& s = file.second;
        const auto count = [](std::size_t n, const char* one, const char* many) {
            return std::to_string(n) + " " + (n == 1 ? one : many);
        };
        // Read as text: boost's numeric extraction trips GCC's maybe-uninitialized warning.
        const auto field = [&](const char* name) {
            return static_cast<std::size_t>(std::stoul(s.get<std::string>(name)));
        };
        fromJson.push_back(
            s.get<std::string>("file") + ": " + count(field("entriesRead"), "entry", "entries") +
            " read, " + count(field("distinctKeys"), "distinct key", "distinct keys") + ", " +
            count(field("states"), "state", "states") + ", " +
            count(field("errors") + field("warnings"), "problem", "problems") + " found");
    }
    EXPECT_EQ(fromJson, Tshost::Support::splitLines(text.out));
    EXPECT_EQ(document.get<std::string>("model"), model);
    EXPECT_EQ(document.get<std::string>("errors"), "2"); // the parse message and the early end
    EXPECT_NE(text.out.find("duplicate key \"say \\\"hi\\\"\\\\\\x09\""), std::string::npos)
        << text.out;
}

TEST(CheckCommand, DoubleDashEndsTheOptionsAndMissingFilesUseOneState) {
    TestSupport::TempDir dir;
    dir.write("-x_products.xml",
              "<product_evidence><answer product_class=\"A\" state=\"2\"/></product_evidence>");
    dir.write("-x.net", "");
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const CommandResult option = run({"-x.net"});
    const CommandResult model = run({"--", "-x.net"});
    std::filesystem::current_path(before);

    EXPECT_EQ(option.status, 2);
    EXPECT_NE(option.err.find("unknown option '-x.net'"), std::string::npos) << option.err;
    // The one entry's state 2 is not one of the two states its table gives the question: an error.
    EXPECT_EQ(model.status, 1) << model.err;
    // A missing file leaves the question only its state 0.
    EXPECT_EQ(
        model.out,
        "-x_products.xml:1:45: error: state 2 is not one of the 2 states that WHAT_PRODUCT has "
        "(0 to 1, one per distinct key and 0 for none): the host gets a state the question "
        "does not have\n"
        "-x_events.xml: note: no such file: WHAT_EVENT answers only state 0 (no event) "
        "for this model\n"
        "-x_eecs.xml: note: no such file: WHAT_EEC answers only state 0 (no extended "
        "error code) for this model\n"
        "-x_products.xml: 1 entry read, 1 distinct key, 2 states, 1 problem found\n"
        "-x_events.xml: 0 entries read, 0 distinct keys, 1 state, 0 problems found\n"
        "-x_eecs.xml: 0 entries read, 0 distinct keys, 1 state, 0 problems found\n");
}

} // namespace
