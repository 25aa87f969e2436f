// type_info and the casts' exceptions in the layout of MSVC's runtime. The compiler's type
// descriptors are type_info objects: a virtual table (defined in src/TypeInfo.cpp), the
// undecorated name that name() caches, and the decorated name. Names, comparison and hashing
// are vcruntime140.dll's.
#pragma once

#include <vcruntime_exception.h>

#pragma pack(push, 8)

extern "C" {
// Gives C++ code the type_info object that typeid yields, and the exceptions for failed casts and
// typeid. type_info holds only data; comparison, hashing and naming pass that data to the
// runtime's C functions. name() also passes the module's list head, to which the runtime links the
// names it builds, so that they can be released together at the end.
struct __type_info_node {
    void* _Header;
    __type_info_node* _Next;
};
extern __type_info_node __type_info_root_node;

struct __std_type_info_data {
    // Null until name() is first called, then the cached readable name.
    const char* _UndecoratedName;
    // Declared with one element, but the descriptor's whole null-terminated name follows in place.
    // Copying the struct by its declared size would cut the name off, which is one reason why
    // copying is deleted.
    const char _DecoratedName[1];
    __std_type_info_data() = delete;
    __std_type_info_data(const __std_type_info_data&) = delete;
    __std_type_info_data& operator=(const __std_type_info_data&) = delete;
};

_VCRTIMP int __cdecl __std_type_info_compare(const __std_type_info_data* left,
                                             const __std_type_info_data* right);
_VCRTIMP size_t __cdecl __std_type_info_hash(const __std_type_info_data* data);
_VCRTIMP const char* __cdecl __std_type_info_name(__std_type_info_data* data,
                                                  __type_info_node* root);
}

extern "C++" class type_info {
public:
    type_info(const type_info&) = delete;
    type_info& operator=(const type_info&) = delete;

    size_t hash_code() const noexcept { return __std_type_info_hash(&_Data); }
    bool operator==(const type_info& other) const noexcept {
        return __std_type_info_compare(&_Data, &other._Data) == 0;
    }
    bool operator!=(const type_info& other) const noexcept {
        return __std_type_info_compare(&_Data, &other._Data) != 0;
    }
    // Orders types by the sign of the runtime's comparison, the same one that operator== tests for
    // zero, so two equal types are never before one another.
    bool before(const type_info& other) const noexcept {
        return __std_type_info_compare(&_Data, &other._Data) < 0;
    }
    const char* name() const noexcept {
        return __std_type_info_name(&_Data, &__type_info_root_node);
    }
    const char* raw_name() const noexcept { return _Data._DecoratedName; }

    // Being virtual, it puts a virtual table pointer at the start of each object, ahead of _Data;
    // the descriptors' layout depends on that.
    virtual ~type_info() noexcept;

private:
    // Mutable because name() is const and yet hands the runtime a writable pointer, through which
    // the cached name is filled in.
    mutable __std_type_info_data _Data;
};

namespace std {
using ::type_info;

class bad_cast : public exception {
public:
    bad_cast() noexcept : exception("bad cast", 1) {}
    static bad_cast __construct_from_string_literal(const char* const message) noexcept {
        return bad_cast(message, 1);
    }

private:
    // The int only selects the exception constructor that keeps the message pointer without
    // copying the text, so the message must outlive the exception, as a string literal does.
    bad_cast(const char* const message, int) noexcept : exception(message, 1) {}
};

class bad_typeid : public exception {
public:
    bad_typeid() noexcept : exception("bad typeid", 1) {}
    static bad_typeid __construct_from_string_literal(const char* const message) noexcept {
        return bad_typeid(message, 1);
    }

private:
    // Lets the derived class reach the private message constructor below.
    friend class __non_rtti_object;
    bad_typeid(const char* const message, int) noexcept : exception(message, 1) {}
};

class __non_rtti_object : public bad_typeid {
public:
    static __non_rtti_object __construct_from_string_literal(const char* const message) noexcept {
        return __non_rtti_object(message, 1);
    }

private:
    __non_rtti_object(const char* const message, int) noexcept : bad_typeid(message, 1) {}
};
} // namespace std

#pragma pack(pop)
