#pragma once

// A finding's kind as GoogleTest shows it in a failed check: by its name, not its number.

#include "check/FindingKinds.h"

#include <ostream>

namespace Tshost::Check {

inline void PrintTo(FindingKind kind, std::ostream* out) {
    *out << nameOf(kind);
}

} // namespace Tshost::Check
