// std::exception and its two runtime-defined children in the layout of MSVC's runtime: a
// virtual table, then the message and whether the object owns a copy of it. Copies of the
// message are made and freed by vcruntime140.dll, so an exception thrown by one module and
// caught by another frees what it was given with the same allocator.
#pragma once

#include <eh.h>

#pragma pack(push, 8)

extern "C" {
struct __std_exception_data {
    const char* _What;
    bool _DoFree;
};

_VCRTIMP void __cdecl __std_exception_copy(const __std_exception_data* from,
                                           __std_exception_data* to);
_VCRTIMP void __cdecl __std_exception_destroy(__std_exception_data* data);
}

namespace std {

class exception {
public:
    exception() noexcept : _Data() {}

    explicit exception(const char* const message) noexcept : _Data() {
        __std_exception_data given = {message, true};
        __std_exception_copy(&given, &_Data);
    }

    // The message is a literal that outlives the object: no copy.
    exception(const char* const message, int) noexcept : _Data() { _Data._What = message; }

    exception(const exception& other) noexcept : _Data() {
        __std_exception_copy(&other._Data, &_Data);
    }

    exception& operator=(const exception& other) noexcept {
        if (this == &other)
            return *this;
        __std_exception_destroy(&_Data);
        __std_exception_copy(&other._Data, &_Data);
        return *this;
    }

    virtual ~exception() noexcept { __std_exception_destroy(&_Data); }

    [[nodiscard]] virtual const char* what() const {
        return _Data._What ? _Data._What : "Unknown exception";
    }

private:
    __std_exception_data _Data;
};

class bad_exception : public exception {
public:
    bad_exception() noexcept : exception("bad exception", 1) {}
};

class bad_alloc : public exception {
public:
    bad_alloc() noexcept : exception("bad allocation", 1) {}

private:
    friend class bad_array_new_length;
    bad_alloc(const char* const message) noexcept : exception(message, 1) {}
};

class bad_array_new_length : public bad_alloc {
public:
    bad_array_new_length() noexcept : bad_alloc("bad array new length") {}
};

} // namespace std

#pragma pack(pop)
