#include "support/SystemFiles.h"

#include "common/StringFunctions.h"
#include "common/WindowsApi.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <system_error>

namespace Tshost::Support {

namespace {

// The UTF-16 form of UTF-8 `text`; invalid UTF-8 names no file.
bool toWideName(const std::string& text, Norvik::WideString& out) {
    std::u16string utf16;
    std::size_t bad = 0;
    if (!Norvik::Text::fromUtf8(text, utf16, bad))
        return false;
    out = Norvik::Text::toWide(utf16);
    return true;
}

// The descriptor's handle made into a stdio stream; the handle is closed when that fails.
std::FILE* streamOf(HANDLE handle, int flags, const char* mode) {
    // On success the descriptor owns the handle, so from here on closing the descriptor, or the
    // stream made from it, closes the handle too.
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), flags);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, mode);
    if (file == nullptr)
        _close(fd);
    return file;
}

} // namespace

std::filesystem::path systemPath(const std::string& name) {
    Norvik::WideString wide;
    // The replacement character stands in for a name that is not UTF-8, since this function has no
    // way to report failure.
    if (!toWideName(name, wide))
        return std::filesystem::path(std::wstring(1, L'\uFFFD'));
    return std::filesystem::path(std::wstring(wide.begin(), wide.end()));
}

// The UTF-16 name as it is, as the plug-in opens it: a narrow name would pass through the ANSI
// code page.
std::filesystem::path systemPath(const std::u16string& name) {
    const Norvik::WideString wide = Norvik::Text::toWide(name);
    return std::filesystem::path(std::wstring(wide.begin(), wide.end()));
}

std::string resolvedPath(const std::string& name) {
    std::error_code error;
    // The weak form accepts a path whose last parts do not exist yet, and the error code keeps it
    // from throwing; on failure the name is returned as given.
    const std::filesystem::path full = std::filesystem::weakly_canonical(systemPath(name), error);
    if (error)
        return name;
    const std::wstring wide = full.wstring();
    return Norvik::Text::toUtf8(
        Norvik::Text::fromWide(Norvik::WideStringView(wide.data(), wide.size())));
}

// No separator of either kind and no drive.
bool isBareFileName(const std::string& name) {
    return name.find_first_of("/\\:") == std::string::npos;
}

std::FILE* openFile(const std::string& name, const char* mode) {
    Norvik::WideString wide;
    if (!toWideName(name, wide)) {
        errno = EILSEQ;
        return nullptr;
    }
    // Stdio modes are plain ASCII, so widening each character is enough.
    const std::string narrowMode(mode);
    const Norvik::WideString wideMode(narrowMode.begin(), narrowMode.end());
    return _wfopen(wide.c_str(), wideMode.c_str());
}

std::FILE* temporaryFile() {
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    // With 0 as its number, GetTempFileNameW picks a unique name and creates an empty file to
    // reserve it.
    if (length == 0 || length > MAX_PATH || GetTempFileNameW(folder, L"tsh", 0, name) == 0) {
        errno = Norvik::errnoForSystemError(GetLastError());
        return nullptr;
    }
    // CREATE_ALWAYS opens over the reserved file. Delete-on-close removes it when the stream is
    // closed or the process ends, and share mode 0 keeps others from opening it meanwhile.
    HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // errno is set before the reserved file is deleted by hand, as DeleteFileW may change the
        // last error.
        errno = Norvik::errnoForSystemError(GetLastError());
        DeleteFileW(name);
        return nullptr;
    }
    return streamOf(handle, _O_BINARY, "w+b");
}

