/*
 * Converts between file: URIs and UTF-8 file names, working on the strings alone without asking
 * the file system. filePathOf removes the scheme and a local authority, undoes the escapes up to a
 * query or fragment and drops the slash before a drive letter; fileUriOf puts that slash back and
 * escapes byte by byte.
 */
#include "DocumentUri.h"

#include "HexDigit.h"

#include <cctype>

namespace Tshost::Lsp {
namespace {

constexpr std::string_view kScheme = "file://";

bool isDriveLetter(std::string_view path, std::size_t at) {
    return path.size() >= at + 2 && std::isalpha(static_cast<unsigned char>(path[at])) != 0 &&
           path[at + 1] == ':';
}

} // namespace

std::optional<std::string> filePathOf(std::string_view uri) {
    if (uri.size() < kScheme.size())
        return std::nullopt;
    for (std::size_t i = 0; i < kScheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(uri[i])) != kScheme[i])
            return std::nullopt;
    }
    uri.remove_prefix(kScheme.size());
    // The authority: empty or "localhost" for a local file.
    const std::size_t slash = uri.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::string_view authority = uri.substr(0, slash);
    if (!authority.empty() && authority != "localhost")
        return std::nullopt;
    uri.remove_prefix(slash);
    std::string path;
    for (std::size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] == '?' || uri[i] == '#')
            break;
        if (uri[i] != '%') {
            path += uri[i];
            continue;
        }
        // Both digits must lie inside the URI: a trailing "%2" yields nothing, while "%20" gives 2
        // * 16 + 0 = 32, a space.
        if (i + 2 >= uri.size() || hexDigitValue(uri[i + 1]) < 0 || hexDigitValue(uri[i + 2]) < 0)
            return std::nullopt;
        path += static_cast<char>(hexDigitValue(uri[i + 1]) * 16 + hexDigitValue(uri[i + 2]));
        i += 2;
    }
    // "/C:/m/x.xml" names C:/m/x.xml.
    if (isDriveLetter(path, 1))
        path.erase(0, 1);
    return path;
}

std::string fileUriOf(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri(kScheme);
    // Without this slash "C:" would stand where the authority belongs.
    if (isDriveLetter(path, 0))
        uri += '/';
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '/' || c == '-' || c == '_' || c == '.' || c == '~' ||
            c == ':') {
            uri += c;
        } else if (c == '\\') {
            uri += '/';
        } else {
            uri += '%';
            // High half first: byte 0x20 becomes "%20", and a multi-byte UTF-8 character becomes
            // one escape for each byte.
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0xF];
        }
    }
    return uri;
}

} // namespace Tshost::Lsp
