/*
 * Gives the fixed platform name used for Windows builds.
 */
#include "support/PlatformName.h"

const char* Tshost::Support::platformName() {
    return "Windows";
}
