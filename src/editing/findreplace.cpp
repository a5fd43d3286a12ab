/*
 * Implements find and replace over a table's cells, matching either exactly or with A-Z folded, as
 * a substring or as the whole cell, within a column scope. findNextCell walks the scope's cells in
 * reading order and wraps round. planReplaceCell and planReplaceAll first refuse bad input through
 * requireReplaceable, then record each changed cell as its old and new text in a TableEdit,
 * leaving the table itself untouched. idColumn and findRecordById find records by their ID text,
 * also wrapping round.
 */
#include "editing/findreplace.h"

#include "app/errors.h"
#include "records/text/textdecode.h"
#include "records/text/textscan.h"

#include <algorithm>

namespace aethrian {

namespace {

// Only A-Z are folded; bytes above 127 compare as they are, so non-ASCII letters always match with
// their case.
char foldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameText(std::string_view a, std::string_view b, bool matchCase) {
    if (matchCase)
        return a == b;
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return foldAscii(x) == foldAscii(y);
           });
}

// Gives the byte offset of the first match at or after `from`, or npos. Every caller here passes a
// `from` no greater than hay.size(): either 0 or the end of a previous match.
size_t findIn(std::string_view hay, std::string_view needle, size_t from, bool matchCase) {
    if (matchCase)
        return hay.find(needle, from);
    const auto it =
        std::search(hay.begin() + static_cast<std::ptrdiff_t>(from), hay.end(), needle.begin(),
                    needle.end(), [](char x, char y) { return foldAscii(x) == foldAscii(y); });
    return it == hay.end() ? std::string_view::npos : static_cast<size_t>(it - hay.begin());
}

// The columns a search covers: [first, last).
struct Scope {
    size_t first = 0;
    size_t last = 0;
    size_t width() const { return last - first; }
    bool holds(size_t col) const { return col >= first && col < last; }
};

// With no column given, column 0 (the margin) is left out: a 5-column table gives [1,5), and a
// 0-column table gives [0,0). A column past the table gives an empty scope, so nothing is found or
// replaced.
Scope scopeOf(const Table& table, const FindOptions& options) {
    if (options.column == Table::npos)
        return {std::min<size_t>(1, table.colCount()), table.colCount()};
    if (options.column >= table.colCount())
        return {};
    return {options.column, options.column + 1};
}

} // namespace

std::string replaceBreakMessage(std::string_view replacement) {
    const std::string cell = cellBreakMessage(replacement);
    // A TAB or line break gets the shared message. A Unicode line end is named only when
    // cellBreakMessage did not give that message and the text is valid UTF-8.
    if (cell == kCellBreakMessage)
        return kReplaceBreakMessage;
    const std::string_view unicode = unicodeLineEnd(replacement);
    if (!unicode.empty() && isValidUtf8(replacement))
        return "The replacement holds a line break (" + std::string(unicode) +
               "), which would split the record when it is saved. Nothing was replaced.";
    // "A cell cannot hold a NUL character": the same words about the replacement.
    return "The replacement: " + cell + ". Nothing was replaced.";
}

void requireReplaceable(const FindOptions& options, std::string_view replacement) {
    if (options.find.empty())
        throw ExpectedProblem(kEmptyFindMessage);
    if (!fitsInCell(replacement))
        throw ExpectedProblem(replaceBreakMessage(replacement));
}

bool cellMatches(std::string_view cell, const FindOptions& options) {
    if (options.find.empty())
        return false;
    if (options.wholeCell)
        return sameText(cell, options.find, options.matchCase);
    return findIn(cell, options.find, 0, options.matchCase) != std::string_view::npos;
}

std::string replaceInCell(std::string_view cell, const FindOptions& options,
                          std::string_view replacement) {
    if (!cellMatches(cell, options))
        return std::string(cell);
    if (options.wholeCell)
        return std::string(replacement);
    std::string out;
    out.reserve(cell.size() + replacement.size());
    // `from` is where the not yet copied tail starts. Each search resumes past the whole previous
    // match, so "aaa" with find "aa" is replaced once, giving the replacement followed by "a".
    size_t from = 0;
    for (size_t at = findIn(cell, options.find, 0, options.matchCase); at != std::string_view::npos;
         at = findIn(cell, options.find, from, options.matchCase)) {
        out.append(cell.substr(from, at - from));
        out.append(replacement);
        from = at + options.find.size();
    }
    out.append(cell.substr(from));
    return out;
}

