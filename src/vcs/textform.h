#pragma once

// The form a text file's bytes take around its text: encoding (with its byte-order mark), line end
// and whether the last line has one. A tool that writes a file back in the form it was read in
// changes, in version control, only the lines it means to change.
#include "records/text/textdecode.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace aethrian {

struct TextForm {
    TextEncoding encoding = TextEncoding::Utf16LE; // by default the editor's Save form
    std::string_view lineEnd = "\r\n";
    bool finalLineEnd = true;
};

// What one file tells of its form; an empty file tells nothing, a file without a line end
// nothing of its line end. The line end is the one most of its lines end with (CR LF, then LF,
// then CR on a tie); U+2028 counts as none.
struct SeenForm {
    std::optional<TextEncoding> encoding;
    std::optional<std::string_view> lineEnd;
    std::optional<bool> finalLineEnd;
};
SeenForm seenForm(std::string_view bytes, TextEncoding encoding, std::string_view text);

// Each part from the first file that tells it, in the order given; the editor's Save form for a
// part none tells.
TextForm chooseForm(const std::vector<SeenForm>& files);

// "UTF-16LE with byte-order mark", "UTF-8", ...: for messages.
std::string_view encodingName(TextEncoding encoding);

// What `form` tells, for people: "UTF-8, LF line ends, no line end after the last line"; "" for
// an empty file.
std::string describeForm(const SeenForm& form);
// One line per part of the form that both files tell and that differs between them:
// "encoding: UTF-8 -> UTF-16LE with byte-order mark", "line ends: LF -> CR LF", "line end after
// the last line: none -> one".
std::vector<std::string> formChanges(const SeenForm& before, const SeenForm& after);

// Whether every character of `utf8` has a form in `encoding` (Windows-1252 holds ASCII and 128
// more characters; the others hold every character).
bool canHold(TextEncoding encoding, std::string_view utf8);

// `text` (UTF-8, every line followed by CR LF, as a merge writes it) as bytes in `form`. A
// character `form.encoding` cannot hold (see canHold) becomes "?".
std::string encodeInForm(std::string_view text, const TextForm& form);

} // namespace aethrian
