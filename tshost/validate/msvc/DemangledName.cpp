#include "validate/DemangledName.h"

namespace Tshost::Validate {

// MSVC's runtime has no demangler of its own (dbghelp's UnDecorateSymbolName is not linked), and
// a DLL of this ABI exports only what its .def file or dllexport names, so the names are shown
// as exported.
std::string demangledName(const std::string& name) {
    return name;
}

} // namespace Tshost::Validate
