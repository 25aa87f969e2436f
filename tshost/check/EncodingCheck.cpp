/*
 * Finds a disagreement between the bytes of a mapping file and the encoding its XML declaration
 * names, and says what the plug-in reads as a result. checkEncoding senses the form of the bytes
 * from their start, takes the declared name from the ASCII text there, and compares the two case
 * by case. It answers at most one finding, placed at the offending byte where there is one and at
 * the start of the file otherwise. Names it does not recognise lead to no finding. The helpers
 * keep no state and work on views of the caller's bytes, which must outlive the call.
 */
#include "EncodingCheck.h"

#include "common/StringFunctions.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <string>

namespace Tshost::Check {
namespace {

// What the first bytes show. Utf16Le and Utf16Be are the forms without a mark, known by their zero
// bytes; EightBit is whatever matches none of the others, not a proof of any encoding.
enum class Sensed { Utf8Mark, Utf16LeMark, Utf16BeMark, Utf16Le, Utf16Be, EightBit };

// Groups the declared names by what they mean for reading the bytes. Latin1 and Windows1252 stand
// apart from OtherSingleByte because singleByteReading can show their characters.
enum class Declared { Utf8, Utf16, Ascii, Latin1, Windows1252, OtherSingleByte, Other };

// `markLength` is the number of bytes to skip before the text, 0 when there is no mark.
struct Sensing {
    Sensed sensed = Sensed::EightBit;
    std::size_t markLength = 0;
};

Sensing sense(std::string_view bytes) {
    // A file shorter than the prefix gives a shorter view, which compares unequal, so short and
    // empty files need no test of their own.
    auto starts = [&](std::string_view prefix) { return bytes.substr(0, prefix.size()) == prefix; };
    using namespace std::string_view_literals;
    if (starts("\xEF\xBB\xBF"sv))
        return {Sensed::Utf8Mark, 3};
    if (starts("\xFF\xFE"sv))
        return {Sensed::Utf16LeMark, 2};
    if (starts("\xFE\xFF"sv))
        return {Sensed::Utf16BeMark, 2};
    // The sv suffix matters here: it keeps the zero bytes and makes this four bytes long, where a
    // plain C string would end after "<". The file must begin with "<?" for this to match.
    if (starts("<\0?\0"sv))
        return {Sensed::Utf16Le, 0};
    if (starts("\0<\0?"sv))
        return {Sensed::Utf16Be, 0};
    return {Sensed::EightBit, 0};
}

bool isUtf16(Sensed sensed) {
    return sensed != Sensed::Utf8Mark && sensed != Sensed::EightBit;
}

// The ASCII characters of the file's start, one per code unit, as far as a declaration goes.
std::string asciiStart(std::string_view bytes, const Sensing& sensing) {
    std::string text;
    const std::string_view rest = bytes.substr(sensing.markLength);
    const bool wide = isUtf16(sensing.sensed);
    const bool bigEndian =
        sensing.sensed == Sensed::Utf16BeMark || sensing.sensed == Sensed::Utf16Be;
    const std::size_t step = wide ? 2 : 1;
    // A step of 2 takes the low byte of each code unit as the character and the other as a check.
    // `i + step` keeps an odd last byte from being read as half a unit, and 256 characters bound
    // the search in a file without a declaration.
    for (std::size_t i = 0; i + step <= rest.size() && text.size() < 256; i += step) {
        const char c = wide ? rest[i + (bigEndian ? 1 : 0)] : rest[i];
        const char other = wide ? rest[i + (bigEndian ? 0 : 1)] : '\0';
        // A high byte other than zero is a character above U+00FF, and a zero character has no
        // place in a declaration.
        if (other != '\0' || c == '\0')
            break;
        text += c;
        if (text.size() >= 2 && text.compare(text.size() - 2, 2, "?>") == 0)
            break;
    }
    return text;
}

// The encoding name of the XML declaration at the start of `text`, if it has one.
std::optional<std::string> declaredEncoding(const std::string& text) {
    if (text.rfind("<?xml", 0) != 0)
        return std::nullopt;
    // When no "?>" is found, `end` is npos, which is larger than any position of the key, so a
    // name can still be found in the text there is.
    const std::size_t end = text.find("?>");
    const std::size_t key = text.find("encoding", 5);
    if (key == std::string::npos || key > end)
        return std::nullopt;
    // Steps over the eight letters of "encoding", then optional white space, "=" and white space
    // again, as XML allows: encoding = 'utf-8' gives utf-8.
    std::size_t i = key + 8;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i >= text.size() || text[i] != '=')
        return std::nullopt;
    ++i;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
        return std::nullopt;
    // The closing quote must be of the same sort as the opening one, so the other sort does not
    // end the name.
    const std::size_t close = text.find(text[i], i + 1);
    if (close == std::string::npos)
        return std::nullopt;
    return text.substr(i + 1, close - i - 1);
}

Declared classify(std::string name) {
    // Encoding names are compared without regard to case. The cast is needed because tolower is
    // undefined for a negative char.
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "utf-8" || name == "utf8")
        return Declared::Utf8;
    if (name.rfind("utf-16", 0) == 0 || name.rfind("ucs-2", 0) == 0 || name == "iso-10646-ucs-2")
        return Declared::Utf16;
    if (name == "us-ascii" || name == "ascii" || name == "ansi_x3.4-1968")
        return Declared::Ascii;
    if (name == "iso-8859-1" || name == "iso_8859-1" || name == "latin1" || name == "l1")
        return Declared::Latin1;
    if (name == "windows-1252" || name == "cp1252")
        return Declared::Windows1252;
    // Has to come after the exact names above, since these prefixes also match "iso-8859-1" and
    // "windows-1252". "iso-8859-15" gets this far and is OtherSingleByte.
    if (name.rfind("iso-8859-", 0) == 0 || name.rfind("windows-125", 0) == 0)
        return Declared::OtherSingleByte;
    return Declared::Other;
}

