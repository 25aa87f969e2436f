#pragma once

// The command line CreateProcessW takes, for the tool's own child processes and its tests'.
// Windows only: a child gets one text and its C runtime splits it back into arguments.

#include "common/StringFunctions.h"

#include <string>
#include <vector>

namespace Tshost::Support {

/// One argument as the child's C runtime splits its command line back: quotes around it when
/// it has white space or a quote, backslashes doubled only before a quote.
inline std::wstring quotedArgument(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
        return argument;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

/// `program` and `arguments` (UTF-8) as one command line that gives them back to the child.
inline std::wstring commandLineText(const std::string& program,
                                    const std::vector<std::string>& arguments) {
    auto wide = [](const std::string& utf8) {
        const Norvik::WideString text = Norvik::Text::toWide(Norvik::Text::toUtf16(utf8));
        return std::wstring(text.begin(), text.end());
    };
    std::wstring line = quotedArgument(wide(program));
    for (const std::string& argument : arguments)
        line += L" " + quotedArgument(wide(argument));
    return line;
}

} // namespace Tshost::Support
