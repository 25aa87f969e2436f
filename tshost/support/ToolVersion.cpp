/*
 * Hands out the version text that the TSHOST_VERSION macro supplies at compile time.
 */
#include "support/ToolVersion.h"

const char* Tshost::Support::toolVersion() {
    return TSHOST_VERSION;
}
