#include "records/text/terminaltext.h"

#include "records/text/textdecode.h"

namespace aethrian {

namespace {

void appendEscaped(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

} // namespace

std::string shownOnTerminal(std::string_view text, bool keepTab) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // Printable ASCII, most of every line, goes in runs rather than a character at a time.
        size_t run = i;
        while (run < text.size() && static_cast<unsigned char>(text[run]) >= 0x20 &&
               static_cast<unsigned char>(text[run]) < 0x7F)
            ++run;
        if (run != i) {
            out.append(text.substr(i, run - i));
            i = run;
            continue;
        }
        char32_t cp = 0;
        const size_t n = utf8Sequence(text, i, cp);
        // Besides C0, DEL and C1: the bidirectional embeddings, overrides and isolates, which let
        // a name show its text in another order than it is read.
        const bool control = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) ||
                             (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
        if (n == 0) {
            appendEscaped(out, static_cast<unsigned char>(text[i]));
            ++i;
        } else if (control && !(keepTab && cp == '\t')) {
            // C1 controls as their UTF-8 bytes: 8-bit CSI and OSC reach some terminals.
            for (size_t k = 0; k < n; ++k)
                appendEscaped(out, static_cast<unsigned char>(text[i + k]));
            i += n;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

void appendShown(std::string& out, std::string_view text, bool keepTab) {
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c >= 0x7F) {
            out += shownOnTerminal(text, keepTab);
            return;
        }
    }
    out.append(text);
}

} // namespace aethrian
