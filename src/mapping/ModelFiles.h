#pragma once

#include "mapping/MappingFormat.h"

#include <string>
#include <string_view>

namespace Norvik::Mapping {

/// The model file's path without its extension: `modelNetFile` cut before the last full stop of
/// its last path component ('/' and '\\' both separate), or whole when it has none there.
std::u16string modelBaseNameOf(std::u16string_view modelNetFile);

/// The mapping file of `kind` beside the model whose base name (the model's path without its
/// extension, see `modelBaseNameOf`) is `modelBaseName`: the two joined, "<base>_products.xml".
std::u16string mappingFileNameFromBaseName(std::u16string_view modelBaseName, MappingKind kind);

/// The former name of `mappingFileNameFromBaseName`, still called by the tool's checker; it goes
/// when they call the new one. A base name, not a model file: the checker's own mappingFileName
/// takes the model file.
inline std::u16string mappingFileName(std::u16string_view modelBaseName, MappingKind kind) {
    return mappingFileNameFromBaseName(modelBaseName, kind);
}

} // namespace Norvik::Mapping
