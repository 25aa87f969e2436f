#pragma once

// Fixtures shared by the test programs: a temp folder, a capturing host log sink, and UTF-8/UTF-16
// shorthands. Standard output is captured with tshost_support's StdoutRedirect, as a host does.

#include "host/Log.h"

#include <string>
#include <vector>

namespace TestSupport {

/// A fresh folder under $TMPDIR, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The folder's path, without a trailing slash.
    const std::string& path() const { return path_; }
    /// Writes `content` to the file `name` in the folder and answers its path.
    std::string write(const std::string& name, const std::string& content) const;
    /// The path of `name` in the folder.
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

/// One message the host log received.
struct LogEntry {
    int level;
    std::string text; ///< UTF-8
    bool operator==(const LogEntry& other) const {
        return level == other.level && text == other.text;
    }
};

/// Installs a sink in the host log that records every message, until destruction.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// The messages so far, in order.
    const std::vector<LogEntry>& entries() const { return *entries_; }
    /// Forgets the messages so far.
    void clear() { entries_->clear(); }

private:
    std::vector<LogEntry>* entries_;
};

/// UTF-16 form of UTF-8 `text` (which must be valid).
std::u16string u16(const std::string& text);
/// UTF-8 form of `text`.
std::string u8(const std::u16string& text);
/// ASCII `text` as UTF-16LE bytes after a byte-order mark.
std::string utf16leWithBom(const std::string& text);

} // namespace TestSupport

// Lets gtest print log entries readably in failure messages.
namespace TestSupport {
void PrintTo(const LogEntry& entry, std::ostream* out);
}
