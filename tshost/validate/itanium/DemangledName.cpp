/*
 * Turns Itanium ABI names, of symbols and of type information alike, into source spelling through
 * the runtime's demangler.
 */
#include "validate/DemangledName.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace Tshost::Validate {

std::string demangledName(const std::string& name) {
    int status = 0;
    // The demangler allocates its result with malloc, so std::free must release it.
    const std::unique_ptr<char, void (*)(void*)> text(
        abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), std::free);
    return status == 0 && text != nullptr ? std::string(text.get()) : name;
}

std::string typeName(const std::type_info& type) {
    // Here name() is mangled: "St16invalid_argument" becomes "std::invalid_argument".
    return demangledName(type.name());
}

} // namespace Tshost::Validate
