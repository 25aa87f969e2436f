#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace Tshost {

/// One-line summary of `tshost check`, for the tool's help.
extern const char* const kCheckSummary;

/// `tshost check MODEL_FILE [--json] [--werror]`, given the arguments after "check": checks the
/// model's three mapping files and writes the report to `out`, usage problems to `err`.
/// Answers 0 when there is no error (with --werror, no warning either), 1 otherwise, 2 for a
/// wrong command line.
int runCheckCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// `runCheckCommand` on standard output and standard error; `argv` is the whole command line,
/// "tshost check ...", as the tool hands it to its subcommands.
int checkCommand(const std::vector<std::string>& argv);

} // namespace Tshost
