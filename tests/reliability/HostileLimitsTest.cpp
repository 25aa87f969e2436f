// Mapping files that only the parser's limits stop: nested entity expansion, the per-parse
// memory budget, deep nesting, a large file. Each is read by the built plug-in, as a host drives
// it, in a process of its own (this program started again), so that a limit that does not hold
// costs a child, and so that the limits are shown to hold in the module on every platform: each
// reading comes back within its time and memory, with a sane table, nothing in the host log and
// nothing on standard output but well-formed parse-error lines.

#include "ChildBody.h"
#include "HostileFiles.h"
#include "ReliabilitySupport.h"
#include "TestSupport.h"
#include "support/ChildProcess.h"
#include "support/ModulePath.h"
#include "support/StdoutRedirect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Hostile::answer;
using Hostile::Lookup;

// The child: reads "<DIR>/m.net" once and reports, one item a line, the state count, the state
// of each product class given after DIR, the number of host log messages and each of them (its
// level, then its text), then what the plug-in wrote to standard output.
const TestSupport::ChildBody kRead("hostile-read", [](const std::vector<std::string>& arguments) {
    std::vector<Lookup> lookups;
    for (std::size_t i = 1; i < arguments.size(); ++i)
        lookups.push_back({arguments[i], {}});
    const Tshost::Support::PluginLibrary plugin(PLUGIN_PATH);
    TestSupport::LogCapture log;
    Hostile::Reading reading;
    std::string out;
    {
        Tshost::Support::StdoutRedirect capture;
        reading = Hostile::readOnce(plugin, arguments.at(0), lookups);
        out = capture.stop();
    }
    std::cout << "states " << reading.states << "\nfound";
    for (const std::int32_t state : reading.found)
        std::cout << ' ' << state;
    std::cout << "\nlog " << log.entries().size() << "\n";
    for (const TestSupport::LogEntry& entry : log.entries())
        std::cout << entry.level << ' ' << entry.text << "\n";
    std::cout << out;
    std::cout.flush();
    return 0;
});

enum class Output {
    Nothing,    ///< standard output stays empty
    ParseLines, ///< one or more parse-error lines
};

struct LimitCase {
    const char* name;
    std::function<std::string()> content; ///< the product mapping file
    std::int32_t states;
    std::vector<Lookup> lookups;
    Output output;
    std::chrono::milliseconds bound;
    std::size_t memoryBoundMb; ///< the child's peak resident memory, without sanitizers
    /// What the leaf's one level-1 message says after the file's name when the parse gives up;
    /// null when the host log stays empty.
    const char* loadFailure = nullptr;
};

// Ten levels of ten references each: 10^10 copies of the innermost text if nothing stopped the
// parser. A short text runs into the expansion limit, a fatal error that keeps what came before;
// a long one runs out of the parse's memory budget first, which costs the document.
std::function<std::string()> laughs(std::size_t leaf, bool inAttribute) {
    return [leaf, inAttribute] {
        std::string dtd = "<!ENTITY e0 \"" + std::string(leaf, 'A') + "\">\n";
        for (int level = 1; level <= 10; ++level) {
            dtd += "<!ENTITY e" + std::to_string(level) + " \"";
            for (int i = 0; i < 10; ++i)
                dtd += "&e" + std::to_string(level - 1) + ";";
            dtd += "\">\n";
        }
        const std::string use = inAttribute ? "<answer product_class=\"&e10;\" state=\"9\"/>"
                                            : "<answer product_class=\"L\" state=\"9\">"
                                              "&e10;</answer>";
        return "<?xml version=\"1.0\"?>\n<!DOCTYPE product_evidence [\n" + dtd +
               "]>\n<product_evidence>\n" + answer("A", 1) + use + "\n</product_evidence>\n";
    };
}

