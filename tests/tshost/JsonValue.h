#pragma once

// A strict JSON reader (RFC 8259) for checking the tool's --json output: it accepts exactly one
// value with white space around it and throws on anything else.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace ToolTest {

class JsonValue {
public:
    enum class Type { Null, Boolean, Number, String, Array, Object };

    /// Parses a whole document; throws std::runtime_error with the byte offset of the problem.
    static JsonValue parse(const std::string& text);

    Type type() const { return type_; }
    /// Throws unless the value has the type asked for.
    bool asBool() const;
    double asNumber() const;
    const std::string& asString() const; ///< UTF-8, escapes resolved
    const std::vector<JsonValue>& asArray() const;
    const std::vector<std::pair<std::string, JsonValue>>& asObject() const;
    /// The member named `key` of an object; throws when there is none.
    const JsonValue& operator[](const std::string& key) const;
    /// The element at `index` of an array; throws when there is none.
    const JsonValue& operator[](std::size_t index) const;
    /// Whether an object has the member `key`.
    bool has(const std::string& key) const;

private:
    friend class JsonParser;
    void expect(Type type) const;

    Type type_ = Type::Null;
    bool boolean_ = false;
    double number_ = 0;
    std::string string_;
    std::vector<JsonValue> array_;
    std::vector<std::pair<std::string, JsonValue>> object_;
};

} // namespace ToolTest
