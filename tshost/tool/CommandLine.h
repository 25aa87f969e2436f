#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tshost {

/// An option a command accepts: "--json", or "--plugin" / "-o" followed by a value.
struct OptionRule {
    const char* name;
    bool takesValue;
};

/// One argument that is not an option, with its position on the command line.
struct Positional {
    std::string text;
    std::size_t argumentNumber; ///< index in argv: the command name is argument 1
};

/// A subcommand's arguments split into options and positionals.
///
/// Options may stand anywhere; a value follows as the next argument or, for long options, after
/// '=' ("--plugin=PATH"). "--" ends the options; a lone "-" is a positional.
class CommandLine {
public:
    /// Parses `argv` from index `first` on; throws a usage error for an unknown option (naming
    /// the option it nearly is, if any) or an option whose value is missing.
    CommandLine(const std::vector<std::string>& argv, std::size_t first,
                std::initializer_list<OptionRule> options);

    /// Whether the option was given.
    bool has(std::string_view name) const;
    /// The value given last for the option; none when it was not given.
    std::optional<std::string> value(std::string_view name) const;
    /// The positionals, in order.
    const std::vector<Positional>& positionals() const { return positionals_; }

private:
    struct Given {
        std::string name;
        std::string value;
    };
    std::vector<Given> given_;
    std::vector<Positional> positionals_;
};

} // namespace Tshost
