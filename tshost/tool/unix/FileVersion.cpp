#include "FileVersion.h"

// Libraries here carry no version resource of their own.
std::optional<std::string> Tshost::fileVersion(const std::string& /*path*/) {
    return std::nullopt;
}
