#pragma once

#include <string>

namespace Tshost {

/// The closing part of `tshost --help`: exit status, environment, files, examples and related
/// reading, each under its label ("Exit status:") as entries of two columns. The manual page
/// makes a section of each.
std::string helpTopics();

} // namespace Tshost
