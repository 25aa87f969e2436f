#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace Tshost {

/// One-line summary of `tshost validate`, for the tool's help.
extern const char* const kValidateSummary;

/// `tshost validate PLUGIN`, given the arguments after "validate": checks the plug-in at PLUGIN
/// against the rules of the contract and writes a pass, fail or skip line per rule to `out`,
/// usage problems to `err`. Answers 0 when no rule fails, 1 otherwise, 2 for a wrong command line.
int runValidateCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

/// `runValidateCommand` on standard output and standard error; `argv` is the whole command line,
/// "tshost validate ...", as the tool hands it to its subcommands.
int validateCommand(const std::vector<std::string>& argv);

} // namespace Tshost
