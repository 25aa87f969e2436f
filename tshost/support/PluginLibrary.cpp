#include "PluginLibrary.h"

#include "norvik/plugin/PluginEntryPoints.h"

#if defined(_WIN32)
#include "common/StringFunctions.h"

#include "common/WindowsApi.h"
#include <vector>
#else
#include <dlfcn.h>
#endif

namespace Tshost::Support {
namespace {

#if defined(_WIN32)

// The system's text for `error`, in UTF-8 without its line break and full stop.
std::string systemMessage(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message;
    if (length > 0 && text != nullptr)
        message =
            Norvik::Text::toUtf8(Norvik::Text::fromWide(Norvik::WideStringView(text, length)));
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    if (message.empty())
        message = "error " + std::to_string(error);
    return message;
}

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

void* openLibrary(const std::string& path) {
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
        throw PluginError("cannot load plug-in '" + path + "': " + systemMessage(error));
    return module;
}

bool closeLibrary(void* handle) {
    return FreeLibrary(static_cast<HMODULE>(handle)) != 0;
}

// Through void*, as dlsym answers; the entry points' own types are cast from there.
void* entryPoint(void* handle, const char* name, std::string& reason) {
    void* symbol = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
    if (symbol == nullptr)
        reason = std::string(name) + ": " + systemMessage(GetLastError());
    return symbol;
}

bool libraryIsLoaded(const std::string& path) {
    const std::wstring name = fullName(path);
    HMODULE module = nullptr;
    return !name.empty() &&
           GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, name.c_str(),
                              &module) != 0 &&
           module != nullptr;
}

#else

void* openLibrary(const std::string& path) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = ::dlerror();
        throw PluginError("cannot load plug-in '" + path +
                          "': " + (reason ? reason : "unknown error"));
    }
    return handle;
}

bool closeLibrary(void* handle) {
    return ::dlclose(handle) == 0;
}

void* entryPoint(void* handle, const char* name, std::string& reason) {
    ::dlerror();
    void* symbol = ::dlsym(handle, name);
    if (symbol == nullptr) {
        const char* error = ::dlerror();
        reason = error ? error : std::string(name) + " is null";
    }
    return symbol;
}

bool libraryIsLoaded(const std::string& path) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    ::dlclose(handle);
    return true;
}

#endif

} // namespace

PluginError::~PluginError() = default;

PluginLibrary::PluginLibrary(const std::string& path) : path_(path) {
    handle_ = openLibrary(path);
    try {
        load_ = reinterpret_cast<LoadFunction>(findEntryPoint(Norvik::kLoadPluginName));
        unload_ = reinterpret_cast<UnloadFunction>(findEntryPoint(Norvik::kUnloadPluginName));
    } catch (...) {
        close();
        throw;
    }
}

PluginLibrary::~PluginLibrary() {
    close();
}

Norvik::EvidenceCollector* PluginLibrary::load() const {
    try {
        return load_();
    } catch (...) {
        return nullptr;
    }
}

void PluginLibrary::unload(Norvik::EvidenceCollector* collector) const {
    unload_(collector);
}

Collector PluginLibrary::create() const {
    Collector collector(load(), CollectorUnloader{unload_});
    if (collector == nullptr)
        throw PluginError("plug-in '" + path_ + "' created no collector");
    return collector;
}

bool PluginLibrary::close() {
    load_ = nullptr;
    unload_ = nullptr;
    if (handle_ == nullptr)
        return true;
    const bool closed = closeLibrary(handle_);
    handle_ = nullptr;
    return closed;
}

bool PluginLibrary::isLoaded(const std::string& path) {
    return libraryIsLoaded(path);
}

void* PluginLibrary::findEntryPoint(const char* name) const {
    std::string reason;
    void* symbol = entryPoint(handle_, name, reason);
    if (symbol == nullptr)
        throw PluginError("'" + path_ + "' is not an evidence-collector plug-in: " + reason);
    return symbol;
}

} // namespace Tshost::Support
