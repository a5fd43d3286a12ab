#pragma once

#include <string>
#include <string_view>

namespace aethrian {

// `text` made safe to print on a terminal: every C0 control (and TAB unless `keepTab`), DEL, every
// C1 control (U+0080 to U+009F), the bidirectional controls (U+202A to U+202E, U+2066 to U+2069)
// and every byte that is not part of valid UTF-8 is written as
// "\xNN" (a character as its UTF-8 bytes), so a value pulled from someone else's file cannot
// move the cursor, retitle the window, ring the bell, reach the clipboard through escape
// sequences, show its text reordered, nor start a fake output line. Everything else, backslashes
// included, stays as it is.
std::string shownOnTerminal(std::string_view text, bool keepTab = false);
// The same appended to `out`; most texts have nothing to escape and are copied as they are.
void appendShown(std::string& out, std::string_view text, bool keepTab = false);

} // namespace aethrian
