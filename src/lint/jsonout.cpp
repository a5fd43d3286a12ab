#include "lint/jsonout.h"

#include "records/text/textdecode.h"

namespace aethrian {

namespace {

void appendHex(std::string& out, const char* prefix, unsigned byte) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += prefix;
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
}

} // namespace

std::string jsonText(std::string_view text) {
    if (isValidUtf8(text))
        return std::string(text);
    std::string out;
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const size_t n = utf8Sequence(text, i, cp);
        if (n == 0) {
            appendHex(out, "\\x", static_cast<unsigned char>(text[i]));
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

nlohmann::ordered_json jsonValue(std::string_view text) {
    return jsonText(text);
}

std::string dumpJson(const nlohmann::ordered_json& value, int indent) {
    const std::string dumped = value.dump(indent);
    // The library leaves DEL and C1 as they are and writes \b and \f short; a backslash and
    // every byte of these occur only inside strings, so each is rewritten where it stands.
    std::string out;
    out.reserve(dumped.size());
    for (size_t i = 0; i < dumped.size(); ++i) {
        const auto c = static_cast<unsigned char>(dumped[i]);
        if (c == '\\' && i + 1 < dumped.size()) {
            const char e = dumped[++i];
            if (e == 'b')
                out += "\\u0008";
            else if (e == 'f')
                out += "\\u000c";
            else
                (out += '\\') += e;
        } else if (c == 0x7F) {
            out += "\\u007f";
        } else if (c == 0xC2 && i + 1 < dumped.size() &&
                   (static_cast<unsigned char>(dumped[i + 1]) & 0xE0) == 0x80) {
            appendHex(out, "\\u00", static_cast<unsigned char>(dumped[++i]));
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

} // namespace aethrian
