#include "xml/ParseLineOutput.h"

#include "common/FileDescriptor.h"
#include "common/StringFunctions.h"
#include "common/WindowsApi.h"

#include <cstdio>
#include <io.h>

namespace Norvik::Xml {
namespace {

bool isConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_CHAR &&
           GetConsoleMode(handle, &mode) != 0;
}

} // namespace

// On a console, the console's own UTF-16 API, whatever its code page; to a pipe or a file, UTF-8
// bytes on the C runtime's descriptor, which is what a redirection of standard output moves.
// Whatever stdio holds goes first, so the order stays.
void writeParseLine(const std::u16string& line) {
    std::u16string text;
    text.reserve(line.size());
    for (std::size_t i = 0; i < line.size();) {
        const std::size_t from = i;
        const char32_t c = Text::nextCodePoint(line, i, u'?');
        if (c == 0 || c == u'?')
            text += u'?';
        else
            text.append(line, from, i - from);
    }
    std::fflush(stdout);
    const int fd = Descriptor::of(stdout);
    if (fd < 0)
        return;
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    if (isConsole(handle)) {
        const WideString wide = Text::toWide(text);
        DWORD written = 0;
        WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
        return;
    }
    Descriptor::writeAll(fd, Text::toUtf8(text));
}

} // namespace Norvik::Xml
