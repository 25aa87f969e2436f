#include "support/InjectedStartFaults.h"

namespace Tshost::Support {
namespace {

// The starts that failStartsForTesting asked to fail: how many (negative: all), and how.
struct InjectedFaults {
    int count = 0;
    StartFault fault = StartFault::WantOfResources;
};

InjectedFaults& injectedFaults() {
    static InjectedFaults faults;
    return faults;
}

} // namespace

std::optional<StartFault> takeInjectedFault() {
    InjectedFaults& faults = injectedFaults();
    if (faults.count == 0)
        return std::nullopt;
    if (faults.count > 0)
        --faults.count;
    return faults.fault;
}

void failStartsForTesting(int count, StartFault fault) {
    injectedFaults() = {count, fault};
}

} // namespace Tshost::Support
