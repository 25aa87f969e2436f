#pragma once

// Fixtures shared by the test programs: a temp folder, a capturing host log sink, and the bytes of
// a UTF-16 file. Standard output is captured with tshost_support's StdoutRedirect, as a host does.

#include "norvik/host/Log.h"

#include <string>
#include <string_view>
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

enum class ByteOrder { LittleEndian, BigEndian };

/// `text` encoded as the bytes of a UTF-16 file in `order`, after a byte-order mark when
/// `withBom`.
std::string utf16FileBytes(std::u16string_view text, ByteOrder order = ByteOrder::LittleEndian,
                           bool withBom = true);

} // namespace TestSupport

// Lets gtest print log entries readably in failure messages.
namespace TestSupport {
void PrintTo(const LogEntry& entry, std::ostream* out);
}
