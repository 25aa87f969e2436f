/*
 * Parses a message by keeping its long string values away from the JSON library. One scan copies
 * the body, puts a short numbered placeholder for each such value and decodes the value itself;
 * the library then parses the copy, and a walk over the result moves the decoded strings back in.
 * The library never sees those strings, so the decoder here has to make the checks on escapes,
 * control characters and UTF-8 itself. It reports failures with the library's own exception type,
 * so a caller needs one handler for both paths.
 */
#include "MessageParse.h"

#include "HexDigit.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace Tshost::Lsp {
namespace {

// 101 is the id the library gives its own syntax errors.
[[noreturn]] void notJson(std::size_t at, const std::string& what) {
    throw nlohmann::json::parse_error::create(101, at, "syntax error: " + what, nullptr);
}

// `at` is the first of the four digits. "00e9" gives 14 * 16 + 9 = 233, which is U+00E9.
unsigned hex4(std::string_view body, std::size_t at) {
    if (at + 4 > body.size())
        notJson(at, "a \\u escape cut short");
    unsigned value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const int digit = hexDigitValue(body[i]);
        if (digit < 0)
            notJson(i, "a \\u escape that is not hexadecimal");
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return value;
}

// U+00E9 becomes C3 A9: the upper bits go into the lead byte, the lower six into the continuation
// byte. Surrogates must be paired or refused before the call, as they are not checked here.
void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The length of the valid UTF-8 sequence at `at`, or 0 (an overlong form, a surrogate, a
// sequence cut short or past U+10FFFF).
std::size_t utf8Length(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = 0;
    // These bounds apply to the second byte alone, where the special cases show: E0 80 would be
    // overlong, ED A0 a surrogate, F0 80 overlong and F4 90 past the last code point. The leads C0
    // and C1 could only start overlong forms and are refused outright.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

// Decodes the string whose opening quote is at `open`; answers the offset after its closing
// quote.
std::size_t decodeString(std::string_view body, std::size_t open, std::string& out) {
    std::size_t at = open + 1;
    while (at < body.size()) {
        // The plain run up to the next quote, backslash or byte that needs a look.
        std::size_t run = at;
        while (run < body.size()) {
            const auto c = static_cast<unsigned char>(body[run]);
            if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
                break;
            ++run;
        }
        // Copying a run in one piece is what makes a long text cheap; only the bytes that stop a
        // run are looked at one by one.
        out.append(body.data() + at, run - at);
        at = run;
        if (at == body.size())
            break;
        const auto c = static_cast<unsigned char>(body[at]);
        if (c == '"')
            return at + 1;
        if (c < 0x20)
            notJson(at, "a control character in a string");
        if (c >= 0x80) {
            const std::size_t length = utf8Length(body, at);
            if (length == 0)
                notJson(at, "invalid UTF-8 in a string");
            out.append(body.data() + at, length);
            at += length;
            continue;
        }
        if (at + 1 >= body.size())
            break;
        const char escaped = body[at + 1];
        // Past the backslash and the letter, so for 'u' this is the first hexadecimal digit.
        at += 2;
        switch (escaped) {
        case '"':
        case '\\':
        case '/':
            out += escaped;
            break;
        case 'b':
            out += '\b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'u': {
            unsigned code = hex4(body, at);
            at += 4;
            if (code >= 0xD800 && code <= 0xDBFF) {
                // The low surrogate takes six more bytes, the backslash and the 'u' included, and
                // must follow at once.
                if (at + 6 > body.size() || body[at] != '\\' || body[at + 1] != 'u')
                    notJson(at, "a high surrogate without its low one");
                const unsigned low = hex4(body, at + 2);
                if (low < 0xDC00 || low > 0xDFFF)
                    notJson(at, "a high surrogate without its low one");
                // D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                at += 6;
            } else if (code >= 0xDC00 && code <= 0xDFFF) {
                notJson(at, "a low surrogate alone");
            }
            appendUtf8(out, code);
            break;
        }
        default:
            // `at` has already moved past the escape, so one back is the offending letter.
            notJson(at - 1, "an unknown escape");
        }
    }
    // Reached when the body ends before a closing quote, also right after a backslash. It throws,
    // so no return follows.
    notJson(body.size(), "a string that is not closed");
}

// Past the string whose opening quote is at `open`, without decoding it.
std::size_t pastString(std::string_view body, std::size_t open) {
    // The byte after a backslash is skipped unseen, so an escaped quote does not end the string. A
    // string that is not closed gives the body's end, and the error comes from whichever parser
    // reads it later.
    for (std::size_t at = open + 1; at < body.size(); ++at) {
        if (body[at] == '\\')
            ++at;
        else if (body[at] == '"')
            return at + 1;
    }
    return body.size();
}

// Puts each long string back where its placeholder stands.
void restore(nlohmann::json& value, const std::string& placeholder,
             std::vector<std::string>& strings) {
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        // The digits after the placeholder are the string's index. The string is moved out, which
        // works because each index was written into the text once.
        if (text.size() > placeholder.size() &&
            text.compare(0, placeholder.size(), placeholder) == 0)
            value = std::move(strings.at(std::stoul(text.substr(placeholder.size()))));
        return;
    }
    if (value.is_structured()) {
        // This visits values and not keys, which is why long keys are never replaced.
        for (nlohmann::json& child : value)
            restore(child, placeholder, strings);
    }
}

} // namespace

nlohmann::json parseMessage(std::string_view body) {
    // A body shorter than the limit cannot hold a string that reaches it.
    if (body.size() < kLongString)
        return nlohmann::json::parse(body);
    // A placeholder that no client's text holds: made anew for each process.
    static const std::string placeholder = [] {
        std::random_device device;
        return "\x01tshost-long-string-" + std::to_string(device()) + "-" +
               std::to_string(device()) + "-";
    }();
    std::vector<std::string> strings;
    std::string rest;
    std::size_t copied = 0;
    for (std::size_t at = 0; at < body.size();) {
        // Strings are jumped over whole, so a quote met here always opens one.
        if (body[at] != '"') {
            ++at;
            continue;
        }
        const std::size_t end = pastString(body, at);
        // The first byte after the white space tells a key from a value: a key is followed by a
        // colon.
        std::size_t next = end;
        while (next < body.size() && (body[next] == ' ' || body[next] == '\t' ||
                                      body[next] == '\r' || body[next] == '\n'))
            ++next;
        // A key stays where it is, whatever its length.
        if (end - at < kLongString || (next < body.size() && body[next] == ':')) {
            at = end;
            continue;
        }
        // `copied` marks how far the body has gone into `rest`; strings left in place are copied
        // later with what surrounds them.
        rest.append(body.data() + copied, at - copied);
        std::string decoded;
        // An escape never decodes to more bytes than it is written with, so the raw length is
        // enough.
        decoded.reserve(end - at);
        decodeString(body, at, decoded);
        // The dump adds the quotes and escapes the placeholder's control character, which JSON
        // does not allow as it is.
        rest += nlohmann::json(placeholder + std::to_string(strings.size())).dump();
        strings.push_back(std::move(decoded));
        copied = at = end;
    }
    rest.append(body.data() + copied, body.size() - copied);
    nlohmann::json value = nlohmann::json::parse(rest);
    restore(value, placeholder, strings);
    return value;
}

} // namespace Tshost::Lsp
