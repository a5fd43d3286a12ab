/*
 * Makes a text fit to print on a terminal. shownOnTerminal copies printable ASCII and valid UTF-8
 * sequences as they are, and writes every other byte as "\x" with two lowercase hex digits: ASCII
 * controls and DEL (a tab is kept only when keepTab asks), the two-byte C1 controls, and any byte
 * that does not start a valid sequence. utf8Length decides validity. A bad sequence is escaped one
 * byte at a time, so each following byte is judged again as a possible start.
 */
#include "app/terminaltext.h"

namespace aethrian {

namespace {

// Escapes one byte as four characters, the high nibble first: 0x1B becomes "\x1b".
void appendEscaped(std::string& out, unsigned char byte) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

// The length of the valid UTF-8 sequence at `s[i]`, or 0 when the bytes there are not one
// (overlong forms, surrogates and code points past U+10FFFF included).
size_t utf8Length(std::string_view s, size_t i) {
    const auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = at(i);
    size_t n = 0;
    // The allowed range of the second byte. It is narrowed below for the leads whose shortest
    // forms would be overlong, a surrogate or past U+10FFFF; after 0xE0, for example, only
    // 0xA0..0xBF is allowed.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    } else
        return 0;
    // A sequence cut off by the end of the text is invalid. This check also keeps the reads of
    // at(i + k) inside s.
    if (i + n > s.size())
        return 0;
    if (at(i + 1) < lo || at(i + 1) > hi)
        return 0;
    // Only the second byte has the narrowed range; the later ones may be any continuation byte.
    for (size_t k = 2; k < n; ++k) {
        if (at(i + k) < 0x80 || at(i + k) > 0xBF)
            return 0;
    }
    return n;
}

} // namespace

std::string shownOnTerminal(std::string_view text, bool keepTab) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            if ((c < 0x20 && !(keepTab && c == '\t')) || c == 0x7F)
                appendEscaped(out, c);
            else
                out += static_cast<char>(c);
            ++i;
            continue;
        }
        const size_t n = utf8Length(text, i);
        if (n == 0) {
            appendEscaped(out, c);
            ++i;
        } else if (n == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
            appendEscaped(out, c); // a C1 control: 8-bit CSI and OSC reach some terminals
            appendEscaped(out, static_cast<unsigned char>(text[i + 1]));
            i += 2;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

} // namespace aethrian
