// type_info's virtual table (??_7type_info@@6B@), which every type descriptor the compiler
// emits points at, and the module's list of the undecorated names that type_info::name()
// builds on first use, freed when the module's static objects are destroyed.
//
// The compiler emits a virtual table in the MSVC ABI only where a constructor runs, and no
// type_info is ever constructed: the compiler lays out its descriptors as constant data. So the
// table is written here: the (absent) locator of type_info's own type information, then the one
// slot, the scalar deleting destructor.
#include <typeinfo>

extern "C" {
// The runtime keeps the list as an interlocked singly linked list, whose head must be aligned
// to 16 bytes.
alignas(16) __type_info_node __type_info_root_node = {nullptr, nullptr};
_VCRTIMP void __cdecl __std_type_info_destroy_list(__type_info_node* root);

// Descriptors are constant data that nothing deletes; the slot is there for the layout.
void* peecTypeInfoDelete(type_info* self, unsigned int) {
    return self;
}
}

type_info::~type_info() noexcept {}

__asm__(".section .rdata,\"dr\"\n"
        ".p2align 3\n"
        ".quad 0\n"
        ".globl \"??_7type_info@@6B@\"\n"
        "\"??_7type_info@@6B@\":\n"
        ".quad peecTypeInfoDelete\n");

namespace {
struct NameListRelease {
    ~NameListRelease() { __std_type_info_destroy_list(&__type_info_root_node); }
} nameListRelease;
} // namespace