std::string markName(Sensed sensed) {
    switch (sensed) {
    case Sensed::Utf8Mark:
        return "the file starts with a UTF-8 byte-order mark";
    case Sensed::Utf16LeMark:
        return "the file starts with a UTF-16 little-endian byte-order mark";
    case Sensed::Utf16BeMark:
        return "the file starts with a UTF-16 big-endian byte-order mark";
    case Sensed::Utf16Le:
        return "the file's bytes are UTF-16 little-endian, without a byte-order mark";
    case Sensed::Utf16Be:
        return "the file's bytes are UTF-16 big-endian, without a byte-order mark";
    case Sensed::EightBit:
        break;
    }
    return "the file's bytes are 8-bit, with no byte-order mark";
}

// Windows-1252's characters for the bytes 0x80 to 0x9F; 0 where it has none.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::u16string singleByteReading(std::string_view bytes, Declared declared) {
    std::u16string text;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        // In Latin-1 a byte's value is its code point, so that is the start for each byte.
        // Windows-1252 differs in 0x80 to 0x9F alone, where 0x80 becomes U+20AC; a byte with no
        // character in the table keeps its value.
        char16_t unit = value;
        if (declared == Declared::Windows1252 && value >= 0x80 && value < 0xA0 &&
            kWindows1252High[value - 0x80] != 0)
            unit = kWindows1252High[value - 0x80];
        text += unit;
    }
    return text;
}

// `offset` counts from 0 over the whole file, mark included, while `line` and `column` count from
// 1 and leave the mark out.
struct Place {
    std::size_t offset = 0;
    std::size_t line = 1;
    std::size_t column = 1;
};

// Moves `place` past the character that begins with `lead`: the next line after a line feed.
void stepOver(unsigned char lead, Place& place) {
    if (lead == '\n') {
        ++place.line;
        place.column = 1;
    } else {
        ++place.column;
    }
}

// The first byte above 0x7F after the mark, with its line and column (characters of UTF-8).
std::optional<Place> firstHighByte(std::string_view bytes, std::size_t from) {
    // Bytes passed on the way are ASCII, so one byte is one character and the column comes out
    // right without decoding.
    Place place;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        const auto value = static_cast<unsigned char>(bytes[i]);
        if (value >= 0x80) {
            place.offset = i;
            return place;
        }
        stepOver(value, place);
    }
    return std::nullopt;
}

// The word around `offset`: up to the nearest quote, angle bracket or white space.
std::string_view wordAround(std::string_view bytes, std::size_t offset) {
    // "=" is a delimiter too, which keeps an attribute's name out of the word when its value is
    // not quoted. At most 40 bytes are taken before the offset and 40 from it on, so a long text
    // does not flood the message.
    auto delimits = [](char c) {
        return c == '"' || c == '\'' || c == '<' || c == '>' || c == '=' ||
               std::isspace(static_cast<unsigned char>(c));
    };
    std::size_t begin = offset;
    while (begin > 0 && !delimits(bytes[begin - 1]) && offset - begin < 40)
        --begin;
    std::size_t end = offset;
    while (end < bytes.size() && !delimits(bytes[end]) && end - offset < 40)
        ++end;
    return bytes.substr(begin, end - begin);
}

