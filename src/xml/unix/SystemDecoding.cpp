/*
 * Reports that the system decodes no Japanese here, so decodeEucJp answers nullopt whatever the
 * bytes.
 */
#include "xml/SystemDecoding.h"

namespace Norvik::Xml {

bool decodesJapaneseItself() {
    return false;
}

std::optional<std::u16string> decodeEucJp(std::string_view /*bytes*/) {
    return std::nullopt;
}

} // namespace Norvik::Xml
