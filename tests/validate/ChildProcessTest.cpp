// Starting a child process (support/ChildProcess.h): a start that fails for want of resources
// is tried again, one that cannot succeed is not, and a start that failed is never taken for
// the program's own exit status, 126 and 127 included.

#include "support/ChildProcess.h"
#include "ChildBody.h"
#include "FailedStarts.h"
#include "support/ModulePath.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using namespace std::chrono_literals;
using Tshost::Support::ChildRun;
using Tshost::Support::StartFault;

// The test program is its own child: a row's `self` is this executable, and the name here has to
// match the one given to `ChildBody::arguments` below. A missing argument makes `at` throw, while
// text that is no number makes `atoi` give 0, which would look like a clean exit.
const TestSupport::ChildBody kExitsWith("exits-with", [](const std::vector<std::string>& args) {
    return std::atoi(args.at(0).c_str());
});

// The minimum keeps the unsigned subtraction from wrapping when the text is shorter than the
// length asked for, which would make `substr` throw. A length of 0 gives an empty string, so a row
// without a `descriptionEnd` matches any description.
std::string endsWith(const std::string& text, std::size_t length) {
    return text.substr(text.size() - std::min(length, text.size()));
}

// Shells report 126 and 127 for a command that cannot be run or found, so a child that exits with
// them itself must still come back as Exited.
TEST(ChildProcess, AStartThatFailsIsNeverTheProgramsExitStatus) {
    const std::string self = Tshost::Support::executablePath();
    const std::string missing = self + ".missing";
    struct Fault {
        // How many starts fail in a row: 2 lets the third succeed, and -1 is used for a failure at
        // every start.
        int count;
        StartFault fault;
    };
    const struct {
        const char* name;
        std::string program;
        const char* status; ///< the child's own exit status
        std::optional<Fault> fault;
        ChildRun::End end;
        int code;              ///< when Exited
        int starts;            ///< starts tried
        bool shortOfResources; ///< NotStarted for want of resources
        std::string descriptionStart;
        std::string descriptionEnd;
    } rows[] = {
        {"its own 126", self, "126", std::nullopt, ChildRun::End::Exited, 126, 1, false,
         "the process ended with status 126", ""},
        {"its own 127", self, "127", std::nullopt, ChildRun::End::Exited, 127, 1, false,
         "the process ended with status 127", ""},
        {"no such program", missing, "0", std::nullopt, ChildRun::End::NotStarted, 0, 1, false,
         "cannot start '" + missing + "': ", ""},
        {"short of resources twice, then started", self, "0", Fault{2, StartFault::WantOfResources},
         ChildRun::End::Exited, 0, 3, false, "the process ended with status 0", ""},
        {"short of resources at every start", self, "0", Fault{-1, StartFault::WantOfResources},
         ChildRun::End::NotStarted, 0, Tshost::Support::kStartAttempts, true,
         "cannot start '" + self + "': ",
         " (" + std::to_string(Tshost::Support::kStartAttempts) + " starts tried)"},
        {"refused once, not tried again", self, "0", Fault{1, StartFault::Refused},
         ChildRun::End::NotStarted, 0, 1, false, "cannot start '" + self + "': ", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Made before the child is started and destroyed at the end of each pass, so no row runs
        // with the failures of the one before.
        std::optional<ValidateTest::FailedStarts> failing;
        if (row.fault)
            failing.emplace(row.fault->count, row.fault->fault);
        const auto begun = std::chrono::steady_clock::now();
        const ChildRun run = Tshost::Support::runChild(
            row.program, TestSupport::ChildBody::arguments("exits-with", {row.status}), 60s);
        const auto took = std::chrono::steady_clock::now() - begun;
        EXPECT_EQ(run.end, row.end) << run.description;
        EXPECT_EQ(run.code, row.code);
        EXPECT_EQ(run.starts, row.starts);
        EXPECT_EQ(run.shortOfResources, row.shortOfResources);
        EXPECT_EQ(run.description.substr(0, row.descriptionStart.size()), row.descriptionStart)
            << run.description;
        EXPECT_EQ(endsWith(run.description, row.descriptionEnd.size()), row.descriptionEnd)
            << run.description;
        // The system's reason follows the program's name.
        if (row.end == ChildRun::End::NotStarted) {
            // Strictly longer, since both ends may match with nothing between them.
            EXPECT_GT(run.description.size(),
                      row.descriptionStart.size() + row.descriptionEnd.size());
        }
        // A start short of resources waits before it is tried again, the pause doubling.
        if (row.starts > 1) {
            // Only the gaps between starts count: three starts have two pauses, 1 + 2 = 3 times
            // the first one.
            auto pauses = 0ms;
            for (int start = 1; start < row.starts; ++start)
                pauses += Tshost::Support::kFirstRestartPause * (1 << (start - 1));
            // A lower bound only, as the time measured also holds the starts themselves and the
            // child's run.
            EXPECT_GE(took, pauses);
        }
    }
}

} // namespace
