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

} // namespace Norvik::Mapping
