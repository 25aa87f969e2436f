#include "xml/ReadOnlyFile.h"

#include "common/StringFunctions.h"
#include "common/WindowsApi.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace Norvik::Xml {

namespace {

HANDLE asHandle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

// A plain file on a disk: a pipe, a console, a printer or NUL reports another type, and a disk
// device opened by its \\.\ name or a directory carries the device or directory attribute.
bool isRegularFile(HANDLE handle) {
    if (GetFileType(handle) != FILE_TYPE_DISK)
        return false;
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle, &information))
        return false;
    return (information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}

} // namespace

bool ReadOnlyFile::openSystemName(const std::u16string& path) {
    const WideString name = Text::toWide(path);
    // A directory cannot be opened without FILE_FLAG_BACKUP_SEMANTICS, and opening a pipe or a
    // device does not wait for data; whatever opens but is not a plain file is refused right after.
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = errnoForSystemError(GetLastError());
        return false;
    }
    if (!isRegularFile(handle)) {
        CloseHandle(handle);
        return false;
    }
    handle_ = reinterpret_cast<std::intptr_t>(handle);
    return true;
}

std::uint64_t ReadOnlyFile::length() const {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(asHandle(handle_), &size))
        throw std::system_error(errnoForSystemError(GetLastError()), std::generic_category(),
                                "GetFileSizeEx");
    return static_cast<std::uint64_t>(size.QuadPart);
}

std::size_t ReadOnlyFile::read(char* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        // ReadFile takes a 32-bit count.
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(asHandle(handle_), buffer + done, chunk, &got, nullptr))
            throw std::system_error(errnoForSystemError(GetLastError()), std::generic_category(),
                                    "ReadFile");
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

void ReadOnlyFile::close() noexcept {
    if (handle_ != kClosed)
        CloseHandle(asHandle(handle_));
    handle_ = kClosed;
}

} // namespace Norvik::Xml
