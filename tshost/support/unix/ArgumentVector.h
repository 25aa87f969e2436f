#pragma once

// The argument vector execv takes, for the tool's own child processes and its tests'. POSIX
// only: a child gets its program and arguments as an array of texts ended by a null pointer.

#include <string>
#include <vector>

namespace Tshost::Support {

/// `program` and `arguments` as execv's `argv`, owning the texts it points to.
class ArgumentVector {
public:
    ArgumentVector(const std::string& program, const std::vector<std::string>& arguments)
        : texts_{program} {
        texts_.insert(texts_.end(), arguments.begin(), arguments.end());
        for (std::string& text : texts_)
            pointers_.push_back(text.data());
        pointers_.push_back(nullptr);
    }
    ArgumentVector(const ArgumentVector&) = delete;
    ArgumentVector& operator=(const ArgumentVector&) = delete;

    /// The program first, the null pointer last.
    char* const* data() const { return pointers_.data(); }

private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
};

} // namespace Tshost::Support
