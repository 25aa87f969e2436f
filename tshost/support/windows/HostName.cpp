/*
 * Asks Windows for the computer's name in UTF-16 and answers it as UTF-8.
 */
#include "support/HostName.h"

#include "common/StringFunctions.h"

#include <windows.h>

std::string Tshost::Support::hostName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    if (GetComputerNameW(name, &length) == 0 || length == 0)
        return "localhost";
    // On success `length` no longer counts the terminating null, so none enters the result.
    return Norvik::Text::toUtf8(
        std::u16string(reinterpret_cast<const char16_t*>(name), static_cast<std::size_t>(length)));
}
