#pragma once

#include <string>
#include <vector>

namespace Bench {

/// How a program that the benchmark ran ended.
struct ProgramRun {
    int exitStatus = -1; ///< -1 when it did not exit normally
    std::string output;  ///< its standard output and standard error, as written
};

/// Runs `program` with `arguments` (argv[1] on) and waits for it. Its standard output and
/// standard error go into one temporary file, so that nothing it writes reaches the report.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments);

} // namespace Bench
