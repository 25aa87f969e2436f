#include "xml/ParseLineOutput.h"

#include "common/FileDescriptor.h"
#include "common/StringFunctions.h"

#include <climits>
#include <cstdio>
#include <cwchar>
#include <iostream>

namespace Norvik::Xml {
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
        Descriptor::writeAll(Descriptor::kStandardOutput, bytes);
        return;
    }
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::clearerr(stdout);
}

} // namespace

void writeParseLine(const std::u16string& line) {
    writeLine(toPrintableWide(line));
}

} // namespace Norvik::Xml
