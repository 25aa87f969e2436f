// The declarations of operator new and delete that MSVC's runtime gives every translation unit;
// their definitions are in the start-up library (src/OperatorNew.cpp), as in MSVC's own static
// runtime.
#pragma once

#include <vcruntime.h>

#pragma pack(push, 8)

extern "C++" {

namespace std {
// Declares the functions that new and delete expressions call, in plain, nothrow, sized and
// aligned forms, and defines the placement forms inline. The extra argument selects the overload:
// nothrow_t asks for null in place of an exception, align_val_t for a stated alignment.
// align_val_t is an enumeration of its own, so that operator delete(block, alignment) stays a
// different overload from operator delete(block, size). A block must go back through the family it
// came from, aligned or plain.
enum class align_val_t : size_t {};

struct nothrow_t {
    // Explicit, so that a bare {} argument cannot become a nothrow_t and select a nothrow overload
    // by accident.
    explicit nothrow_t() = default;
};
extern const nothrow_t nothrow;
} // namespace std

#ifndef __NOTHROW_T_DEFINED
#define __NOTHROW_T_DEFINED
#endif

[[nodiscard]] __declspec(allocator) void* __cdecl operator new(size_t size);
[[nodiscard]] __declspec(allocator) void* __cdecl operator new(size_t size,
                                                               const std::nothrow_t&) noexcept;
[[nodiscard]] __declspec(allocator) void* __cdecl operator new[](size_t size);
[[nodiscard]] __declspec(allocator) void* __cdecl operator new[](size_t size,
                                                                 const std::nothrow_t&) noexcept;
void __cdecl operator delete(void* block) noexcept;
// A nothrow new expression calls this form when the object's constructor throws; an ordinary
// delete expression does not use it.
void __cdecl operator delete(void* block, const std::nothrow_t&) noexcept;
void __cdecl operator delete[](void* block) noexcept;
void __cdecl operator delete[](void* block, const std::nothrow_t&) noexcept;
void __cdecl operator delete(void* block, size_t size) noexcept;
void __cdecl operator delete[](void* block, size_t size) noexcept;

[[nodiscard]] __declspec(allocator) void* __cdecl operator new(size_t size,
                                                               std::align_val_t alignment);
[[nodiscard]] __declspec(allocator) void* __cdecl
operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept;
[[nodiscard]] __declspec(allocator) void* __cdecl operator new[](size_t size,
                                                                 std::align_val_t alignment);
[[nodiscard]] __declspec(allocator) void* __cdecl
operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept;
void __cdecl operator delete(void* block, std::align_val_t alignment) noexcept;
void __cdecl operator delete(void* block, std::align_val_t alignment,
                             const std::nothrow_t&) noexcept;
void __cdecl operator delete[](void* block, std::align_val_t alignment) noexcept;
void __cdecl operator delete[](void* block, std::align_val_t alignment,
                               const std::nothrow_t&) noexcept;
void __cdecl operator delete(void* block, size_t size, std::align_val_t alignment) noexcept;
void __cdecl operator delete[](void* block, size_t size, std::align_val_t alignment) noexcept;

#ifndef __PLACEMENT_NEW_INLINE
#define __PLACEMENT_NEW_INLINE
// Allocates nothing: the size is ignored and the caller's pointer comes back, so the caller must
// provide storage that is large enough and suitably aligned.
[[nodiscard]] inline void* __cdecl operator new(size_t, void* where) noexcept {
    return where;
}
// Runs when a constructor throws during placement new, and does nothing because the storage still
// belongs to the caller.
inline void __cdecl operator delete(void*, void*) noexcept {}
#endif
#ifndef __PLACEMENT_VEC_NEW_INLINE
#define __PLACEMENT_VEC_NEW_INLINE
[[nodiscard]] inline void* __cdecl operator new[](size_t, void* where) noexcept {
    return where;
}
inline void __cdecl operator delete[](void*, void*) noexcept {}
#endif
}

#pragma pack(pop)
