#pragma once

// `batch --expect --junit FILE`: the comparison as JUnit XML, which CI systems show as test
// results: one test case per row, with the time it took and one failure that names each
// question whose state differs; the suite with its time, when it started and on which machine.
// The form is the strict one of Ant's JUnit schema.

#include "support/OutputFile.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace Tshost {

class JunitReport {
public:
    /// One question whose recorded state differs from the plug-in's.
    struct Failure {
        std::string question; ///< "WHAT_PRODUCT"
        std::string expected; ///< as recorded, UTF-8; empty when the field is empty
        std::string got;
    };

    /// Prepares the report for `path`, and starts the suite's clock; throws a failure naming
    /// the file when it cannot be made.
    explicit JunitReport(const std::string& path);

    /// Adds the test case `name` (a row, as "cases.csv:LINE KEY=VALUE ...") with its failures,
    /// none when the row holds. Its time is the time since the case before it (or the suite's
    /// start): the row's reading and running.
    void addCase(const std::string& name, const std::vector<Failure>& failures);
    /// Writes the report, named `suite` (the cases file), and makes it visible.
    void commit(const std::string& suite);

private:
    using Clock = std::chrono::steady_clock;

    Support::OutputFile output_;
    std::string timestamp_; ///< when the suite started, UTC, without a zone as the schema wants
    Clock::time_point started_;
    Clock::time_point lastCase_;
    std::string cases_; ///< the <testcase> elements so far
    std::size_t count_ = 0;
    std::size_t failing_ = 0;
};

} // namespace Tshost
