#include "support/HostImportCheck.h"

#include "norvik/plugin/PluginEntryPoints.h"
#include "support/BinaryImage.h"
#include "support/DynamicLibrary.h"
#include "support/PluginLibrary.h"
#include "support/PortableExecutable.h"
#include "support/ReadableFile.h"

#include <algorithm>
#include <fstream>
#include <memory>

namespace Tshost::Support {
namespace {

// The C++ ABI whose decoration a name carries: GCC's mangled names begin with "_Z", MSVC's
// decorated ones with "?"; C names carry none.
enum class Abi { None, Gcc, Msvc };

Abi abiOf(const std::string& name) {
    if (name.compare(0, 2, "_Z") == 0)
        return Abi::Gcc;
    if (name.compare(0, 1, "?") == 0)
        return Abi::Msvc;
    return Abi::None;
}

// The one ABI that a library's C++ exports are decorated for, None when it has no C++ names
// or names of both.
Abi abiOf(const std::vector<std::string>& names) {
    Abi found = Abi::None;
    for (const std::string& name : names) {
        const Abi abi = abiOf(name);
        if (abi == Abi::None)
            continue;
        if (found != Abi::None && found != abi)
            return Abi::None;
        found = abi;
    }
    return found;
}

const char* compilerOf(Abi abi) {
    return abi == Abi::Gcc ? "GCC" : "MSVC";
}

// Windows compares DLL names without regard to case.
bool sameLibrary(const std::string& a, const std::string& b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

std::string fileName(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string folderOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? std::string(".") : path.substr(0, separator);
}

// The image at `path` when it can be read as a PE file, else nothing. Its first bytes are
// read first, so that a shared library of another format is not read whole at each load.
std::unique_ptr<BinaryImage> peImage(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<char> start(2);
    if (!file.read(start.data(), static_cast<std::streamsize>(start.size())) ||
        !PortableExecutable::looksLikeOne(BinaryImage(path, start)))
        return nullptr;
    try {
        return std::make_unique<BinaryImage>(BinaryImage::load(path));
    } catch (const PluginError&) {
        return nullptr;
    }
}

} // namespace

std::optional<std::string> unboundHostImports(const std::vector<std::string>& imported,
                                              const std::vector<std::string>& hostExports,
                                              const std::string& hostLibraryName) {
    std::vector<std::string> missing;
    for (const std::string& name : imported) {
        if (std::find(hostExports.begin(), hostExports.end(), name) == hostExports.end())
            missing.push_back(name);
    }
    if (missing.empty())
        return std::nullopt;
    std::string named = "`" + missing.front() + "`";
    if (missing.size() > 1)
        named += " (and " + std::to_string(missing.size() - 1) + " more)";
    const Abi pluginAbi = abiOf(missing.front());
    const Abi hostAbi = abiOf(hostExports);
    if (pluginAbi != Abi::None && hostAbi != Abi::None && pluginAbi != hostAbi)
        return std::string("built for ") + compilerOf(pluginAbi) + "'s C++ ABI: it imports " +
               named + " from " + hostLibraryName + ", which exports the " + compilerOf(hostAbi) +
               " names";
    return "it imports " + named + " from " + hostLibraryName + ", which does not export it";
}

void checkHostImports(const std::string& pluginPath, const std::string& hostLibraryPath) {
    const std::unique_ptr<BinaryImage> plugin = peImage(pluginPath);
    const std::unique_ptr<BinaryImage> host = plugin ? peImage(hostLibraryPath) : nullptr;
    if (!host)
        return;
    std::vector<std::string> imported;
    std::vector<std::string> exported;
    try {
        const std::string hostName = fileName(hostLibraryPath);
        for (const auto& library : PortableExecutable(*plugin).imports()) {
            if (sameLibrary(library.library, hostName))
                imported.insert(imported.end(), library.names.begin(), library.names.end());
        }
        if (imported.empty())
            return;
        exported = PortableExecutable(*host).exports();
    } catch (const PluginError&) {
        return;
    }
    if (const std::optional<std::string> why =
            unboundHostImports(imported, exported, fileName(hostLibraryPath)))
        throw PluginError("cannot load plug-in '" + pluginPath + "': " + *why);
}

void checkHostImports(const std::string& pluginPath) {
    std::string host = DynamicLibrary::loadedFile(Norvik::kHostLibraryFileName);
    if (host.empty()) {
        host = folderOf(pluginPath) + "/" + Norvik::kHostLibraryFileName;
        if (whyUnreadable(host))
            return;
    }
    checkHostImports(pluginPath, host);
}

} // namespace Tshost::Support
