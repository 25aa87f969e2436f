#pragma once

namespace Tshost::Lsp {

/// The value of the hexadecimal digit `c`, either case; -1 for any other character. For the
/// escapes of JSON strings and the percent escapes of file URIs.
constexpr int hexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace Tshost::Lsp
