/*
 * Makes the call directly in this process, so its exceptions reach the caller.
 */
#include "support/IsolatedCall.h"

namespace Tshost::Support {

IsolatedResult runIsolated(const std::function<std::string()>& call) {
    return {true, call(), ""};
}

} // namespace Tshost::Support
