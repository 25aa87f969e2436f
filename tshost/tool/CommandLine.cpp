/*
 * Sorts a subcommand's arguments in one pass into positionals and given options, which has() and
 * value() then search. The option rules are needed only during construction; texts are copied, so
 * the object does not depend on argv afterwards.
 */
#include "CommandLine.h"

#include "ToolError.h"
#include "support/NearName.h"

#include <algorithm>

Tshost::CommandLine::CommandLine(const std::vector<std::string>& argv, std::size_t first,
                                 std::initializer_list<OptionRule> options) {
    auto findOption = [&options](std::string_view name) -> const OptionRule* {
        for (const OptionRule& option : options) {
            if (name == option.name)
                return &option;
        }
        return nullptr;
    };
    bool optionsEnded = false;
    for (std::size_t i = first; i < argv.size(); ++i) {
        const std::string& argument = argv[i];
        // The size test makes "-" and an empty argument positionals. After "--" everything is one,
        // even a second "--".
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            positionals_.push_back({argument, i});
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        std::string name = argument;
        std::optional<std::string> inlineValue;
        const std::size_t equals = argument.find('=');
        // Only long options split at '=', and at the first one: "--plugin=a=b" gives the value
        // "a=b", while "-o=x" is looked up whole.
        if (argument.compare(0, 2, "--") == 0 && equals != std::string::npos) {
            name = argument.substr(0, equals);
            inlineValue = argument.substr(equals + 1);
        }
        const OptionRule* option = findOption(name);
        if (option == nullptr) {
            std::vector<std::string_view> names;
            for (const OptionRule& known : options)
                names.push_back(known.name);
            throw usageError("unknown option '" + name + "'" + Support::didYouMean(name, names));
        }
        if (!option->takesValue) {
            // Tests for presence, not content, so "--json=" is refused too.
            if (inlineValue)
                throw usageError("option '" + name + "' takes no value");
            given_.push_back({name, {}});
            continue;
        }
        if (inlineValue) {
            given_.push_back({name, *inlineValue});
            continue;
        }
        if (i + 1 >= argv.size())
            throw usageError("option '" + name + "' needs a value");
        // Advancing `i` consumes the value, so the loop does not sort it again; it is taken
        // whatever it looks like, as in "-o -".
        given_.push_back({name, argv[++i]});
    }
}

bool Tshost::CommandLine::has(std::string_view name) const {
    return std::any_of(given_.begin(), given_.end(),
                       [name](const Given& given) { return given.name == name; });
}

std::optional<std::string> Tshost::CommandLine::value(std::string_view name) const {
    // Searches backwards so that the last one given wins.
    for (auto it = given_.rbegin(); it != given_.rend(); ++it) {
        if (it->name == name)
            return it->value;
    }
    return std::nullopt;
}
