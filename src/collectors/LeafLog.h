#pragma once

#include "mapping/MappingFormat.h"

#include <functional>
#include <string>

namespace Norvik::Collectors {

/// Runs `read` with the name of the mapping file of `kind` beside the model `modelBaseName`, to
/// read that file into a leaf's table. Whatever forming the name or `read` throws is caught and
/// written to the host log at level 1: "Error loading '<file>': <reason>" for a file that could
/// not be read or parsed, for an exception of the XML parser library and for memory that ran
/// out, "Error loading '<file>'" for anything else.
void loadMappingLogged(const std::u16string& modelBaseName, Mapping::MappingKind kind,
                       const std::function<void(const std::u16string& fileName)>& read) noexcept;

/// Writes one answer-0 warning (level 2) to the host log.
void warnAnswerZero(const std::u16string& message);

} // namespace Norvik::Collectors