// Replaces the last six characters of the pattern, whatever they are, and leaves the name of the
// created file there for the caller.
std::FILE* createUniqueFile(std::string& pattern) {
    if (pattern.size() < 6) {
        errno = EINVAL;
        return nullptr;
    }
    static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    // Mixing the tick count with the process id makes processes started together begin at
    // different names.
    unsigned long long seed = GetTickCount64() * 2654435761ull ^
                              (static_cast<unsigned long long>(GetCurrentProcessId()) << 20);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Each attempt moves to a new seed; the low 16 bits are dropped because they vary least in
        // such a generator.
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        unsigned long long bits = seed >> 16;
        // Base 36 digits, lowest first: a value of 37 gives "110000".
        for (std::size_t i = pattern.size() - 6; i < pattern.size(); ++i, bits /= 36)
            pattern[i] = kDigits[bits % 36];
        Norvik::WideString wide;
        if (!toWideName(pattern, wide)) {
            errno = EILSEQ;
            return nullptr;
        }
        // FILE_SHARE_DELETE: an interruption may remove it while it is open (RemovedOnInterrupt).
        HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE)
            return streamOf(handle, _O_BINARY | _O_WRONLY, "wb");
        const DWORD error = GetLastError();
        // Only a taken name is worth another attempt; a missing folder or denied access would fail
        // the same way each time.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            errno = Norvik::errnoForSystemError(error);
            return nullptr;
        }
    }
    // A hundred names in a row were taken.
    errno = EEXIST;
    return nullptr;
}

// Windows files carry no such mode.
bool giveNewFileMode(std::FILE*) {
    return true;
}

namespace {

OutputTarget unusable(int error) {
    OutputTarget target;
    target.error = error;
    return target;
}

bool isLink(const Norvik::WideString& name) {
    const DWORD attributes = GetFileAttributesW(name.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The final name of the file open as `handle`, links resolved; empty when it cannot be had.
std::string finalName(HANDLE handle) {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetFinalPathNameByHandleW(handle, name.data(), static_cast<DWORD>(name.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return std::string();
        if (length < name.size()) {
            name.resize(length);
            return Norvik::Text::toUtf8(
                Norvik::Text::fromWide(Norvik::WideStringView(name.data(), name.size())));
        }
        name.resize(length);
    }
}

} // namespace

// The kind comes from the opened handle: NUL and CON are character devices whatever folder their
// name is given in. The opening is for writing, since a console opened without access is neither
// its input nor its output; a pipe's server takes it as its client, so it is kept and written.
OutputTarget outputTarget(const std::string& name) {
    Norvik::WideString wide;
    if (!toWideName(name, wide))
        return unusable(EILSEQ);
    OutputTarget target;
    HANDLE handle = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            return unusable(Norvik::errnoForSystemError(error));
        if (isLink(wide)) {
            target.kind = OutputTarget::Kind::DanglingLink;
            return target;
        }
        target.kind = OutputTarget::Kind::Replaced; // a new name; its folder may still be missing
        target.file = name;
        return target;
    }
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        target.stream = streamOf(handle, _O_BINARY | _O_WRONLY, "wb");
        if (target.stream == nullptr)
            return unusable(errno);
        target.kind = OutputTarget::Kind::WrittenThrough;
        return target;
    }
    target.kind = OutputTarget::Kind::Replaced;
    target.file = isLink(wide) ? finalName(handle) : name;
    CloseHandle(handle);
    if (target.file.empty())
        return unusable(EIO);
    return target;
}

std::size_t folderLength(const std::string& name) {
    const std::size_t separator = name.find_last_of("/\\:");
    return separator == std::string::npos ? 0 : separator + 1;
}

bool replaceFile(const std::string& from, const std::string& to) {
    Norvik::WideString wideFrom;
    Norvik::WideString wideTo;
    // Both names are converted before anything is moved, so a bad one leaves the files as they
    // were.
    if (!toWideName(from, wideFrom) || !toWideName(to, wideTo)) {
        errno = EILSEQ;
        return false;
    }
    // MoveFileEx replaces an existing file, which the C runtime's rename refuses to do.
    if (MoveFileExW(wideFrom.c_str(), wideTo.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    errno = Norvik::errnoForSystemError(GetLastError());
    return false;
}

bool removeFile(const std::string& name) {
    Norvik::WideString wide;
    return toWideName(name, wide) && DeleteFileW(wide.c_str());
}

} // namespace Tshost::Support
