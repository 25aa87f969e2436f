/*
 * Names the platform at compile time, with a neutral phrase outside Linux.
 */
#include "support/PlatformName.h"

const char* Tshost::Support::platformName() {
#if defined(__linux__)
    return "Linux";
#else
    return "this system";
#endif
}
