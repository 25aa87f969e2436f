#pragma once

#include <string>
#include <typeinfo>

namespace Tshost::Validate {

/// `name` as source code writes it ("Norvik::EvidenceCollector::~EvidenceCollector()") when it is
/// mangled for the C++ ABI of this build and its runtime can read it; otherwise `name` itself.
/// One implementation per ABI (itanium/, msvc/), chosen by CMake.
std::string demangledName(const std::string& name);

/// The name of `type` as source code writes it ("std::invalid_argument"), from its type
/// information, which each ABI spells its own way.
std::string typeName(const std::type_info& type);

} // namespace Tshost::Validate
