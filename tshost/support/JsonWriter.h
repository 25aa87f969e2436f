#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Tshost::Support {

/// Builds one JSON document, indented by two spaces per level. Strings are UTF-8; bytes that are
/// not valid UTF-8 are written as U+FFFD, so the document is always valid JSON.
///
/// The caller keeps the structure right: a key before every value inside an object, none in an
/// array, every container closed.
class JsonWriter {
public:
    /// How a container lays out its members.
    enum class Layout {
        Lines,   ///< one member per line, indented
        OneLine, ///< all on one line, `{"a": 1, "b": 2}`; so is every container inside it
    };

    /// Opens the outermost object of a document; its first members are "toolVersion", so that
    /// every document says which tool wrote it, and "shapeVersion", the version of the shape of
    /// the command's document (the README says what a new one may change).
    void beginDocument(int shapeVersion);
    void beginObject(Layout layout = Layout::Lines);
    void endObject();
    void beginArray(Layout layout = Layout::Lines);
    void endArray();
    /// The key of the next member of the current object.
    void key(std::string_view name);
    void string(std::string_view text);
    template <class Integer> void number(Integer value) {
        static_assert(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>);
        if constexpr (std::is_signed_v<Integer>)
            signedNumber(value);
        else
            unsignedNumber(value);
    }
    void boolean(bool value);

    /// A member of the current object: its key, then its value. A string literal is text, not a
    /// boolean, and an integer of any width is a number.
    void member(std::string_view name, std::string_view text) {
        key(name);
        string(text);
    }
    void member(std::string_view name, const char* text) { member(name, std::string_view(text)); }
    template <class Integer, class = std::enable_if_t<std::is_integral_v<Integer> &&
                                                      !std::is_same_v<Integer, bool>>>
    void member(std::string_view name, Integer value) {
        key(name);
        number(value);
    }
    void member(std::string_view name, bool value) {
        key(name);
        boolean(value);
    }

    /// The document; ends with a line feed once the outermost container is closed.
    const std::string& text() const { return out_; }

private:
    struct Level {
        bool empty = true; ///< nothing in it yet
        bool oneLine = false;
    };

    void signedNumber(std::int64_t value);
    void unsignedNumber(std::uint64_t value);
    void beforeValue();
    void open(char bracket, Layout layout);
    void close(char bracket);
    void newLine();
    void quoted(std::string_view text);

    std::string out_;
    std::vector<Level> levels_; ///< the open containers, the outermost first
    bool afterKey_ = false;
};

} // namespace Tshost::Support
