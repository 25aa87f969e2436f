// Calls made in a process of their own (support/IsolatedCall.h), on both platforms the test
// program started again: what the call answers comes back whole whatever the plug-in prints, and
// a child that crashes, throws or never returns is reported with the plug-in call it was in.

#include "support/IsolatedCall.h"
#include "ChildBody.h"
#include "FailedStarts.h"
#include "norvik/collector/EvidenceCollector.h"
#include "support/ModulePath.h"
#include "support/PluginLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

using namespace std::chrono_literals;
using Tshost::Support::answerIsolated;

std::string brokenPlugin(const char* variant) {
    return std::string(BROKEN_PLUGIN_DIR) + "/broken_plugin_" + variant + PLUGIN_SUFFIX;
}

// An answer with a line break, a control character and a zero byte in it.
constexpr char kAnswer[] = "two\nlines \x01 and a zero \0 byte";

std::string answerText() {
    return std::string(kAnswer, sizeof kAnswer - 1);
}

// Each body is one child: its first argument, when it has one, is the plug-in it loads.
const TestSupport::ChildBody kAnswers("answers", [](const std::vector<std::string>&) {
    return answerIsolated([] { return answerText(); });
});

const TestSupport::ChildBody kPrints("prints", [](const std::vector<std::string>&) {
    return answerIsolated([] {
        std::printf("printed through stdio\n");
        std::cout << "and through the stream" << std::endl;
        return std::string("the answer");
    });
});

const TestSupport::ChildBody kThrows("throws", [](const std::vector<std::string>&) {
    return answerIsolated([]() -> std::string { throw std::runtime_error("no such table"); });
});

const TestSupport::ChildBody kSleeps("sleeps", [](const std::vector<std::string>&) {
    return answerIsolated([] {
        for (volatile bool forever = true; forever;) {
        }
        return std::string();
    });
});

const TestSupport::ChildBody
    kLoopsInGetState("loops-in-getState", [](const std::vector<std::string>& arguments) {
        const Tshost::Support::PluginLibrary library(arguments.at(0));
        return answerIsolated([&] {
            const Tshost::Support::Collector root = library.create();
            Norvik::EvidenceCollector* leaf = root->getChild(0);
            Tshost::Support::enterCall("getState");
            return std::to_string(leaf->getState());
        });
    });

const TestSupport::ChildBody
    kUnloadsNull("unloads-null", [](const std::vector<std::string>& arguments) {
        const Tshost::Support::PluginLibrary library(arguments.at(0));
        return answerIsolated([&] {
            library.unload(nullptr);
            return std::string("unloaded");
        });
    });

TEST(IsolatedCall, AnswersComeBackWholeAndFaultsNameTheirCall) {
    const struct {
        const char* body;
        std::string plugin;
        std::chrono::milliseconds limit;
        bool completed;
        std::string text;         ///< the answer, when completed
        std::string failureStart; ///< the failure begins so
        std::string failureEnd;   ///< and ends so
    } rows[] = {
        {"answers", "", 30s, true, answerText(), "", ""},
        {"prints", "", 30s, true, "the answer", "", ""},
        {"throws", "", 30s, false, "", "an exception left the check: no such table", ""},
        {"sleeps", "", 2500ms, false, "", "the process took longer than 2.5 s and was ended", ""},
        {"loops-in-getState", brokenPlugin("loops_state"), 5s, false, "",
         "getState did not return within 5 s", ""},
        {"unloads-null", brokenPlugin("unload_null"), 30s, false, "", "the process ",
         " in norvikUnloadPlugin"},
    };
    // The limits leave the child time to start: seconds under wine, with other tests running.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.body);
        std::vector<std::string> arguments;
        if (!row.plugin.empty())
            arguments.push_back(row.plugin);
        const auto start = std::chrono::steady_clock::now();
        const Tshost::Support::IsolatedResult result = Tshost::Support::runIsolated(
            TestSupport::ChildBody::arguments(row.body, arguments), row.limit);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_TRUE(result.started) << result.failure;
        EXPECT_EQ(result.completed, row.completed) << result.failure;
        EXPECT_EQ(result.text, row.text);
        EXPECT_EQ(result.failure.substr(0, row.failureStart.size()), row.failureStart)
            << result.failure;
        ASSERT_GE(result.failure.size(), row.failureEnd.size());
        EXPECT_EQ(result.failure.substr(result.failure.size() - row.failureEnd.size()),
                  row.failureEnd)
            << result.failure;
        // A child past its limit is ended then, not when it would finish.
        EXPECT_LT(took, row.limit + 20s);
    }
}

// No process for the call is no fault of the code it would have called: the result says it was
// not started, and why.
TEST(IsolatedCall, ACallWithoutAProcessIsNotStarted) {
    const ValidateTest::FailedStarts failing(-1, Tshost::Support::StartFault::Refused);
    const Tshost::Support::IsolatedResult result =
        Tshost::Support::runIsolated(TestSupport::ChildBody::arguments("answers"), 30s);
    EXPECT_FALSE(result.started);
    EXPECT_FALSE(result.completed);
    EXPECT_EQ(result.text, "");
    const std::string start = "cannot start '" + Tshost::Support::executablePath() + "': ";
    EXPECT_EQ(result.failure.substr(0, start.size()), start) << result.failure;
}

TEST(IsolatedCall, OutsideAChildEnteringACallDoesNothing) {
    // Nothing may reach standard output: a host's output is its own.
    testing::internal::CaptureStdout();
    Tshost::Support::enterCall("getState");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

} // namespace
