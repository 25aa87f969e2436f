// example_host PLUGIN [NAME=VALUE ...]: loads an evidence-collector plug-in, gives it the
// parameters, prints each question it settles with its state, and prints what the plug-in wrote
// to the host log, captured through the sink. ModelNetFile is given first when it is among them.

#include <norvik/host/LogSink.h>
#include <norvik/host/XercesSession.h>
#include <norvik/plugin/HostParameters.h>
#include <norvik/plugin/PluginEntryPoints.h>

#include <dlfcn.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

// Texts at the boundary are UTF-16; the example prints them as UTF-8.
std::string toUtf8(const Norvik::WideChar* chars, std::size_t length) {
    std::string out;
    for (std::size_t i = 0; i < length; ++i) {
        char32_t code = static_cast<char32_t>(chars[i]);
        if (code >= 0xD800 && code < 0xDC00 && i + 1 < length && chars[i + 1] >= 0xDC00 &&
            chars[i + 1] < 0xE000) {
            code =
                0x10000 + ((code - 0xD800) << 10) + (static_cast<char32_t>(chars[i + 1]) - 0xDC00);
            ++i;
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

std::string toUtf8(const Norvik::StringRef& text) {
    if (text.chars == nullptr || text.length <= 0)
        return {};
    return toUtf8(text.chars, static_cast<std::size_t>(text.length));
}

// A parameter's texts: the plug-in reads exactly `length` characters and copies them at once.
bool setParameter(Norvik::EvidenceCollector& root, const std::string& name,
                  const std::string& value) {
    // ASCII names and values are enough for the example; a real host converts from UTF-8.
    const Norvik::WideString wideName(name.begin(), name.end());
    const Norvik::WideString wideValue(value.begin(), value.end());
    return root.setParameter({wideName.data(), static_cast<std::int32_t>(wideName.size())},
                             {wideValue.data(), static_cast<std::int32_t>(wideValue.size())});
}

// A leaf's getChild answers the leaf itself: only getChildCount tells whether to go down.
void walk(Norvik::EvidenceCollector& collector) {
    if (collector.providesEvidence()) {
        std::printf("%s %s states=%d state=%d\n", toUtf8(collector.getId()).c_str(),
                    toUtf8(collector.getName()).c_str(), collector.getStateCount(),
                    collector.getState());
    }
    for (std::int32_t i = 0; i < collector.getChildCount(); ++i)
        walk(*collector.getChild(i));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: example_host PLUGIN [NAME=VALUE ...]\n");
        return 2;
    }
    std::vector<std::pair<std::string, std::string>> parameters;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        const std::size_t equals = argument.find('=');
        if (equals == std::string::npos) {
            std::fprintf(stderr, "not NAME=VALUE: %s\n", argv[i]);
            return 2;
        }
        std::pair<std::string, std::string> parameter{argument.substr(0, equals),
                                                      argument.substr(equals + 1)};
        if (parameter.first == Norvik::Parameters::kModelNetFile.ascii())
            parameters.insert(parameters.begin(), parameter);
        else
            parameters.push_back(parameter);
    }

    // Every message the plug-in logs, kept for the report below instead of going to stderr.
    std::vector<std::string> logged;
    Norvik::Host::setLogSink(
        [&logged](Troubleshooter::LogLevel level, const std::u16string& message) {
            logged.push_back(Norvik::Host::formatLogLine(level, message));
        });

    int status = 0;
    {
        // Xerces-C lives from before the first question until after the library is closed.
        Norvik::Host::XercesSession xerces;
        void* library = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            std::fprintf(stderr, "cannot load %s: %s\n", argv[1], ::dlerror());
            return 1;
        }
        auto load =
            reinterpret_cast<Norvik::LoadPluginFunction>(::dlsym(library, Norvik::kLoadPluginName));
        auto unload = reinterpret_cast<Norvik::UnloadPluginFunction>(
            ::dlsym(library, Norvik::kUnloadPluginName));
        Norvik::EvidenceCollector* root = load != nullptr && unload != nullptr ? load() : nullptr;
        if (root == nullptr) {
            std::fprintf(stderr, "%s is not an evidence-collector plug-in\n", argv[1]);
            status = 1;
        } else {
            for (const auto& [name, value] : parameters) {
                if (!setParameter(*root, name, value))
                    std::printf("parameter %s not taken\n", name.c_str());
            }
            walk(*root);
            unload(root);
        }
        ::dlclose(library);
    }
    Norvik::Host::setLogSink({});

    std::fflush(stdout);
    for (const std::string& line : logged)
        std::printf("log: %s\n", line.c_str());
    return status;
}