std::string entriesResult(std::size_t entriesRead) {
    if (entriesRead == 0)
        return "the plug-in reads no entries";
    return "the plug-in reads " + std::to_string(entriesRead) +
           (entriesRead == 1 ? " entry" : " entries");
}

Finding finding(const std::string& display, Severity severity, std::string message,
                const Place& place = {}) {
    Finding result;
    result.file = display;
    result.line = place.offset == 0 ? 1 : place.line;
    result.column = place.offset == 0 ? 1 : place.column;
    result.severity = severity;
    result.kind = FindingKind::EncodingMismatch;
    result.message = std::move(message);
    return result;
}

// Bytes that are no UTF-8 but read as text of a single-byte encoding: "ISO-8859-1" when every
// byte above 0x7F is a Latin-1 letter or sign, "Windows-1252" when some are that encoding's
// signs in 0x80 to 0x9F; empty when they are neither, or are UTF-8.
std::string likelySingleByteEncoding(std::string_view bytes) {
    // ASCII reads alike in all of them, and a file of a million entries is mostly ASCII: only
    // what follows the first higher byte is decoded.
    const auto high = std::find_if(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (high == bytes.end())
        return {};
    std::u16string asUtf8;
    std::size_t bad = 0;
    // Decoding may start at the first higher byte because the ASCII before it cannot be part of a
    // longer sequence. If it succeeds, the text is UTF-8 and there is nothing to guess.
    if (Norvik::Text::fromUtf8(bytes.substr(static_cast<std::size_t>(high - bytes.begin())), asUtf8,
                               bad))
        return {};
    bool windows = false;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value < 0x80 || value >= 0xA0)
            continue;
        // A byte in this range without a Windows-1252 character rules that encoding out, and being
        // in this range it is no Latin-1 letter either. As examples, 0xE9 alone leads to
        // ISO-8859-1, while 0x93 beside it leads to Windows-1252.
        if (kWindows1252High[value - 0x80] == 0)
            return {};
        windows = true;
    }
    return windows ? "Windows-1252" : "ISO-8859-1";
}

// The first byte of `bytes` from `from` on that does not begin or continue a UTF-8 sequence.
std::optional<Place> firstNonUtf8Byte(std::string_view bytes, std::size_t from) {
    Place place;
    for (std::size_t i = 0; i < from; ++i) {
        if (bytes[i] == '\n') {
            ++place.line;
            place.column = 1;
        }
    }
    for (std::size_t i = from; i < bytes.size();) {
        const auto value = static_cast<unsigned char>(bytes[i]);
        // The leading bits give the length of the sequence: 0xC3 begins two bytes, 0xE9 three. A
        // length of 0 means the byte cannot begin a character, as with a continuation byte such as
        // 0xA9 on its own.
        const std::size_t length = value < 0x80           ? 1
                                   : (value >> 5) == 0x06 ? 2
                                   : (value >> 4) == 0x0E ? 3
                                   : (value >> 3) == 0x1E ? 4
                                                          : 0;
        // A sequence cut off by the end of the file is invalid; testing that first also keeps the
        // loop below from reading past the end. In "\xE9t" followed by more text, 't' is no
        // continuation byte, so the place is that of 0xE9.
        bool valid = length != 0 && i + length <= bytes.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(bytes[i + k]) & 0xC0) == 0x80;
        if (!valid) {
            place.offset = i;
            return place;
        }
        // Called once for a whole sequence, so the column counts characters and not bytes.
        stepOver(value, place);
        i += length;
    }
    return std::nullopt;
}

} // namespace

