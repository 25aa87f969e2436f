// The Windows SDK's <synchapi.h> stands alone; wine's needs the base types that <windows.h>
// brings first.
#pragma once

#include <windows.h>

#include_next <synchapi.h>
