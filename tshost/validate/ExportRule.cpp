#include "ExportRule.h"

#include "norvik/plugin/PluginEntryPoints.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <string_view>

namespace Tshost::Validate {
namespace {

std::string demangled(const std::string& name) {
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> text(
        abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), std::free);
    return status == 0 && text != nullptr ? std::string(text.get()) : name;
}

// Inline templates of the standard library get default visibility from its own headers, so a
// plug-in built with hidden visibility still exports the instantiations it uses.
bool inStandardNamespace(std::string_view text) {
    return text.rfind("std::", 0) == 0 || text.rfind("__gnu_cxx::", 0) == 0;
}

// A function template's instantiation reads with its return type first: "void std::vector<...>
// ::_M_realloc_insert<...>(...)". The name proper follows the first space outside brackets.
std::string_view withoutReturnType(std::string_view text) {
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<' || c == '(' || c == '[')
            ++depth;
        else if (c == '>' || c == ')' || c == ']')
            --depth;
        if (depth < 0 || (depth == 1 && c == '('))
            break;
        if (depth == 0 && c == ' ')
            return text.substr(i + 1);
    }
    return text;
}

// Inline templates of the standard library get default visibility from its own headers, so a
// plug-in built with hidden visibility still exports the instantiations it uses.
bool isStandardLibrary(const std::string& name) {
    const std::string text = demangled(name);
    std::string_view view(text);
    for (std::string_view prefix :
         {"typeinfo for ", "typeinfo name for ", "vtable for ", "guard variable for "}) {
        if (view.substr(0, prefix.size()) == prefix) {
            view.remove_prefix(prefix.size());
            break;
        }
    }
    return inStandardNamespace(withoutReturnType(view));
}

bool isLinkerMarker(const std::string& name) {
    for (const char* marker : {"_init", "_fini", "_edata", "_end", "__bss_start"}) {
        if (name == marker)
            return true;
    }
    return false;
}

} // namespace

RuleResult checkExports(const std::vector<std::string>& exported) {
    RuleResult result{"exports", Outcome::Pass, ""};
    std::vector<std::string> problems;
    for (const char* entryPoint : {Norvik::kLoadPluginName, Norvik::kUnloadPluginName}) {
        if (std::find(exported.begin(), exported.end(), entryPoint) == exported.end())
            problems.push_back(std::string(entryPoint) + " is not exported");
    }
    std::vector<std::string> extra;
    for (const std::string& name : exported) {
        // A constructor or destructor is exported under two names that read the same.
        const std::string readable = demangled(name);
        if (name != Norvik::kLoadPluginName && name != Norvik::kUnloadPluginName &&
            !isStandardLibrary(name) && !isLinkerMarker(name) &&
            std::find(extra.begin(), extra.end(), readable) == extra.end())
            extra.push_back(readable);
    }
    if (!extra.empty()) {
        constexpr std::size_t kShown = 5;
        std::string list;
        for (std::size_t i = 0; i < extra.size() && i < kShown; ++i)
            list += (i == 0 ? "" : ", ") + extra[i];
        if (extra.size() > kShown)
            list += " (and " + std::to_string(extra.size() - kShown) + " more)";
        problems.push_back("also exported: " + list);
    }
    if (problems.empty()) {
        result.detail = std::string(Norvik::kLoadPluginName) + " and " + Norvik::kUnloadPluginName +
                        " are exported, nothing else of the plug-in's";
        return result;
    }
    result.outcome = Outcome::Fail;
    for (const std::string& problem : problems)
        result.detail += (result.detail.empty() ? "" : "; ") + problem;
    return result;
}

} // namespace Tshost::Validate
