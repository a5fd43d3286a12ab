#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace aethrian::ui {

// What a text pane can lay out. Qt lays out a whole line at once, and the layout of a line of a
// hundred million characters runs out of memory and ends the program with every unsaved edit of
// the window; so a file past these limits is refused before the pane is given any of it, and the
// pane keeps its text. The checks and the command line lay nothing out and read such files all
// the same.
struct PaneLimits {
    static constexpr std::uint64_t kFileBytes = 256ULL * 1024 * 1024;
    static constexpr size_t kLineChars = 2'000'000;

    std::uint64_t fileBytes = kFileBytes;
    size_t lineChars = kLineChars;
};

// The limits in force: the constants above, lowered by the tests.
PaneLimits& paneLimits();

// A table cell is laid out too, to paint it and to size its column: it shows at most this many
// characters of its text and an ellipsis. The table keeps, edits and saves the whole text.
inline constexpr size_t kCellShownChars = 10'000;

// `text` (UTF-8) for a table cell to show: itself, or its first kCellShownChars characters and
// U+2026.
QString shownCellText(std::string_view text);

// The same text as a tooltip shows it as written: Qt takes a tip that looks like markup ("<b>",
// "<img src=...>") for markup, so the text is escaped into markup that keeps its blanks.
QString cellTipText(std::string_view text);
// A tooltip holding text from a file (a cell, a path, a message quoting a value): the text itself
// when Qt would show it as written, escaped as cellTipText escapes it when Qt would take it for
// markup. Plain tips stay plain, so what reads them back (tests, accessibility) sees the text.
QString plainTip(const QString& text);

// A file's path as a menu item shows it: controls escaped as on a terminal (a TAB would start the
// item's shortcut column, a line break a second line), '&' shown rather than taken for a mnemonic.
QString menuItemText(const QString& path);

// Refuses (ExpectedProblem) a file larger than a pane takes, before it is read: "npcpos.txt is
// 300,000,000 bytes; a pane shows files of up to 268,435,456 bytes (256 MB)." A missing file
// passes, for the read to report.
void requirePaneFileSize(const std::string& path);

// Refuses a decoded text with a line longer than a pane lays out: "npcpos.txt has a line of
// 150,000,000 characters; a pane shows lines of up to 2,000,000 characters."
void requirePaneLines(std::string_view text, const std::string& path);

// A side file's pane text (readPaneFile) once both limits have let it through.
std::string readFileForPane(const std::string& path);

} // namespace aethrian::ui
