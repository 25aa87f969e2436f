// The Windows SDK spells the header <Windows.h>; wine's, on a file system that tells case apart,
// is <windows.h>. (On one that does not, include_next skips this file and finds wine's.)
#pragma once

#include_next <windows.h>
