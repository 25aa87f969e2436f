#include "ExportRule.h"

#include "DemangledName.h"
#include "norvik/plugin/PluginEntryPoints.h"

#include <algorithm>
#include <string_view>

namespace Tshost::Validate {
namespace {

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Inline templates of the standard library and of the compiler's runtime get default visibility
// from their own headers, so a plug-in built with hidden visibility still exports the
// instantiations it uses: with -fvisibility-inlines-hidden only those that were not inlined,
// without it, or at -O0, many more (std::addressof<char16_t const>, std::min<unsigned long>).
// They are told by the mangled name, whose encoding puts the outermost scope first: std (St and
// the abbreviations of std::allocator, std::basic_string and the streams), __gnu_cxx or
// __cxxabiv1. The demangled text would not do: a function template's return type comes before
// its name there, and operator names hold brackets.
bool isStandardLibrary(const std::string& name) {
    std::string_view text(name);
    if (!startsWith(text, "_Z"))
        return false;
    text.remove_prefix(2);
    // Typeinfo, its name, a vtable, a VTT, a guard variable, a thread-local's wrapper or init.
    for (std::string_view special : {"TI", "TS", "TV", "TT", "GV", "TH", "TW"}) {
        if (startsWith(text, special)) {
            text.remove_prefix(special.size());
            break;
        }
    }
    // A name local to a function (a static, a lambda) is scoped by that function.
    if (startsWith(text, "Z"))
        text.remove_prefix(1);
    // A nested name, with the qualifiers of a member function.
    if (startsWith(text, "N")) {
        text.remove_prefix(1);
        while (!text.empty() &&
               std::string_view("rVKRO").find(text.front()) != std::string_view::npos)
            text.remove_prefix(1);
    }
    // At the start of a name nothing can be substituted yet, so S is always std.
    for (std::string_view scope :
         {"St", "Sa", "Sb", "Ss", "Si", "So", "Sd", "9__gnu_cxx", "10__cxxabiv1"}) {
        if (startsWith(text, scope))
            return true;
    }
    return false;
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
        const std::string readable = demangledName(name);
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
