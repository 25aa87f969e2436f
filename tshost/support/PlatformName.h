#pragma once

namespace Tshost::Support {

/// The platform this build runs on, as a report names it: "Linux", "Windows".
const char* platformName();

} // namespace Tshost::Support
