/*
 * Reads the four-part version number from a file's version resource, or answers nothing when a
 * step fails.
 */
#include "FileVersion.h"

#include "common/WindowsApi.h"
#include "support/SystemFiles.h"

#include <vector>

std::optional<std::string> Tshost::fileVersion(const std::string& path) {
    const std::wstring name = Support::systemPath(path).wstring();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(name.c_str(), &ignored);
    if (size == 0)
        return std::nullopt;
    std::vector<unsigned char> data(size);
    if (GetFileVersionInfoW(name.c_str(), 0, size, data.data()) == 0)
        return std::nullopt;
    void* block = nullptr;
    UINT length = 0;
    // The block points into data, so data must live as long as info is read.
    if (VerQueryValueW(data.data(), L"\\", &block, &length) == 0 ||
        length < sizeof(VS_FIXEDFILEINFO))
        return std::nullopt;
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(block);
    return std::to_string(HIWORD(info->dwFileVersionMS)) + "." +
           std::to_string(LOWORD(info->dwFileVersionMS)) + "." +
           std::to_string(HIWORD(info->dwFileVersionLS)) + "." +
           std::to_string(LOWORD(info->dwFileVersionLS));
}
