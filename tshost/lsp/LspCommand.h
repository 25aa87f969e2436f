#pragma once

#include <string>
#include <vector>

namespace Tshost {

/// One-line summary of `tshost lsp`, for the tool's help.
extern const char* const kLspSummary;

/// `tshost lsp [--pause MS]`: a language server for mapping files over standard input and
/// output; `argv` is the whole command line. Answers 0 when the client shut it down before its
/// exit, 1 when it ended otherwise, 2 for a wrong command line.
int lspCommand(const std::vector<std::string>& argv);

} // namespace Tshost
