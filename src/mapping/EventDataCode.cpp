#include "mapping/EventDataCode.h"

namespace {

// Built on first use; a function-local static is safe when two collector trees are used from two
// threads at once.
const std::u16string& eecMarker() {
    static const std::u16string marker = u"EC=";
    return marker;
}

} // namespace

Norvik::Mapping::EecCut Norvik::Mapping::cutEec(std::u16string_view eventData) {
    const std::u16string& marker = eecMarker();
    EecCut cut;
    const std::size_t at = eventData.find(marker);
    if (at == std::u16string_view::npos)
        return cut;
    cut.marker = true;
    const std::size_t start = at + marker.size();
    cut.afterMarker = eventData.substr(start);
    const std::size_t comma = eventData.find(u',', start);
    if (comma == std::u16string_view::npos)
        return cut;
    cut.comma = true;
    cut.code = eventData.substr(start, comma - start);
    return cut;
}

std::u16string Norvik::Mapping::extractEec(std::u16string_view eventData) {
    return std::u16string(cutEec(eventData).code);
}
