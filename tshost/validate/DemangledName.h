#pragma once

#include <string>

namespace Tshost::Validate {

/// `name` as source code writes it ("Norvik::EvidenceCollector::~EvidenceCollector()") when it is
/// mangled for the C++ ABI of this build and its runtime can read it; otherwise `name` itself.
/// One implementation per ABI (itanium/, msvc/), chosen by CMake.
std::string demangledName(const std::string& name);

} // namespace Tshost::Validate
