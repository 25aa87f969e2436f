/*
 * Turns a read status into its word; Unreadable shares the last return with any unlisted value.
 */
#include "FileStatus.h"

namespace Tshost::Check {

const char* fileStatusName(FileStatus status) {
    switch (status) {
    case FileStatus::Read:
        return "read";
    case FileStatus::Missing:
        return "missing";
    case FileStatus::Unreadable:
        break;
    }
    return "unreadable";
}

} // namespace Tshost::Check