std::optional<CellPos> findNextCell(const Table& table, const FindOptions& options, CellPos after) {
    const Scope scope = scopeOf(table, options);
    const size_t width = scope.width();
    const size_t total = table.recordCount() * width;
    // An empty find text is refused here as it is in cellMatches, so it never matches every cell.
    if (total == 0 || options.find.empty())
        return std::nullopt;
    // Cells of the scope are numbered in reading order; `first` is the one tried first.
    size_t first = 0;
    // Example: scope [1,4) (width 3), after {2,3}: rowStart 3, first = 3 + 2 + 1 = 6, which is row
    // 3, column 1. A column left of the scope starts at that row's first scope cell, and a column
    // right of it starts at the next row. An out-of-range row starts at cell 0.
    if (after.row >= 1 && after.row <= table.recordCount()) {
        const size_t rowStart = (after.row - 1) * width;
        if (scope.holds(after.col))
            first = rowStart + (after.col - scope.first) + 1;
        else
            first = after.col < scope.first ? rowStart : rowStart + width;
    }
    // The modulo wraps past the last record to the first; cell first - 1, the `after` cell itself,
    // is tried last.
    for (size_t k = 0; k < total; ++k) {
        const size_t p = (first + k) % total;
        const CellPos at{p / width + 1, scope.first + p % width};
        if (cellMatches(table.cell(at.row, at.col), options))
            return at;
    }
    return std::nullopt;
}

TableEdit planReplaceCell(const Table& table, const FindOptions& options,
                          std::string_view replacement, CellPos at) {
    requireReplaceable(options, replacement);
    TableEdit edit;
    edit.label = "Replace";
    // A header row, a row past the table or a column outside the scope gives an empty edit, not an
    // error, after the replacement has already been checked.
    if (at.row < 1 || at.row >= table.rowCount() || !scopeOf(table, options).holds(at.col))
        return edit;
    const std::string& cell = table.cell(at.row, at.col);
    if (!cellMatches(cell, options))
        return edit;
    std::string after = replaceInCell(cell, options, replacement);
    // A match whose replacement leaves the text as it was, such as a case-folded whole-cell match,
    // adds nothing to the edit.
    if (after != cell)
        edit.cells.push_back({at.row, at.col, cell, std::move(after)});
    return edit;
}

TableEdit planReplaceAll(const Table& table, const FindOptions& options,
                         std::string_view replacement, const RowSubset& rows) {
    requireReplaceable(options, replacement);
    TableEdit edit;
    edit.label = "Replace all";
    const Scope scope = scopeOf(table, options);
    for (const size_t r : rows.rowsOf(table))
        for (size_t c = scope.first; c < scope.last; ++c) {
            const std::string& cell = table.cell(r, c);
            if (!cellMatches(cell, options))
                continue;
            std::string after = replaceInCell(cell, options, replacement);
            // A replacement equal to what it replaces changes nothing and is not counted.
            if (after != cell)
                edit.cells.push_back({r, c, cell, std::move(after)});
        }
    return edit;
}

size_t idColumn(const Table& table) {
    if (table.rowCount() == 0)
        return Table::npos;
    const size_t id = table.findColumn("ID");
    if (id != Table::npos)
        return id;
    // Row 0 is read as the header; the fallback compares each header cell with its blanks trimmed.
    for (size_t c = 0; c < table.colCount(); ++c)
        if (trimBlanks(table.cell(0, c)) == "skill_id")
            return c;
    return Table::npos;
}

size_t findRecordById(const Table& table, std::string_view id, size_t from) {
    const size_t column = idColumn(table);
    const size_t records = table.recordCount();
    id = trimBlanks(id);
    if (column == Table::npos || records == 0 || id.empty())
        return 0;
    // A `from` outside 1..records starts at the first record. Example: 5 records, from 4: the rows
    // tried are 4, 5, 1, 2, 3.
    const size_t start = from >= 1 && from <= records ? from - 1 : 0;
    for (size_t k = 0; k < records; ++k) {
        const size_t row = (start + k) % records + 1;
        if (trimBlanks(table.cell(row, column)) == id)
            return row;
    }
    return 0;
}

} // namespace aethrian
