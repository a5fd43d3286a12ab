#include "records/text/textlines.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace aethrian {

namespace {

// Whether any of the eight bytes at `p` is CR, LF or 0xE2 (exact: a byte is zero after the XOR
// exactly when it matched, and the test below finds a zero byte without false answers for the
// word as a whole).
bool mayEndLine(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    constexpr std::uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    const auto hasZero = [](std::uint64_t x) { return ((x - ones) & ~x & highs) != 0; };
    return hasZero(word ^ (ones * '\r')) || hasZero(word ^ (ones * '\n')) ||
           hasZero(word ^ (ones * 0xE2u));
}

} // namespace

TextLines splitRecordLines(std::string text) {
    const size_t nul = text.find('\0');
    std::vector<std::pair<size_t, size_t>> spans;
    spans.reserve(text.size() / 256 + 1);
    const std::string_view t(text);
    const auto isLs = [&](size_t k) { return t.compare(k, 3, "\xE2\x80\xA8") == 0; };
    size_t start = 0;
    size_t i = 0;
    while (i < t.size()) {
        // Eight bytes at a time past those that cannot end a line, as for side files.
        while (i + 8 <= t.size() && !mayEndLine(t.data() + i))
            i += 8;
        if (i >= t.size())
            break;
        const char c = t[i];
        if (c == '\r' || c == '\n') {
            spans.emplace_back(start, i - start);
            if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n')
                ++i;
            ++i;
            if (i < t.size() && (t[i - 1] == '\n') && isLs(i))
                i += 3;
            start = i;
        } else if (c == '\xE2' && isLs(i)) {
            spans.emplace_back(start, i - start);
            i += 3;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < t.size())
        spans.emplace_back(start, t.size() - start);
    size_t nulLine = 0;
    if (nul != std::string::npos) {
        // A NUL is no line end, so it lies inside the first span that ends beyond it.
        const auto it = std::partition_point(spans.begin(), spans.end(), [nul](const auto& span) {
            return span.first + span.second <= nul;
        });
        nulLine = static_cast<size_t>(it - spans.begin()) + 1;
    }
    return TextLines(std::move(text), std::move(spans), nulLine);
}

std::vector<EncodedLine> splitEncodedRecordLines(std::string_view bytes, TextEncoding encoding) {
    const bool wide = encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE;
    const size_t mark = wide ? 2 : encoding == TextEncoding::Utf8Bom ? 3 : 0;
    const size_t step = wide ? 2 : 1;
    // Whole code units only: an odd last byte of UTF-16 joins the last line, as its U+FFFD does.
    const size_t n =
        wide ? mark + (bytes.size() - std::min(mark, bytes.size())) / 2 * 2 : bytes.size();
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
    const auto unit = [&](size_t at) -> char32_t {
        if (!wide)
            return byte(at);
        return encoding == TextEncoding::Utf16LE ? byte(at) | byte(at + 1) << 8
                                                 : byte(at) << 8 | byte(at + 1);
    };
    // The length of a U+2028 at `at`, 0 when none is there (Windows-1252 has no such character).
    const auto lineSeparator = [&](size_t at) -> size_t {
        if (at >= n)
            return 0;
        if (wide)
            return unit(at) == 0x2028 ? 2 : 0;
        if (encoding == TextEncoding::Windows1252)
            return 0;
        return bytes.compare(at, 3, "\xE2\x80\xA8") == 0 ? 3 : 0;
    };
    std::vector<EncodedLine> lines;
    lines.reserve(bytes.size() / 256 + 1);
    size_t start = std::min(mark, bytes.size());
    size_t i = start;
    while (i < n) {
        if (!wide)
            while (i + 8 <= n && !mayEndLine(bytes.data() + i))
                i += 8;
        if (i >= n)
            break;
        const char32_t c = unit(i);
        if (c == '\r' || c == '\n') {
            const size_t textEnd = i;
            if (c == '\r' && i + step < n && unit(i + step) == '\n')
                i += step;
            i += step;
            if (unit(i - step) == '\n')
                i += lineSeparator(i);
            lines.push_back({start, textEnd - start, i - textEnd});
            start = i;
        } else if (const size_t ls = lineSeparator(i)) {
            lines.push_back({start, i - start, ls});
            i += ls;
            start = i;
        } else {
            i += step;
        }
    }
    if (start < bytes.size())
        lines.push_back({start, bytes.size() - start, 0});
    return lines;
}

std::string nulLineText(size_t line) {
    return "Line " + std::to_string(line) + " holds a NUL character";
}

std::string toPaneText(std::string_view text) {
    // Unlike a record file, a pane keeps every character, a NUL included: saving a pane must not
    // drop what follows one.
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += "\r\n";
        } else if (c == '\n') {
            out += "\r\n";
        } else if (c == '\xE2' && text.compare(i, 3, "\xE2\x80\xA8") == 0) {
            out += "\r\n";
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

std::vector<std::string_view> paneLines(std::string_view paneText) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < paneText.size()) {
        const size_t end = paneText.find("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(paneText.substr(start));
            break;
        }
        lines.push_back(paneText.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

std::vector<std::string_view> splitPaneLines(std::string_view text) {
    std::vector<std::string_view> lines;
    lines.reserve(text.size() / 64 + 1);
    const size_t n = text.size();
    size_t start = 0;
    size_t i = 0;
    while (i < n) {
        // Eight bytes at a time past those holding no CR, LF or the first byte of U+2028: a
        // dump's lines are long, and testing each byte cost as much as decoding the file.
        while (i + 8 <= n && !mayEndLine(text.data() + i))
            i += 8;
        if (i >= n)
            break;
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(text.substr(start, i - start));
            i += c == '\r' && i + 1 < n && text[i + 1] == '\n' ? 2 : 1;
            start = i;
        } else if (c == '\xE2' && text.compare(i, 3, "\xE2\x80\xA8") == 0) {
            lines.push_back(text.substr(start, i - start));
            i += 3;
            start = i;
        } else {
            ++i;
        }
    }
    if (start < n)
        lines.push_back(text.substr(start));
    return lines;
}

} // namespace aethrian
