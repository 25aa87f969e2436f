#pragma once

namespace Tshost::Support {

/// The tool's version, "MAJOR.MINOR.PATCH": the CMake project's, the one place it is written.
const char* toolVersion();

} // namespace Tshost::Support
