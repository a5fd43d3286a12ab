/*
 * Converts text between byte encodings and UTF-8, with utf8Sequence as the one decoder of a single
 * UTF-8 character that validation, lenient decoding and re-encoding share. decodeText chooses
 * UTF-16 or UTF-8 by a byte order mark; without one it takes UTF-8 when the bytes are valid and
 * Windows-1252 otherwise. decodeAs decodes with an encoding already known. appendEncoded and
 * encodeUtf16LE go back from UTF-8, and kCp1252High serves both directions for the bytes 0x80 to
 * 0x9F.
 */
#include "records/text/textdecode.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace aethrian {

// Returns the byte length (1 to 4) of the character starting at `i`, with its code point in `cp`,
// or 0 when the bytes there are no valid UTF-8; `i` must be below the size. A continuation byte,
// or a byte from 0xF8 up, as the lead gives 0.
size_t utf8Sequence(std::string_view bytes, size_t i, char32_t& cp) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    size_t len;
    char32_t min;
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
        min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
        min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > bytes.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Rejects overlong forms, values past U+10FFFF and surrogates: C0 80 builds cp 0, below the
    // two-byte minimum 0x80, so it returns 0.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

namespace {

constexpr char32_t kReplacement = 0xFFFD;

std::string decodeUtf16(std::string_view bytes, bool littleEndian) {
    const size_t units = bytes.size() / 2;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const int lo = littleEndian ? 0 : 1;
    const int hi = 1 - lo;
    const auto unit = [&](size_t k) -> char32_t { return p[2 * k + lo] | (p[2 * k + hi] << 8); };
    // Size the text exactly first, so a large file never holds a worst-case buffer.
    size_t length = bytes.size() % 2 != 0 ? 3 : 0;
    // Counts what the second loop writes: 1, 2 or 3 bytes per unit, 4 for a high surrogate
    // followed by a low one, and 3 for a lone surrogate, which becomes U+FFFD; an odd last byte
    // also adds 3.
    for (size_t k = 0; k < units; ++k) {
        const char32_t u = unit(k);
        if (u < 0x80)
            length += 1;
        else if (u < 0x800)
            length += 2;
        else if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 &&
                 unit(k + 1) <= 0xDFFF) {
            length += 4;
            ++k;
        } else
            length += 3;
    }
    std::string out(length, '\0');
    char* w = out.data();
    const auto put = [&](char32_t cp) {
        if (cp < 0x80) {
            *w++ = static_cast<char>(cp);
        } else if (cp < 0x800) {
            *w++ = static_cast<char>(0xC0 | (cp >> 6));
            *w++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *w++ = static_cast<char>(0xE0 | (cp >> 12));
            *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *w++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *w++ = static_cast<char>(0xF0 | (cp >> 18));
            *w++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            *w++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *w++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    };
    for (size_t k = 0; k < units; ++k) {
        const char32_t u = unit(k);
        if (u < 0x80) {
            *w++ = static_cast<char>(u);
        } else if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 &&
                   unit(k + 1) <= 0xDFFF) {
            // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = U+1F600.
            put(0x10000 + ((u - 0xD800) << 10) + (unit(k + 1) - 0xDC00));
            ++k;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            put(kReplacement);
        } else {
            put(u);
        }
    }
    if (bytes.size() % 2 != 0)
        put(kReplacement);
    out.resize(static_cast<size_t>(w - out.data()));
    return out;
}

// Each byte that starts no valid sequence becomes one U+FFFD and decoding resumes at the next
// byte, so a cut-off E2 82 gives two replacement characters.
std::string decodeUtf8Lenient(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        char32_t cp;
        const size_t len = utf8Sequence(bytes, i, cp);
        if (len == 0) {
            appendUtf8(out, kReplacement);
            ++i;
        } else {
            out.append(bytes.substr(i, len));
            i += len;
        }
    }
    return out;
}

// Code points for the bytes 0x80 to 0x9F, indexed by byte minus 0x80; appendEncoded searches it to
// map back.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes from 0xA0 up are taken as the same code point, two UTF-8 bytes each, so the output can
// grow; the reserve allows a quarter more.
std::string decodeWindows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out += ch;
        else if (c < 0xA0)
            appendUtf8(out, kCp1252High[c - 0x80]);
        else
            appendUtf8(out, c);
    }
    return out;
}

DecodedText decodeWithoutMark(std::string_view bytes, std::string_view text) {
    if (isValidUtf8(text))
        return {std::string(text), TextEncoding::Utf8};
    (void)bytes;
    return {decodeWindows1252(text), TextEncoding::Windows1252};
}

bool startsWith(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}

} // namespace

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Returns up to `chars` characters from byte `start`, counted by lead bytes. For "héllo" from 0
// with chars 2, the third lead byte (l, at 3) stops it and 3 bytes come back. A start inside a
// character keeps its continuation bytes without counting them.
std::string_view utf8Window(std::string_view text, size_t start, size_t chars) {
    if (start >= text.size())
        return {};
    text.remove_prefix(start);
    size_t end = 0;
    for (size_t seen = 0; end < text.size(); ++end) {
        // A character starts at every byte that is not a continuation byte (10xxxxxx).
        if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80 && seen++ == chars)
            break;
    }
    return text.substr(0, end);
}

