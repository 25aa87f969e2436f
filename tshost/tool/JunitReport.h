#pragma once

// `batch --expect --junit FILE`: the comparison as JUnit XML, which CI systems show as test
// results: one test case per row, one failure per question whose state differs.

#include "support/OutputFile.h"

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

    /// Prepares the report for `path`; throws a failure naming the file when it cannot be made.
    explicit JunitReport(const std::string& path);

    /// Adds the test case `name` (a row, as "cases.csv:LINE") with its failures, none when the
    /// row holds.
    void addCase(const std::string& name, const std::vector<Failure>& failures);
    /// Writes the report, named `suite` (the cases file), and makes it visible.
    void commit(const std::string& suite);

private:
    Support::OutputFile output_;
    std::string cases_; ///< the <testcase> elements so far
    std::size_t count_ = 0;
    std::size_t failing_ = 0;
};

} // namespace Tshost
