#pragma once

// The wide text that crosses the binary boundary: UTF-16 code units of the platform's own type,
// so that a host built against these headers declares exactly what the plug-in defines.

#include <string>
#include <string_view>

namespace Norvik {

#if defined(_WIN32)
/// One UTF-16 code unit: Windows' wchar_t is 16 bits wide.
using WideChar = wchar_t;
#define NORVIK_WIDE_LITERAL(text) L##text
#else
/// One UTF-16 code unit.
using WideChar = char16_t;
#define NORVIK_WIDE_LITERAL(text) u##text
#endif

/// A wide text literal of the boundary's type: NORVIK_WIDE("WHAT_PRODUCT").
#define NORVIK_WIDE(text) NORVIK_WIDE_LITERAL(text)

using WideString = std::basic_string<WideChar>;
using WideStringView = std::basic_string_view<WideChar>;

static_assert(sizeof(WideChar) == 2, "wide text at the boundary is UTF-16");

} // namespace Norvik
