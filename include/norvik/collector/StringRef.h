#pragma once

#include "WideText.h"

#include <cstdint>
#include <type_traits>

namespace Norvik {

/// A reference to UTF-16 text that does not own its characters.
///
/// Texts the plug-in hands out are library constants: they are zero-terminated and stay valid
/// until the library is unloaded. Texts the plug-in receives are read as exactly `length`
/// characters (no terminating zero needed, `chars` may be null when `length` is 0) and copied at
/// once; no pointer to them is kept.
struct StringRef {
    const WideChar* chars;
    std::int32_t length;
};

static_assert(std::is_standard_layout_v<StringRef>, "StringRef crosses the binary boundary");
static_assert(std::is_trivially_copyable_v<StringRef>, "StringRef is returned by value");
static_assert(sizeof(StringRef) == 2 * sizeof(void*), "StringRef is a pointer and a padded int32");

} // namespace Norvik
