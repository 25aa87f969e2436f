#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Norvik::Xml {

/// The two Japanese encodings that the parser library cannot read on every platform: on
/// Windows it hands them to code pages 51932 and 50220, which the system's converter may not
/// offer (wine offers neither), so this layer reads them itself there.
enum class JapaneseEncoding { None, EucJp, Iso2022Jp };

/// Which of them the encoding `name` (a declaration's, any case) is, by its usual names.
JapaneseEncoding japaneseEncodingNamed(std::string_view name);

/// ISO-2022-JP bytes as UTF-16: ASCII and JIS X 0201 Roman as themselves (Roman's 0x5C and 0x7E
/// as the yen sign and the overline), each run of JIS X 0208 as the EUC-JP form of its bytes
/// handed to `decodeRun`. Nothing when an escape sequence is not one of those four, a two-byte
/// run holds a byte outside 0x21 to 0x7E or ends halfway, a byte is above 0x7F, or `decodeRun`
/// gives nothing.
std::optional<std::u16string>
decodeIso2022Jp(std::string_view bytes,
                const std::function<std::optional<std::u16string>(std::string_view)>& decodeRun);

/// `bytes` in `encoding` as UTF-16, by the two functions above; nothing for None, for invalid
/// bytes, or where the system offers no code page 20932 (every platform but Windows).
std::optional<std::u16string> decodeJapanese(JapaneseEncoding encoding, std::string_view bytes);

} // namespace Norvik::Xml
