// The sizes a host relies on, held at compile time in every build (Linux, mingw and the MSVC
// ABI): a host built by another compiler lays the same types out from the same headers.

#include "norvik/collector/EvidenceCollector.h"
#include "norvik/collector/StringRef.h"

#include <cstddef>
#include <type_traits>

namespace {

// A pointer and an int32 padded to the pointer's alignment, read by offset.
static_assert(sizeof(Norvik::StringRef) == 16 && alignof(Norvik::StringRef) == 8);
static_assert(offsetof(Norvik::StringRef, chars) == 0 && offsetof(Norvik::StringRef, length) == 8);
static_assert(sizeof(Norvik::WideChar) == 2);

// The interface is its table of virtual operations and nothing else: one pointer, no data.
static_assert(sizeof(Norvik::EvidenceCollector) == sizeof(void*));
static_assert(std::is_polymorphic_v<Norvik::EvidenceCollector>);
static_assert(std::has_virtual_destructor_v<Norvik::EvidenceCollector>);
static_assert(std::is_abstract_v<Norvik::EvidenceCollector>);

} // namespace