std::vector<LimitCase> limitCases() {
    const std::vector<Lookup> none = {{"A", {0}}};
    const char* const overBudget = "': the file needs more memory than the parse's limit of ";
    return {
        {"nested entity expansion of a short text",
         laughs(10, false),
         3,
         {{"A", {1}}, {"L", {9}}},
         Output::ParseLines,
         10s,
         256},
        {"nested entity expansion of a 32 KB text in content", laughs(32768, false), 1, none,
         Output::Nothing, 10s, 256, overBudget},
        {"nested entity expansion of a 32 KB text in an attribute", laughs(32768, true), 1, none,
         Output::Nothing, 10s, 256, overBudget},
        // Each use is expanded in place: 640 MB of text from a 700 KB file, beyond the budget
        // that the parse's memory is held to.
        {"a 32 KB internal entity in 20,000 entries",
         [] {
             std::string body;
             for (int i = 0; i < 20000; ++i)
                 body += "<answer product_class=\"C" + std::to_string(i) + "\" state=\"1\">&big;" +
                         "</answer>\n";
             return "<?xml version=\"1.0\"?>\n<!DOCTYPE product_evidence [\n<!ENTITY big \"" +
                    std::string(32768, 'B') + "\">\n]>\n<product_evidence>\n" + body +
                    "</product_evidence>\n";
         },
         1,
         {{"C0", {0}}, {"C19999", {0}}},
         Output::Nothing,
         30s,
         512,
         overBudget},
        {"50 MB attribute value",
         [] {
             return Hostile::productFile(answer(std::string(50 << 20, 'x'), 3) + answer("B", 2));
         },
         3,
         {{"B", {2}}, {"x", {0}}},
         Output::Nothing,
         60s,
         1024},
        {"100,000 levels of nested elements",
         [] {
             std::string body = answer("A", 1);
             for (int i = 0; i < 100000; ++i)
                 body += "<level n=\"" + std::to_string(i) + "\">";
             body += answer("Deep", 9);
             for (int i = 0; i < 100000; ++i)
                 body += "</level>";
             return Hostile::productFile(body + answer("B", 2));
         },
         3,
         {{"A", {1}}, {"B", {2}}, {"Deep", {0}}},
         Output::Nothing,
         30s,
         512},
    };
}

TEST(HostileLimits, HoldInTheModuleInAProcessOfItsOwn) {
    for (const LimitCase& row : limitCases()) {
        SCOPED_TRACE(row.name);
        TestSupport::TempDir dir;
        Hostile::writeMappingFile(dir.path(), row.content());
        std::vector<std::string> arguments{dir.path()};
        for (const Lookup& lookup : row.lookups)
            arguments.push_back(lookup.productClass);
        // The bound, and as long again for the child's start, before it is ended.
        const Tshost::Support::ChildRun run = Tshost::Support::runChild(
            Tshost::Support::executablePath(),
            TestSupport::ChildBody::arguments("hostile-read", arguments), 2 * row.bound);
        ASSERT_EQ(run.end, Tshost::Support::ChildRun::End::Exited) << run.description;
        ASSERT_EQ(run.code, 0) << run.output;
        EXPECT_LE(run.seconds.count(), std::chrono::duration<double>(row.bound).count());
        if (run.peakMemoryBytes != 0 && !Reliability::sanitized()) {
            EXPECT_LE(run.peakMemoryBytes >> 20, row.memoryBoundMb);
        }

        std::istringstream report(run.output);
        std::string word;
        std::int32_t states = -1;
        report >> word >> states;
        EXPECT_EQ(states, row.states);
        report >> word;
        ASSERT_EQ(word, "found");
        for (const Lookup& lookup : row.lookups) {
            std::int32_t found = -1;
            report >> found;
            EXPECT_NE(std::find(lookup.allowed.begin(), lookup.allowed.end(), found),
                      lookup.allowed.end())
                << lookup.productClass << " answered " << found;
        }
        std::size_t logged = 1;
        report >> word >> logged;
        report.ignore(1);
        std::vector<std::string> messages(logged);
        for (std::string& message : messages)
            std::getline(report, message);
        if (row.loadFailure == nullptr) {
            EXPECT_EQ(logged, 0u) << "host log messages";
        } else {
            ASSERT_EQ(logged, 1u) << "one message, from the leaf that read the file";
            EXPECT_EQ(messages[0].rfind("1 Error loading '", 0), 0u) << messages[0];
            EXPECT_NE(messages[0].find(row.loadFailure), std::string::npos) << messages[0];
        }
        const std::string out(std::istreambuf_iterator<char>(report), {});
        if (row.output == Output::Nothing) {
            EXPECT_EQ(out, "");
        } else {
            EXPECT_FALSE(out.empty());
            EXPECT_TRUE(Hostile::allParseLines(out)) << out.substr(0, 2000);
        }
        std::printf("hostile limit: %-58s %8.3f s  peak %7.1f MiB\n", row.name, run.seconds.count(),
                    static_cast<double>(run.peakMemoryBytes) / (1 << 20));
    }
}

} // namespace
