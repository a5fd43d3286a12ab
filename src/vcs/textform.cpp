/*
 * Reads the form a text file's bytes take around its text, picks one form for several files, names
 * forms and their differences for messages, and writes merged text back in a chosen form. seenForm
 * gets one file's encoding, most common line end and final line end from its decoded text.
 * chooseForm takes each part from the first file that tells it. encodeInForm then swaps the
 * merge's CR LF line ends for the chosen one and hands the result to appendEncoded, the same
 * writer canHold runs beforehand to check that the encoding can hold the text.
 */
#include "vcs/textform.h"

#include "app/errors.h"

#include <array>

namespace aethrian {

SeenForm seenForm(std::string_view bytes, TextEncoding encoding, std::string_view text) {
    SeenForm seen;
    // An empty file leaves every part unset, so chooseForm passes over it for all three parts.
    if (bytes.empty())
        return seen;
    seen.encoding = encoding;
    std::array<size_t, 3> counts{}; // CR LF, LF, CR
    // A CR followed by LF counts once as CR LF, and the loop steps past the LF so it is not
    // counted again. For example, "a\r\nb\nc\r\n" gives counts {2, 1, 0}.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++counts[1];
        } else if (text[i] == '\r') {
            const bool crlf = i + 1 < text.size() && text[i + 1] == '\n';
            ++counts[crlf ? 0 : 2];
            i += crlf;
        }
    }
    static constexpr std::string_view kEnds[3] = {"\r\n", "\n", "\r"};
    // Only a strictly larger count replaces best, so a tie keeps the earlier end: counts {1, 1, 0}
    // choose CR LF.
    size_t best = 0;
    for (size_t k = 1; k < 3; ++k) {
        if (counts[k] > counts[best])
            best = k;
    }
    // Text with no CR or LF at all leaves lineEnd unset.
    if (counts[best] > 0)
        seen.lineEnd = kEnds[best];
    if (!text.empty())
        seen.finalLineEnd =
            text.back() == '\n' || text.back() == '\r' || text.ends_with("\xE2\x80\xA8");
    return seen;
}

namespace {

// The member pointer picks which optional part to read. The first file whose part is set wins,
// even if later files disagree.
template <class T>
std::optional<T> firstTold(const std::vector<SeenForm>& files, std::optional<T> SeenForm::*part) {
    for (const SeenForm& f : files) {
        if (f.*part)
            return f.*part;
    }
    return std::nullopt;
}

} // namespace

// Each part is chosen on its own, so encoding and line end can come from different files. A part
// no file tells keeps TextForm's default.
TextForm chooseForm(const std::vector<SeenForm>& files) {
    TextForm form;
    form.encoding = firstTold(files, &SeenForm::encoding).value_or(form.encoding);
    form.lineEnd = firstTold(files, &SeenForm::lineEnd).value_or(form.lineEnd);
    form.finalLineEnd = firstTold(files, &SeenForm::finalLineEnd).value_or(form.finalLineEnd);
    return form;
}

std::string_view encodingName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf16LE:
        return "UTF-16LE with byte-order mark";
    case TextEncoding::Utf16BE:
        return "UTF-16BE with byte-order mark";
    case TextEncoding::Utf8Bom:
        return "UTF-8 with byte-order mark";
    case TextEncoding::Utf8:
        return "UTF-8";
    case TextEncoding::Windows1252:
        // Windows-1252 falls through to the shared return below, which also covers any value the
        // switch does not list.
        break;
    }
    return "Windows-1252";
}

namespace {

std::string_view lineEndName(std::string_view end) {
    // Any end other than CR LF or LF is named CR.
    return end == "\r\n" ? "CR LF" : end == "\n" ? "LF" : "CR";
}

} // namespace

std::string describeForm(const SeenForm& form) {
    std::string s;
    if (form.encoding)
        s += encodingName(*form.encoding);
    if (form.lineEnd)
        s.append(", ").append(lineEndName(*form.lineEnd)).append(" line ends");
    // The final line end is mentioned only when it is known and absent.
    if (form.finalLineEnd && !*form.finalLineEnd)
        s += ", no line end after the last line";
    return s;
}

std::vector<std::string> formChanges(const SeenForm& before, const SeenForm& after) {
    std::vector<std::string> lines;
    const auto change = [&](std::string_view what, std::string_view a, std::string_view b) {
        if (a != b)
            lines.push_back(std::string(what) + ": " + std::string(a) + " -> " + std::string(b));
    };
    // Parts that only one of the two forms tells are not compared and produce no line.
    if (before.encoding && after.encoding)
        change("encoding", encodingName(*before.encoding), encodingName(*after.encoding));
    if (before.lineEnd && after.lineEnd)
        change("line ends", lineEndName(*before.lineEnd), lineEndName(*after.lineEnd));
    if (before.finalLineEnd && after.finalLineEnd)
        change("line end after the last line", *before.finalLineEnd ? "one" : "none",
               *after.finalLineEnd ? "one" : "none");
    return lines;
}

bool canHold(TextEncoding encoding, std::string_view utf8) {
    // Only Windows-1252 can fail here. The text is encoded into scratch just to learn whether
    // appendEncoded succeeds.
    if (encoding != TextEncoding::Windows1252)
        return true;
    std::string scratch;
    scratch.reserve(utf8.size());
    return appendEncoded(scratch, utf8, encoding);
}

std::string encodeInForm(std::string_view text, const TextForm& form) {
    std::string lines;
    lines.reserve(text.size());
    for (size_t from = 0; from < text.size();) {
        const size_t end = text.find("\r\n", from);
        const size_t stop = end == std::string_view::npos ? text.size() : end;
        lines.append(text.substr(from, stop - from));
        if (end == std::string_view::npos)
            break;
        // The end is appended unless this is the last line, there is no final line end, and the
        // line has text. With LF and no final end, "a\r\nb\r\n" becomes "a\nb", while "a\r\n\r\n"
        // becomes "a\n\n".
        const bool last = end + 2 == text.size();
        // Without a final line end the last line stays open, unless it is empty: then the line
        // end before it is what makes it a line.
        if (!last || form.finalLineEnd || stop == from)
            lines.append(form.lineEnd);
        from = end + 2;
    }
    const bool wide =
        form.encoding == TextEncoding::Utf16LE || form.encoding == TextEncoding::Utf16BE;
    std::string out = form.encoding == TextEncoding::Utf16LE   ? "\xFF\xFE"
                      : form.encoding == TextEncoding::Utf16BE ? "\xFE\xFF"
                      : form.encoding == TextEncoding::Utf8Bom ? "\xEF\xBB\xBF"
                                                               : "";
    // The reservation assumes two output bytes per input byte for UTF-16 and one otherwise.
    out.reserve(out.size() + (wide ? 2 : 1) * lines.size());
    // The writer the recipes' apply uses too, so the two never disagree on a byte. Its caller
    // chose a form that can hold the text (`canHold`); a failure here is a fault, never a '?'.
    if (!appendEncoded(out, lines, form.encoding))
        throw OperationError("the merged text cannot be written in its file's encoding");
    return out;
}

} // namespace aethrian
