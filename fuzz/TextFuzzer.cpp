// Fuzzed UTF-16 text (the input's bytes taken as little-endian code units) through the text
// helpers that the collectors apply to host parameters, each checked against a second, plain
// implementation: extractEec, toInteger (against strtoll on the UTF-8 form) and the UTF-8
// conversions.

#include "FuzzSupport.h"

#include "common/StringFunctions.h"
#include "mapping/EventDataCode.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The characters after the first "EC=" up to the next comma; empty without marker or comma.
std::u16string referenceExtractEec(const std::u16string& data) {
    for (std::size_t at = 0; at + 3 <= data.size(); ++at) {
        if (data[at] != u'E' || data[at + 1] != u'C' || data[at + 2] != u'=')
            continue;
        for (std::size_t end = at + 3; end < data.size(); ++end) {
            if (data[end] == u',')
                return data.substr(at + 3, end - at - 3);
        }
        return {};
    }
    return {};
}

// UTF-8 the way a platform converter writes it, an unpaired surrogate becoming U+FFFD.
std::string referenceUtf8(const std::u16string& text) {
    std::string out;
    auto put = [&out](char32_t c) {
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool lowNext = i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (high && lowNext) {
            put(0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            put(0xFFFD);
        } else {
            put(c);
        }
    }
    return out;
}

// atoi's reading of the UTF-8 form, out-of-range numbers held at the int32 limits.
std::int32_t referenceToInteger(const std::u16string& text) {
    const std::string utf8 = referenceUtf8(text);
    errno = 0;
    const long long value = std::strtoll(utf8.c_str(), nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

std::u16string withoutLoneSurrogates(const std::u16string& text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool lowNext = i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (high && lowNext) {
            out += c;
            out += text[++i];
        } else {
            out += (c >= 0xD800 && c <= 0xDFFF) ? char16_t(0xFFFD) : c;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::setUpProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u16string text;
    text.reserve(size / 2);
    for (std::size_t i = 0; i + 1 < size; i += 2)
        text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));

    Fuzz::check(Norvik::Mapping::extractEec(text) == referenceExtractEec(text), "extractEec");
    Fuzz::check(Norvik::Text::toInteger(text) == referenceToInteger(text), "toInteger");

    const std::string utf8 = Norvik::Text::toUtf8(text);
    Fuzz::check(utf8 == referenceUtf8(text), "toUtf8");
    std::u16string back;
    std::size_t errorOffset = 0;
    Fuzz::check(Norvik::Text::fromUtf8(utf8, back, errorOffset),
                "fromUtf8 refused toUtf8's output");
    Fuzz::check(back == withoutLoneSurrogates(text), "UTF-8 round trip");

    // The raw bytes as UTF-8: a refusal names the first bad sequence, before which all is valid.
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    if (!Norvik::Text::fromUtf8(raw, back, errorOffset)) {
        Fuzz::check(errorOffset < size, "error offset beyond the text");
        std::u16string prefix;
        std::size_t unused = 0;
        Fuzz::check(Norvik::Text::fromUtf8(raw.substr(0, errorOffset), prefix, unused),
                    "text before the error offset is refused");
    } else {
        Fuzz::check(Norvik::Text::toUtf8(back) == raw, "valid UTF-8 does not round-trip");
    }
    return 0;
}
