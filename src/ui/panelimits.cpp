/*
 * Guards text panes and table cells against text too long for Qt to lay out. readFileForPane
 * checks the file's size before reading and its longest line after, each against the shared
 * limits, and refuses with an ExpectedProblem naming the file, so an oversized file is never read.
 * Cell text is cut to a fixed number of characters, and tooltip and menu texts are escaped so Qt
 * shows them as written.
 */
#include "ui/panelimits.h"

#include "app/errors.h"
#include "app/numbers.h"
#include "records/text/terminaltext.h"
#include "records/text/textfile.h"

#include <QTextDocument>

#include <algorithm>
#include <filesystem>

namespace aethrian::ui {

namespace {

// The messages quote only the last part of the path: "/data/npcpos.txt" gives "npcpos.txt".
std::string fileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Characters (code points) of the longest line. A pane starts a new line at LF, at CR and at
// U+2029 (E2 80 A9); U+2028 breaks a line inside the same layout, so it does not count as an end.
size_t longestLine(std::string_view text) {
    size_t longest = 0, current = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The bounds test keeps a sequence cut off at the end of the text from being read past the
        // end; its first byte then just counts as a character.
        const bool paragraph = byte == 0xE2 && i + 2 < text.size() &&
                               static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                               static_cast<unsigned char>(text[i + 2]) == 0xA9;
        if (byte == '\n' || byte == '\r' || paragraph) {
            longest = std::max(longest, current);
            current = 0;
            if (paragraph)
                i += 2;
        } else if ((byte & 0xC0) != 0x80) { // not a continuation byte: a character starts
            ++current;
        }
    }
    // The last line has no end mark, so it is compared here: "ab\ncde" gives 3.
    return std::max(longest, current);
}

} // namespace

// One instance, made on first use, so a limit the tests lower holds for every later check.
PaneLimits& paneLimits() {
    static PaneLimits limits;
    return limits;
}

QString cellTipText(std::string_view text) {
    return QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>")
        .arg(shownCellText(text).toHtmlEscaped());
}

QString plainTip(const QString& text) {
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(text.toHtmlEscaped());
}

QString shownCellText(std::string_view text) {
    if (text.size() <= kCellShownChars) // no more characters than bytes
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    size_t chars = 0, end = 0;
    // The loop stops on the first byte of the character past the limit, so whole characters are
    // kept and no sequence is split; with a limit of 2, "abc" stops at byte 2 and keeps "ab".
    for (; end < text.size(); ++end) {
        if ((static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            continue;
        if (chars++ == kCellShownChars)
            break;
    }
    QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(end));
    if (end < text.size())
        shown += QChar(0x2026);
    return shown;
}

QString menuItemText(const QString& path) {
    return QString::fromStdString(shownOnTerminal(path.toStdString()))
        .replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void requirePaneFileSize(const std::string& path) {
    const std::uint64_t size = fileSize(path);
    const std::uint64_t limit = paneLimits().fileBytes;
    if (size <= limit)
        return;
    // limit >> 20 gives whole megabytes, rounded down: 268,435,456 gives 256.
    throw ExpectedProblem(fileName(path) + " is " + withThousands(size) +
                          " bytes; a pane shows files of up to " + withThousands(limit) +
                          " bytes (" + withThousands(limit >> 20) + " MB).");
}

void requirePaneLines(std::string_view text, const std::string& path) {
    const size_t longest = longestLine(text);
    if (longest > paneLimits().lineChars)
        throw ExpectedProblem(fileName(path) + " has a line of " + withThousands(longest) +
                              " characters; a pane shows lines of up to " +
                              withThousands(paneLimits().lineChars) + " characters.");
}

std::string readFileForPane(const std::string& path) {
    requirePaneFileSize(path);
    std::string text = readPaneFile(path);
    requirePaneLines(text, path);
    return text;
}

} // namespace aethrian::ui
