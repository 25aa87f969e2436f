#include "xml/CNorvikXercesErrorHandler.h"

#include "common/StringFunctions.h"

#include <xercesc/sax/SAXParseException.hpp>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cwchar>
#include <iostream>
#include <string>
#include <unistd.h>

namespace Norvik {

namespace {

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
        writeLine(toPrintableWide(text));
    } catch (...) {
        // A report that cannot be built (no memory) is dropped; the parse must go on.
    }
}

} // namespace Norvik
