/*
 * Small helpers the commands share: parameter names, text conversion, a file check and messages.
 * Bad input leaves as an exception, a usage error for malformed text and a failure for an
 * unreadable file.
 */
#include "CommandSupport.h"

#include "ToolError.h"
#include "common/StringFunctions.h"
#include "support/ReadableFile.h"

#include <cstdio>

const std::vector<std::string_view>& Tshost::hostParameterNames() {
    namespace P = Norvik::Parameters;
    static const std::vector<std::string_view> names = {
        P::kModelNetFile.ascii(), P::kModelBaseName.ascii(), P::kProductClass.ascii(),
        P::kSourceId.ascii(),     P::kEventId.ascii(),       P::kEventData.ascii()};
    return names;
}

std::string Tshost::parametersHelpLine() {
    std::string line = "Parameters:";
    // Only before the first name does the line end in ':', so that name follows a space and the
    // others a comma.
    for (const std::string_view name : hostParameterNames())
        line += (line.back() == ':' ? " " : ", ") + std::string(name);
    return line;
}

std::u16string Tshost::argumentText(const Positional& argument) {
    std::u16string text;
    std::size_t bad = 0;
    // `bad` counts from 0 and the message from 1: an invalid first byte is reported as byte 1.
    if (!Norvik::Text::fromUtf8(argument.text, text, bad))
        throw usageError("argument " + std::to_string(argument.argumentNumber) +
                         " is not valid UTF-8 (byte " + std::to_string(bad + 1) + ")");
    return text;
}

void Tshost::requireReadableFile(const std::string& path, const std::string& what) {
    if (const std::optional<std::string> why = Support::whyUnreadable(path))
        throw failure("cannot read " + what + " '" + path + "': " + *why);
}

void Tshost::printMessage(const std::string& message) {
    std::fprintf(stderr, "tshost: %s\n", message.c_str());
}
