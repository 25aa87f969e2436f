#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tshost {

/// Builds one JSON document, indented by two spaces per level. Strings are UTF-8; bytes that are
/// not valid UTF-8 are written as U+FFFD, so the document is always valid JSON.
///
/// The caller keeps the structure right: a key before every value inside an object, none in an
/// array, every container closed.
class JsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    /// The key of the next member of the current object.
    void key(std::string_view name);
    void string(std::string_view text);
    void number(std::int64_t value);
    void boolean(bool value);

    /// The document; ends with a line feed once the outermost container is closed.
    const std::string& text() const { return out_; }

private:
    void beforeValue();
    void open(char bracket);
    void close(char bracket);
    void newLine();
    void quoted(std::string_view text);

    std::string out_;
    std::vector<bool> levelEmpty_; ///< per open container: nothing in it yet
    bool afterKey_ = false;
};

} // namespace Tshost
