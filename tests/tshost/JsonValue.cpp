/*
 * Reads one JSON text strictly into a tree of JsonValue nodes and gives type-checked access to
 * that tree. JsonValue::parse runs a JsonParser over the text: parseValue picks a routine by the
 * next character, and the object and array routines come back to parseValue for what they contain.
 * The routines share one cursor, at_, and each leaves it just past what it consumed. Malformed
 * input throws std::runtime_error with the byte position; reading a value as another type, or
 * asking for an absent member or element, throws the same exception type.
 */
#include "JsonValue.h"

#include <cstdlib>
#include <stdexcept>

namespace ToolTest {

class JsonParser {
public:
    explicit JsonParser(const std::string& text) : text_(text) {}

    // Space around the value is accepted, anything else after it is not: "1 2" fails at byte 2.
    JsonValue document() {
        JsonValue value = parseValue();
        skipSpace();
        if (at_ != text_.size())
            fail("text after the value");
        return value;
    }

private:
    // Being noreturn, it lets callers go on without a return of their own after a failed check.
    // The position is where the cursor stands, which can be just past the offending character, as
    // after a bad escape.
    [[noreturn]] void fail(const std::string& problem) const {
        throw std::runtime_error("JSON: " + problem + " at byte " + std::to_string(at_));
    }

    void skipSpace() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    // The end of the text reads as '\0', which matches no character the callers look for, so they
    // need no bounds check of their own.
    char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }

    // compare clamps to what is left of the text, so a cut-off "tru" is a mismatch and not a read
    // past the end. What follows the word is left to the caller: "truex" passes here and fails at
    // the 'x'.
    void literal(const char* word) {
        const std::string expected(word);
        if (text_.compare(at_, expected.size(), expected) != 0)
            fail("unknown literal");
        at_ += expected.size();
    }

    JsonValue parseValue() {
        // Bounds the recursion, and with it the stack. The outermost value counts as 1, so a
        // number may sit inside 63 arrays but not 64. A throw leaves the count raised, which does
        // no harm as the parser is dropped with it.
        if (++depth_ > 64)
            fail("nesting too deep");
        skipSpace();
        JsonValue value;
        switch (peek()) {
        case '{':
            value = parseObject();
            break;
        case '[':
            value = parseArray();
            break;
        case '"':
            value.type_ = JsonValue::Type::String;
            value.string_ = parseString();
            break;
        case 't':
            literal("true");
            value.type_ = JsonValue::Type::Boolean;
            value.boolean_ = true;
            break;
        case 'f':
            literal("false");
            value.type_ = JsonValue::Type::Boolean;
            break;
        // Only the word is checked; the value stays as it was constructed.
        case 'n':
            literal("null");
            break;
        default:
            value = parseNumber();
        }
        --depth_;
        return value;
    }

    JsonValue parseObject() {
        JsonValue value;
        value.type_ = JsonValue::Type::Object;
        ++at_;
        skipSpace();
        // The empty object is settled here, before the loop, so that inside the loop a name is
        // required after each comma and {"a":1,} is refused.
        if (peek() == '}') {
            ++at_;
            return value;
        }
        for (;;) {
            skipSpace();
            if (peek() != '"')
                fail("expected a member name");
            std::string key = parseString();
            skipSpace();
            if (peek() != ':')
                fail("expected ':'");
            ++at_;
            // Members keep the order of the text, and a repeated name is stored again, not
            // replaced.
            value.object_.emplace_back(std::move(key), parseValue());
            skipSpace();
            if (peek() == ',') {
                ++at_;
                continue;
            }
            if (peek() != '}')
                fail("expected ',' or '}'");
            ++at_;
            return value;
        }
    }

    JsonValue parseArray() {
        JsonValue value;
        value.type_ = JsonValue::Type::Array;
        ++at_;
        skipSpace();
        if (peek() == ']') {
            ++at_;
            return value;
        }
        for (;;) {
            // After a comma a value must follow: in [1,] the ']' reaches parseNumber, which fails
            // with "expected a value".
            value.array_.push_back(parseValue());
            skipSpace();
            if (peek() == ',') {
                ++at_;
                continue;
            }
            if (peek() != ']')
                fail("expected ',' or ']'");
            ++at_;
            return value;
        }
    }

