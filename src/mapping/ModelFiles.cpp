#include "mapping/ModelFiles.h"

std::u16string Norvik::Mapping::modelBaseNameOf(std::u16string_view modelNetFile) {
    const std::size_t separator = modelNetFile.find_last_of(u"/\\");
    const std::size_t componentStart = separator == std::u16string_view::npos ? 0 : separator + 1;
    const std::size_t dot = modelNetFile.rfind(u'.');
    // A full stop before the last component belongs to a folder: in `a.b/model` it is at 1, the
    // component at 4.
    if (dot == std::u16string_view::npos || dot < componentStart)
        return std::u16string(modelNetFile);
    return std::u16string(modelNetFile.substr(0, dot));
}

std::u16string Norvik::Mapping::mappingFileNameFromBaseName(std::u16string_view modelBaseName,
                                                            MappingKind kind) {
    std::u16string name(modelBaseName);
    name += mappingFormat(kind).suffix;
    return name;
}
