/*
 * Recognises two Japanese encodings by name and turns their bytes into UTF-16. EUC-JP input goes
 * to decodeEucJp in one call, while ISO-2022-JP is walked run by run, its two-byte runs rewritten
 * as EUC-JP and passed to that same function. A failure anywhere gives nullopt for the whole
 * input, so a caller never gets partial text.
 */
#include "xml/JapaneseDecoding.h"

#include "xml/SystemDecoding.h"

namespace Norvik::Xml {
namespace {

// Only a to z change, whatever the locale, so bytes above 0x7F in a name pass through and simply
// match no known name.
std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
}

} // namespace

JapaneseEncoding japaneseEncodingNamed(std::string_view name) {
    const std::string upper = upperAscii(name);
    for (const char* eucJp : {"EUC-JP", "EUCJP", "X-EUC-JP", "CSEUCPKDFMTJAPANESE"}) {
        if (upper == eucJp)
            return JapaneseEncoding::EucJp;
    }
    for (const char* iso2022Jp : {"ISO-2022-JP", "CSISO2022JP"}) {
        if (upper == iso2022Jp)
            return JapaneseEncoding::Iso2022Jp;
    }
    return JapaneseEncoding::None;
}

std::optional<std::u16string>
decodeIso2022Jp(std::string_view bytes,
                const std::function<std::optional<std::u16string>(std::string_view)>& decodeRun) {
    enum class Set { Ascii, Roman, Kanji };
    Set set = Set::Ascii;
    std::u16string text;
    text.reserve(bytes.size());
    std::string run;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0x1B) {
            // Near the end substr gives fewer than three bytes, so an escape that is cut off
            // matches none of the four and fails the decode.
            const std::string_view escape = bytes.substr(i, 3);
            if (escape == "\x1B(B")
                set = Set::Ascii;
            else if (escape == "\x1B(J")
                set = Set::Roman;
            else if (escape == "\x1B$@" || escape == "\x1B$B")
                set = Set::Kanji;
            else
                return std::nullopt;
            i += escape.size();
            continue;
        }
        if (set == Set::Kanji) {
            run.clear();
            // The run is gathered up to the next escape or the end of the input, so decodeRun sees
            // it whole. It holds at least one pair, because an escape at this position was handled
            // above.
            while (i < bytes.size() && bytes[i] != '\x1B') {
                const auto first = static_cast<unsigned char>(bytes[i]);
                if (i + 1 == bytes.size())
                    return std::nullopt;
                const auto second = static_cast<unsigned char>(bytes[i + 1]);
                // A line break or space fails here too, so the text must escape back to a one-byte
                // set before either.
                if (first < 0x21 || first > 0x7E || second < 0x21 || second > 0x7E)
                    return std::nullopt;
                // Setting the high bit of both bytes gives the EUC-JP form: 0x24 0x22 becomes 0xA4
                // 0xA2.
                run += static_cast<char>(first | 0x80);
                run += static_cast<char>(second | 0x80);
                i += 2;
            }
            const std::optional<std::u16string> decoded = decodeRun(run);
            if (!decoded)
                return std::nullopt;
            text += *decoded;
            continue;
        }
        if (byte > 0x7F)
            return std::nullopt;
        if (set == Set::Roman && byte == 0x5C)
            text += u'\u00A5';
        else if (set == Set::Roman && byte == 0x7E)
            text += u'\u203E';
        else
            text += static_cast<char16_t>(byte);
        ++i;
    }
    return text;
}

std::optional<std::u16string> decodeJapanese(JapaneseEncoding encoding, std::string_view bytes) {
    switch (encoding) {
    case JapaneseEncoding::None:
        break;
    case JapaneseEncoding::EucJp:
        return decodeEucJp(bytes);
    case JapaneseEncoding::Iso2022Jp:
        return decodeIso2022Jp(bytes, decodeEucJp);
    }
    return std::nullopt;
}

} // namespace Norvik::Xml