std::optional<Finding> checkEncoding(std::string_view bytes, const std::string& display,
                                     std::size_t entriesRead) {
    // Must come first: asciiStart needs to know the width and byte order of the characters and how
    // much mark to skip before a declaration can be found.
    const Sensing sensing = sense(bytes);
    const std::optional<std::string> name = declaredEncoding(asciiStart(bytes, sensing));
    if (!isUtf16(sensing.sensed) && (!name || classify(*name) == Declared::Utf8)) {
        // Read as UTF-8: bytes of a single-byte encoding stop the parser at the first of them.
        const std::string_view text = bytes.substr(sensing.markLength);
        const std::string likely = likelySingleByteEncoding(text);
        // Searches all of `bytes`, not `text`, so that the offset fits wordAround, which is given
        // the whole file.
        const std::optional<Place> bad = firstNonUtf8Byte(bytes, sensing.markLength);
        // Both answers are needed: an encoding to suggest and a byte to point at. Bytes that fit
        // neither single-byte encoding are left without a finding here.
        if (likely.empty() || !bad)
            return std::nullopt;
        const std::string_view word = wordAround(bytes, bad->offset);
        // Follows `likely`, so that the word in the message is shown in the very encoding the
        // message suggests.
        const Declared as = likely == "Windows-1252" ? Declared::Windows1252 : Declared::Latin1;
        return finding(display, Severity::Error,
                       std::string(name ? "the declaration says encoding \"" + *name + "\""
                                        : "the file has no XML declaration, so it is read as "
                                          "UTF-8") +
                           ", but its bytes are not UTF-8: they are likely " + likely +
                           ", in which \"" + Norvik::Text::toUtf8(singleByteReading(word, as)) +
                           "\" reads as written; the parser stops at this byte, so " +
                           entriesResult(entriesRead) + " (save the file as UTF-8, or declare " +
                           "encoding=\"" + likely + "\")",
                       *bad);
    }
    // Files in 8-bit form without a declaration have returned above, so this concerns UTF-16
    // files, which have no declared name to contradict.
    if (!name)
        return std::nullopt;
    const Declared declared = classify(*name);
    const std::string says = "the declaration says encoding \"" + *name + "\"";
    // `start` names both sides of the disagreement; `says` alone serves the messages below in
    // which the file's mark plays no part.
    const std::string start = markName(sensing.sensed) + ", but " + says;

    if (isUtf16(sensing.sensed)) {
        if (declared == Declared::Utf16 || declared == Declared::Other)
            return std::nullopt;
        // Entries that were read in spite of the mismatch lower this to a warning; with none read
        // the file is of no use, and it is an error.
        return finding(display, entriesRead == 0 ? Severity::Error : Severity::Warning,
                       start + ": the parser cannot read it as that encoding, and " +
                           entriesResult(entriesRead));
    }
    if (declared == Declared::Utf16)
        return finding(display, Severity::Warning,
                       start + ": the parser ignores the declaration and reads the file as " +
                           "UTF-8");
    if (declared == Declared::Utf8 || declared == Declared::Other)
        return std::nullopt;

    // From here on the declared encoding is ASCII or a single-byte one, and those agree on bytes
    // below 0x80. The first higher byte therefore decides whether there is a finding and where it
    // points.
    const std::optional<Place> high = firstHighByte(bytes, sensing.markLength);
    if (!high)
        return std::nullopt; // all ASCII: every such encoding reads it alike
    if (declared == Declared::Ascii)
        return finding(display, Severity::Error,
                       (sensing.sensed == Sensed::Utf8Mark ? start : says) +
                           ", which has no byte above 0x7F, and the file holds one here: the "
                           "parser stops at it, and " +
                           entriesResult(entriesRead),
                       *high);

    // A single-byte encoding reads any bytes; it matters when they are UTF-8 text.
    std::u16string asUtf8;
    std::size_t bad = 0;
    // Bytes that are not UTF-8 give no sign against the declared single-byte encoding, so nothing
    // is reported.
    if (!Norvik::Text::fromUtf8(bytes.substr(sensing.markLength), asUtf8, bad))
        return std::nullopt;
    const std::string_view word = wordAround(bytes, high->offset);
    std::string reading;
    // There is no character table for these encodings, so the message says that the word changes
    // without showing what it becomes.
    if (declared == Declared::OtherSingleByte) {
        reading = "reads each of its bytes as one character of \"" + *name + "\", so \"" +
                  std::string(word) + "\" does not read as written";
    } else {
        // The first word is the UTF-8 text as saved, the second its bytes taken singly: C3 A9, one
        // character in UTF-8, becomes the two characters U+00C3 and U+00A9 under ISO-8859-1.
        reading = "reads \"" + std::string(word) + "\" as \"" +
                  Norvik::Text::toUtf8(singleByteReading(word, declared)) + "\"";
    }
    const std::string what =
        sensing.sensed == Sensed::Utf8Mark ? start : "the file's bytes are UTF-8, but " + says;
    // A warning, not an error, since the parser gets through the file and just the characters come
    // out differently.
    return finding(display, Severity::Warning,
                   what + ": the parser follows the declaration, so the plug-in " + reading, *high);
}

} // namespace Tshost::Check
