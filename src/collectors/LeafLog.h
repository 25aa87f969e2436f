#pragma once

#include <functional>
#include <string>

namespace Norvik::Collectors {

/// Runs `read`, which reads the mapping file `fileName` into a leaf's table. Whatever it throws is
/// caught and written to the host log at level 1: "Error loading '<file>': <reason>" for a file
/// that could not be read or parsed, for an exception of the XML parser library and for memory
/// that ran out, "Error loading '<file>'" for anything else.
void loadMappingLogged(const std::u16string& fileName, const std::function<void()>& read);

/// Writes one answer-0 warning (level 2) to the host log.
void warnAnswerZero(const std::u16string& message);

} // namespace Norvik::Collectors
