#pragma once

// The child-process seam of the tests: starts that fail as the system would fail them, for as
// long as one of these lives.

#include "support/ChildProcess.h"

namespace ValidateTest {

/// The next `count` starts of a child fail with `fault` (every start, for a negative count),
/// until this is destroyed.
class FailedStarts {
public:
    FailedStarts(int count, Tshost::Support::StartFault fault) {
        Tshost::Support::failStartsForTesting(count, fault);
    }
    ~FailedStarts() {
        Tshost::Support::failStartsForTesting(0, Tshost::Support::StartFault::Refused);
    }
    FailedStarts(const FailedStarts&) = delete;
    FailedStarts& operator=(const FailedStarts&) = delete;
};

} // namespace ValidateTest
