#pragma once

// What the platform's own text converters add to the parser library's: on Windows the library
// hands EUC-JP and ISO-2022-JP to code pages that the system may not offer, so this layer reads
// them itself through code page 20932, which every Windows converter offers. Elsewhere the
// library reads them.

#include <optional>
#include <string>
#include <string_view>

namespace Norvik::Xml {

/// Whether this layer decodes EUC-JP and ISO-2022-JP itself before the parser reads them.
bool decodesJapaneseItself();

/// EUC-JP bytes as UTF-16 by the system's code page 20932 (JIS X 0208 and 0212); nothing when a
/// byte sequence is invalid, or where this layer does not decode Japanese itself.
std::optional<std::u16string> decodeEucJp(std::string_view bytes);

} // namespace Norvik::Xml
