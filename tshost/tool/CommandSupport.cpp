/*
 * Small helpers that commands share for turning arguments into UTF-16, checking a file before use
 * and printing messages. Bad input is reported by throwing, so a caller that gets control back can
 * go on.
 */
#include "CommandSupport.h"

#include "ToolError.h"
#include "common/StringFunctions.h"
#include "support/SystemFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

std::u16string Tshost::argumentText(const Positional& argument) {
    std::u16string text;
    // Receives the offset of the bad byte counted from 0; the message counts from 1.
    std::size_t bad = 0;
    if (!Norvik::Text::fromUtf8(argument.text, text, bad))
        throw usageError("argument " + std::to_string(argument.argumentNumber) +
                         " is not valid UTF-8 (byte " + std::to_string(bad + 1) + ")");
    return text;
}

void Tshost::requireReadableFile(const std::string& path, const std::string& what) {
    std::FILE* file = Support::openFile(path, "rb");
    if (file == nullptr)
        throw failure("cannot read " + what + " '" + path + "': " + std::strerror(errno));
    std::fclose(file);
    // On some systems a folder can be opened for reading, so a successful open is not enough. With
    // the error code, a failing query answers false instead of throwing.
    std::error_code error;
    const bool isFolder = std::filesystem::is_directory(Support::systemPath(path), error);
    if (isFolder)
        throw failure("cannot read " + what + " '" + path + "': " + std::strerror(EISDIR));
}

void Tshost::printMessage(const std::string& message) {
    std::fprintf(stderr, "tshost: %s\n", message.c_str());
}