    // Reads exactly four digits, each shifting the earlier ones up by four bits: "20AC" gives 0x2,
    // 0x20, 0x20A, 0x20AC.
    unsigned hex4() {
        if (at_ + 4 > text_.size())
            fail("short \\u escape");
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            code <<= 4;
            if (c >= '0' && c <= '9')
                code |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                code |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                code |= static_cast<unsigned>(c - 'A' + 10);
            else
                fail("bad \\u escape");
        }
        return code;
    }

    // Splits the code into groups of six bits from the low end, with the lead byte marking the
    // length. 0x20AC takes the three-byte branch and becomes E2 82 AC. Callers must have ruled out
    // lone surrogates.
    static void appendUtf8(std::string& out, unsigned code) {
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

    // Checks one UTF-8 sequence starting at at_ and copies it.
    void copyUtf8(std::string& out) {
        const auto lead = static_cast<unsigned char>(text_[at_]);
        std::size_t extra = 0;
        unsigned minimum = 0;
        unsigned code = 0;
        // C0 and C1 could only start overlong forms, F5 and above would exceed 0x10FFFF, and 80 to
        // BF are continuation bytes, so none of them may lead.
        if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1, minimum = 0x80, code = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF)
            extra = 2, minimum = 0x800, code = lead & 0x0F;
        else if (lead >= 0xF0 && lead <= 0xF4)
            extra = 3, minimum = 0x10000, code = lead & 0x07;
        else
            fail("invalid UTF-8");
        if (at_ + extra >= text_.size())
            fail("invalid UTF-8");
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text_[at_ + k]);
            if ((next & 0xC0) != 0x80)
                fail("invalid UTF-8");
            code = (code << 6) | (next & 0x3F);
        }
        // The lead byte alone doesn't settle these: E0 80 80 decodes to 0, below its minimum of
        // 0x800; ED A0 80 is the surrogate 0xD800; F4 90 80 80 gives 0x110000.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            fail("invalid UTF-8");
        out.append(text_, at_, extra + 1);
        at_ += extra + 1;
    }

    // Expects the cursor on the opening quote, which callers have checked with peek, and returns
    // the decoded content without quotes.
    std::string parseString() {
        std::string out;
        ++at_;
        for (;;) {
            if (at_ >= text_.size())
                fail("string not closed");
            const char c = text_[at_];
            if (c == '"') {
                ++at_;
                return out;
            }
            // The cast matters where char is signed: a byte such as 0xC3 would be negative there
            // and pass for a control character.
            if (static_cast<unsigned char>(c) < 0x20)
                fail("control character in a string");
            // Must come before the cursor moves on, since copyUtf8 reads the lead byte at at_ and
            // advances past the whole sequence itself.
            if (static_cast<unsigned char>(c) >= 0x80) {
                copyUtf8(out);
                continue;
            }
            ++at_;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size())
                fail("string not closed");
            const char escape = text_[at_++];
            switch (escape) {
            case '"':
            case '\\':
            case '/':
                out += escape;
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
                unsigned code = hex4();
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (text_.compare(at_, 2, "\\u") != 0)
                        fail("unpaired surrogate");
                    at_ += 2;
                    const unsigned low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        fail("unpaired surrogate");
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    fail("unpaired surrogate");
                }
                appendUtf8(out, code);
                break;
            }
            default:
                fail("unknown escape");
            }
        }
    }

    // Walks the JSON number grammar first and converts afterwards, so forms strtod alone would
    // take, such as "+1", ".5" or "0x10", don't get through. After a leading 0 the integer part
    // ends: "012" leaves "12" for the caller to reject.
    JsonValue parseNumber() {
        const std::size_t start = at_;
        if (peek() == '-')
            ++at_;
        if (peek() == '0') {
            ++at_;
        } else if (peek() >= '1' && peek() <= '9') {
            while (peek() >= '0' && peek() <= '9')
                ++at_;
        } else {
            fail("expected a value");
        }
        if (peek() == '.') {
            ++at_;
            if (!(peek() >= '0' && peek() <= '9'))
                fail("digit expected after '.'");
            while (peek() >= '0' && peek() <= '9')
                ++at_;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++at_;
            if (peek() == '+' || peek() == '-')
                ++at_;
            if (!(peek() >= '0' && peek() <= '9'))
                fail("digit expected in the exponent");
            while (peek() >= '0' && peek() <= '9')
                ++at_;
        }
        JsonValue value;
        value.type_ = JsonValue::Type::Number;
        value.number_ = std::strtod(text_.substr(start, at_ - start).c_str(), nullptr);
        return value;
    }

    // A reference, not a copy: the text must outlive the parser. parse keeps to this by using a
    // temporary parser within one expression.
    const std::string& text_;
    std::size_t at_ = 0;
    int depth_ = 0;
};

JsonValue JsonValue::parse(const std::string& text) {
    return JsonParser(text).document();
}

void JsonValue::expect(Type type) const {
    if (type_ != type)
        throw std::runtime_error("JSON value of another type");
}

bool JsonValue::asBool() const {
    expect(Type::Boolean);
    return boolean_;
}

double JsonValue::asNumber() const {
    expect(Type::Number);
    return number_;
}

const std::string& JsonValue::asString() const {
    expect(Type::String);
    return string_;
}

// The reference points into this value, so the document has to be kept alive while it is used.
const std::vector<JsonValue>& JsonValue::asArray() const {
    expect(Type::Array);
    return array_;
}

const std::vector<std::pair<std::string, JsonValue>>& JsonValue::asObject() const {
    expect(Type::Object);
    return object_;
}

// Returns the first member of that name when there are several. Throws on a missing name, and
// through asObject on a value that is no object.
const JsonValue& JsonValue::operator[](const std::string& key) const {
    for (const auto& [name, value] : asObject()) {
        if (name == key)
            return value;
    }
    throw std::runtime_error("JSON object has no member '" + key + "'");
}

const JsonValue& JsonValue::operator[](std::size_t index) const {
    const auto& elements = asArray();
    if (index >= elements.size())
        throw std::runtime_error("JSON array has no element " + std::to_string(index));
    return elements[index];
}

// False means an object without that member; a value of another type throws instead.
bool JsonValue::has(const std::string& key) const {
    for (const auto& member : asObject()) {
        if (member.first == key)
            return true;
    }
    return false;
}

} // namespace ToolTest
