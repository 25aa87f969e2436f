#include "validate/DemangledName.h"

#include <string_view>

namespace Tshost::Validate {

// MSVC's runtime has no demangler of its own (dbghelp's UnDecorateSymbolName is not linked), and
// a DLL of this ABI exports only what its .def file or dllexport names, so the names are shown
// as exported.
std::string demangledName(const std::string& name) {
    return name;
}

// MSVC's type_info::name() is already readable, with the kind of type in front: "class
// std::invalid_argument".
std::string typeName(const std::type_info& type) {
    std::string_view name = type.name();
    for (std::string_view kind : {"class ", "struct ", "union ", "enum "}) {
        if (name.substr(0, kind.size()) == kind) {
            name.remove_prefix(kind.size());
            break;
        }
    }
    return std::string(name);
}

} // namespace Tshost::Validate
