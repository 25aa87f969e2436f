/*
 * Decodes EUC-JP through MultiByteToWideChar in two passes, one to measure and one to convert, and
 * answers nullopt when the bytes are not valid.
 */
#include "xml/SystemDecoding.h"

#include "common/WindowsApi.h"

#include <climits>

namespace Norvik::Xml {

bool decodesJapaneseItself() {
    return true;
}

std::optional<std::u16string> decodeEucJp(std::string_view bytes) {
    constexpr UINT kEucJpCodePage = 20932;
    // The API treats a zero length as an error, so empty input is answered here, as empty text and
    // not as a failure.
    if (bytes.empty())
        return std::u16string();
    // The API takes the length as an int; a larger size would not survive the cast below.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX))
        return std::nullopt;
    const int size = static_cast<int>(bytes.size());
    const int length =
        MultiByteToWideChar(kEucJpCodePage, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    std::u16string text(static_cast<std::size_t>(length), u'\0');
    if (MultiByteToWideChar(kEucJpCodePage, MB_ERR_INVALID_CHARS, bytes.data(), size,
                            reinterpret_cast<wchar_t*>(text.data()), length) != length)
        return std::nullopt;
    return text;
}

} // namespace Norvik::Xml
