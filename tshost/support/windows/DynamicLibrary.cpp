#include "support/DynamicLibrary.h"

#include "common/StringFunctions.h"
#include "common/WindowsApi.h"
#include "support/PluginLibrary.h"

#include <vector>

namespace Tshost::Support::DynamicLibrary {
namespace {

// The full UTF-16 name of UTF-8 `path`, empty when there is none: the loader searches a DLL's
// own folder for its dependencies only when it is given an absolute name.
std::wstring fullName(const std::string& path) {
    std::u16string utf16;
    std::size_t bad = 0;
    if (path.empty() || !Norvik::Text::fromUtf8(path, utf16, bad))
        return {};
    const Norvik::WideString name = Norvik::Text::toWide(utf16);
    const DWORD needed = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return {};
    std::vector<wchar_t> buffer(needed);
    const DWORD length = GetFullPathNameW(name.c_str(), needed, buffer.data(), nullptr);
    if (length == 0 || length >= needed)
        return {};
    return std::wstring(buffer.data(), length);
}

} // namespace

void* open(const std::string& path) {
    const std::wstring name = fullName(path);
    if (name.empty())
        throw PluginError("cannot load plug-in '" + path + "': not a valid file name");
    // The plug-in's own folder first for the DLLs it needs (tshostmain.dll, Xerces), then the
    // application's folder and the system's; and no message box for a missing DLL.
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE module = LoadLibraryExW(
        name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    const DWORD error = GetLastError();
    SetErrorMode(previousMode);
    if (module == nullptr)
        throw PluginError("cannot load plug-in '" + path + "': " + Norvik::systemErrorText(error));
    return module;
}

bool close(void* handle) {
    return FreeLibrary(static_cast<HMODULE>(handle)) != 0;
}

// Through void*, as dlsym answers; the entry points' own types are cast from there.
void* symbol(void* handle, const char* name, std::string& reason) {
    void* found = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
    if (found == nullptr)
        reason = std::string(name) + ": " + Norvik::systemErrorText(GetLastError());
    return found;
}

bool isLoaded(const std::string& path) {
    const std::wstring name = fullName(path);
    HMODULE module = nullptr;
    return !name.empty() &&
           GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, name.c_str(),
                              &module) != 0 &&
           module != nullptr;
}

std::string loadedFile(const std::string& name) {
    std::u16string utf16;
    std::size_t bad = 0;
    if (name.empty() || !Norvik::Text::fromUtf8(name, utf16, bad))
        return {};
    HMODULE module = GetModuleHandleW(Norvik::Text::toWide(utf16).c_str());
    if (module == nullptr)
        return {};
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(module, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size())
            return Norvik::Text::toUtf8(
                Norvik::Text::fromWide(Norvik::WideStringView(buffer.data(), length)));
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace Tshost::Support::DynamicLibrary
