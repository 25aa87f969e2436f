#pragma once

#include <string>

namespace Tshost::Support {

/// The name of the machine the tool runs on, UTF-8, as reports name it; "localhost" when the
/// system gives none.
std::string hostName();

} // namespace Tshost::Support
