#include "xml/CNorvikXercesErrorHandler.h"

#include "common/StringFunctions.h"

#include <xercesc/sax/SAXParseException.hpp>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <iostream>
#include <string>

#if defined(_WIN32)
#include "common/WindowsApi.h"
#include <io.h>
#else
#include <unistd.h>
#endif

namespace Norvik {

namespace {

#if defined(_WIN32)

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR &&
           GetConsoleMode(handle, &mode) != 0;
}

// On a console, the console's own UTF-16 API, whatever its code page; to a pipe or a file, UTF-8
// bytes on the C runtime's descriptor, which is what a redirection of standard output moves.
// Whatever stdio holds goes first, so the order stays.
// A zero or an unpaired surrogate becomes '?', as on POSIX.
void writeParseLine(const std::u16string& message) {
    std::u16string text;
    text.reserve(message.size());
    for (std::size_t i = 0; i < message.size();) {
        const std::size_t from = i;
        const char32_t c = Text::nextCodePoint(message, i, u'?');
        if (c == 0 || c == u'?')
            text += u'?';
        else
            text.append(message, from, i - from);
    }
    std::fflush(stdout);
    const int fd = _fileno(stdout);
    if (fd < 0)
        return;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (isConsole(handle)) {
        const WideString wide = Text::toWide(text);
        DWORD written = 0;
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    const std::string bytes = Text::toUtf8(text);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto chunk =
            static_cast<unsigned int>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
        const int written = _write(fd, bytes.data() + done, chunk);
        if (written <= 0)
            return;
        done += static_cast<std::size_t>(written);
    }
}

#else

// UTF-16 from the parser to the platform's wide characters; a character the C locale cannot
// encode becomes '?', so neither path below can fail halfway through the line.
std::wstring toPrintableWide(const std::u16string& text) {
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = Text::nextCodePoint(text, i, u'?');
        char bytes[MB_LEN_MAX];
        std::mbstate_t state{};
        if (c == 0 ||
            std::wcrtomb(bytes, static_cast<wchar_t>(c), &state) == static_cast<size_t>(-1))
            c = u'?';
        out += static_cast<wchar_t>(c);
    }
    return out;
}

void writeToDescriptor(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        done += static_cast<std::size_t>(written);
    }
}

void writeLine(const std::wstring& line) {
    if (std::fwide(stdout, 0) > 0) {
        std::wcout << line;
        std::wcout.clear();
        return;
    }
    std::string bytes;
    bytes.reserve(line.size());
    std::mbstate_t state{};
    char buffer[MB_LEN_MAX];
    for (const wchar_t c : line) {
        const std::size_t n = std::wcrtomb(buffer, c, &state);
        if (n != static_cast<std::size_t>(-1))
            bytes.append(buffer, n);
    }
    // Any stdio write would orient an unoriented stream towards bytes, and the host's later
    // std::wcout output would then come out garbled. Nothing is buffered before the first write,
    // so writing to the descriptor keeps the order and leaves the choice to the host.
    if (std::fwide(stdout, 0) == 0) {
        writeToDescriptor(bytes);
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::clearerr(stdout);
}

void writeParseLine(const std::u16string& text) {
    writeLine(toPrintableWide(text));
}

#endif

} // namespace

CNorvikXercesErrorHandler::~CNorvikXercesErrorHandler() = default;

void CNorvikXercesErrorHandler::warning(const XERCES_CPP_NAMESPACE::SAXParseException& exception) {
    reportParseError(exception);
}

void CNorvikXercesErrorHandler::error(const XERCES_CPP_NAMESPACE::SAXParseException& exception) {
    reportParseError(exception);
}

void CNorvikXercesErrorHandler::fatalError(
    const XERCES_CPP_NAMESPACE::SAXParseException& exception) {
    reportParseError(exception);
}

void CNorvikXercesErrorHandler::resetErrors() {}

void CNorvikXercesErrorHandler::reportParseError(
    const XERCES_CPP_NAMESPACE::SAXParseException& exception) {
    try {
        const auto line = static_cast<long long>(exception.getLineNumber());
        const auto column = static_cast<long long>(exception.getColumnNumber());
        std::u16string text = u" XML Parse error: ";
        for (const char c : "line=" + std::to_string(line) + ",column=" + std::to_string(column))
            text += static_cast<char16_t>(c);
        text += u", error = ";
        if (const char16_t* message = exception.getMessage())
            text += message;
        text += u'\n';
        writeParseLine(text);
    } catch (...) {
        // A report that cannot be built (no memory) is dropped; the parse must go on.
    }
}

} // namespace Norvik
