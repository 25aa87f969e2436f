/*
 * Escapes text for XML one character at a time, appending to what the caller already has; an
 * ampersand is escaped wherever it stands, so text that is already escaped gets escaped again.
 */
#include "support/XmlText.h"

void Tshost::Support::appendXmlEscaped(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
}