bool isValidUtf8(std::string_view bytes) {
    size_t i = 0;
    while (i < bytes.size()) {
        // Fast path over ASCII runs.
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp;
        const size_t len = utf8Sequence(bytes, i, cp);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

// The UTF-16 marks are tried before the UTF-8 one, and each is removed from the text. A UTF-8 mark
// decodes leniently, so bad bytes after it become U+FFFD instead of switching to Windows-1252.
DecodedText decodeText(std::string_view bytes) {
    if (startsWith(bytes, "\xFF\xFE"))
        return {decodeUtf16(bytes.substr(2), true), TextEncoding::Utf16LE};
    if (startsWith(bytes, "\xFE\xFF"))
        return {decodeUtf16(bytes.substr(2), false), TextEncoding::Utf16BE};
    if (startsWith(bytes, "\xEF\xBB\xBF"))
        return {decodeUtf8Lenient(bytes.substr(3)), TextEncoding::Utf8Bom};
    return decodeWithoutMark(bytes, bytes);
}

// Looks at no mark: the bytes are decoded whole, so a mark still present comes out as a character.
std::string decodeAs(std::string_view bytes, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE:
        return decodeUtf16(bytes, encoding == TextEncoding::Utf16LE);
    case TextEncoding::Utf8Bom:
    case TextEncoding::Utf8:
        return decodeUtf8Lenient(bytes);
    case TextEncoding::Windows1252:
        break;
    }
    return decodeWindows1252(bytes);
}

// A UTF-8 mark is not recognised here: its three bytes stay in the text, which is then UTF-8 when
// valid.
DecodedText decodeTextUtf16MarksOnly(std::string_view bytes) {
    if (startsWith(bytes, "\xFF\xFE"))
        return {decodeUtf16(bytes.substr(2), true), TextEncoding::Utf16LE};
    if (startsWith(bytes, "\xFE\xFF"))
        return {decodeUtf16(bytes.substr(2), false), TextEncoding::Utf16BE};
    return decodeWithoutMark(bytes, bytes);
}

// Invalid bytes become U+FFFD one byte at a time. A code point above U+FFFF is split into a
// surrogate pair, 0x1F600 giving D83D then DE00, each written low byte first.
void appendUtf16LE(std::string& out, std::string_view utf8) {
    const auto put = [&](char32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>((u >> 8) & 0xFF);
    };
    size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            out += '\0';
            ++i;
            continue;
        }
        char32_t cp;
        size_t len = utf8Sequence(utf8, i, cp);
        if (len == 0) {
            cp = kReplacement;
            len = 1;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp);
        }
        i += len;
    }
}

// Returns false for text the encoding cannot hold; on a Windows-1252 failure the characters before
// it are already in `out`.
bool appendEncoded(std::string& out, std::string_view utf8, TextEncoding encoding) {
    // Bytes that are no text would be written as U+FFFD or as themselves, and read back as
    // neither what was meant nor, in a file without a mark, in the same encoding.
    if (!isValidUtf8(utf8))
        return false;
    switch (encoding) {
    case TextEncoding::Utf8:
    case TextEncoding::Utf8Bom:
        out.append(utf8);
        return true;
    case TextEncoding::Utf16LE:
    case TextEncoding::Utf16BE: {
        const size_t from = out.size();
        // The ASCII run at the start, nearly all of a record line, straight into place.
        size_t ascii = 0;
        while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80)
            ++ascii;
        out.resize(from + 2 * ascii);
        for (size_t i = 0; i < ascii; ++i) {
            out[from + 2 * i] = utf8[i];
            out[from + 2 * i + 1] = '\0';
        }
        appendUtf16LE(out, utf8.substr(ascii));
        // Only the units appended in this call are swapped, starting at `from`, so earlier
        // contents of `out` are untouched.
        if (encoding == TextEncoding::Utf16BE)
            for (size_t i = from; i + 1 < out.size(); i += 2)
                std::swap(out[i], out[i + 1]);
        return true;
    }
    case TextEncoding::Windows1252:
        break;
    }
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp;
        const size_t len = utf8Sequence(utf8, i, cp);
        if (len == 0)
            return false;
        i += len;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += static_cast<char>(cp);
            continue;
        }
        // Other code points need a byte from 0x80 to 0x9F, which the table position gives (index 0
        // writes 0x80); anything not in the table has no Windows-1252 byte.
        const auto* high = std::find(std::begin(kCp1252High), std::end(kCp1252High), cp);
        if (high == std::end(kCp1252High))
            return false;
        out += static_cast<char>(0x80 + (high - std::begin(kCp1252High)));
    }
    return true;
}

std::string encodeUtf16LE(std::string_view utf8, bool withBom) {
    // The ASCII run at the start, nearly all of a record file, is written straight into a buffer
    // of its final size (two appends per character cost as much as decoding); the first other
    // character hands the rest to the general path.
    size_t ascii = 0;
    while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80)
        ++ascii;
    std::string out((withBom ? 2 : 0) + 2 * ascii, '\0');
    char* w = out.data();
    if (withBom) {
        *w++ = '\xFF';
        *w++ = '\xFE';
    }
    // The buffer starts zeroed, so only the low byte of each unit is written and w skips the high
    // one: "ab" with a mark gives FF FE 61 00 62 00.
    for (size_t i = 0; i < ascii; ++i, w += 2)
        *w = utf8[i];
    if (ascii < utf8.size()) {
        out.reserve(out.size() + 2 * (utf8.size() - ascii) + 2);
        appendUtf16LE(out, utf8.substr(ascii));
    }
    return out;
}

} // namespace aethrian
