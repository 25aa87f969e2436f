#include "mapping/EventDataCode.h"

namespace {

// Built on first use; a function-local static is safe when two collector trees are used from two
// threads at once.
const std::u16string& eecMarker() {
    static const std::u16string marker = u"EC=";
    return marker;
}

} // namespace

std::u16string Norvik::Mapping::extractEec(std::u16string_view eventData) {
    const std::u16string& marker = eecMarker();
    const std::size_t at = eventData.find(marker);
    if (at == std::u16string_view::npos)
        return {};
    const std::size_t start = at + marker.size();
    const std::size_t comma = eventData.find(u',', start);
    if (comma == std::u16string_view::npos)
        return {};
    return std::u16string(eventData.substr(start, comma - start));
}
