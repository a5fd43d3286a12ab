#include "editing/recordedits.h"

#include "app/errors.h"
#include "records/document/celllaw.h"

#include <algorithm>

namespace aethrian {

namespace {

void requireRecords(const Table& table, const std::vector<size_t>& rows) {
    if (rows.empty())
        throw ExpectedProblem("Select the records first");
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] == 0 || rows[i] >= table.rowCount() || (i > 0 && rows[i] <= rows[i - 1]))
            throw OperationError("the records to change are not rows of the table");
}

// The data row order that puts the rows appended at the end (data rows `first` on) right after
// data row `after` (exclusive position: rows before it stay).
std::vector<size_t> moveTailTo(size_t dataRows, size_t first, size_t after) {
    std::vector<size_t> order;
    order.reserve(dataRows);
    for (size_t i = 0; i < after; ++i)
        order.push_back(i);
    for (size_t i = first; i < dataRows; ++i)
        order.push_back(i);
    for (size_t i = after; i < first; ++i)
        order.push_back(i);
    return order;
}

// A row order that leaves every row in place is no order at all.
void dropIdentity(std::vector<size_t>& order) {
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] != i)
            return;
    order.clear();
}

} // namespace

namespace {

// `rows` appended, then moved to stand right after table row `afterRow`.
TableEdit insertAfter(const Table& table, std::string label, std::vector<Table::Row> rows,
                      size_t afterRow, CellWrites writes) {
    TableEdit edit;
    edit.label = std::move(label);
    edit.writes = writes;
    const size_t records = table.recordCount();
    edit.order = moveTailTo(records + rows.size(), records, afterRow);
    edit.appended = std::move(rows);
    dropIdentity(edit.order);
    return edit;
}

} // namespace

TableEdit planInsertRecord(const Table& table, size_t afterRow) {
    return insertAfter(table, "Insert record", {Table::Row(table.colCount())},
                       std::min(afterRow, table.recordCount()), CellWrites::WholeCells);
}

TableEdit planRecordLike(const Table& table, RecordFormat format, size_t afterRow,
                         size_t* skipped) {
    afterRow = std::min(afterRow, table.recordCount());
    Table::Row row(table.colCount());
    size_t left = 0;
    if (afterRow >= 1) {
        const Table::Row& like = table.row(afterRow);
        // The margin is not saved, Name and ID tell records apart: those start empty.
        for (size_t c = kTypeColumn; c < row.size() && c < like.size(); ++c) {
            if (c == kIdColumn || like[c].empty())
                continue;
            if (cellProblem(table, format, c, {}, like[c], CellWrites::WholeCells).empty())
                row[c] = like[c];
            else
                ++left;
        }
    }
    if (skipped)
        *skipped = left;
    return insertAfter(table, "Insert record", {std::move(row)}, afterRow, CellWrites::WholeCells);
}

TableEdit planDuplicateRecords(const Table& table, const std::vector<size_t>& rows) {
    requireRecords(table, rows);
    std::vector<Table::Row> copies;
    for (size_t r : rows)
        copies.push_back(table.row(r));
    return insertAfter(table, "Duplicate records", std::move(copies), rows.back(),
                       CellWrites::Copies);
}

TableEdit planDeleteRecords(const Table& table, const std::vector<size_t>& rows) {
    requireRecords(table, rows);
    TableEdit edit;
    edit.label = "Delete records";
    std::vector<char> gone(table.rowCount(), 0);
    for (size_t r : rows)
        gone[r] = 1;
    for (size_t r = 1; r < table.rowCount(); ++r)
        if (!gone[r])
            edit.order.push_back(r - 1);
    for (size_t r : rows) {
        edit.order.push_back(r - 1);
        edit.removed.push_back(table.row(r));
    }
    dropIdentity(edit.order);
    return edit;
}

namespace {

// Quoted as spreadsheets quote a cell: between '"', each '"' doubled.
void appendQuoted(std::string& out, std::string_view cell) {
    out += '"';
    for (char c : cell)
        (out += c) += c == '"' ? "\"" : "";
    out += '"';
}

// A cell starting with a byte-order mark too: bare at the block's start, a reader takes the mark
// for the text's own and drops it.
bool needsQuotes(std::string_view cell) {
    return cell.find_first_of("\"\t\r\n") != std::string_view::npos ||
           cell.starts_with("\xEF\xBB\xBF");
}

} // namespace

std::string blockAsTsv(const Table& table, const std::vector<size_t>& rows,
                       const std::vector<size_t>& cols) {
    // A reader takes a last line that is empty for a stray line break: in a block of one column
    // the empty cells that end it are written as "", so they come back.
    size_t quotedFrom = rows.size();
    if (cols.size() == 1)
        while (quotedFrom > 0 && table.cell(rows[quotedFrom - 1], cols[0]).empty())
            --quotedFrom;
    std::string text;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0)
            text += '\n';
        for (size_t j = 0; j < cols.size(); ++j) {
            if (j > 0)
                text += '\t';
            const std::string& cell = table.cell(rows[i], cols[j]);
            if (needsQuotes(cell) || i >= quotedFrom)
                appendQuoted(text, cell);
            else
                text += cell;
        }
    }
    return text;
}

namespace {

bool endsCell(char c) {
    return c == '\t' || c == '\r' || c == '\n';
}

// The end of the quoted cell opening at `at` (one past its closing '"'), which must be followed
// by a TAB, a line break or the end; npos when the text there is no quoted cell. The scan stops
// at the first '"' that is not doubled, so every character is looked at a bounded number of
// times over the whole text.
size_t quotedEnd(std::string_view text, size_t at) {
    for (size_t q = text.find('"', at + 1); q != std::string_view::npos;
         q = text.find('"', q + 2)) {
        if (q + 1 < text.size() && text[q + 1] == '"')
            continue;
        return q + 1 == text.size() || endsCell(text[q + 1]) ? q + 1 : std::string_view::npos;
    }
    return std::string_view::npos;
}

std::string unquoted(std::string_view inner) {
    std::string out;
    out.reserve(inner.size());
    for (size_t i = 0; i < inner.size(); ++i) {
        out += inner[i];
        if (inner[i] == '"')
            ++i; // the second of a doubled quote
    }
    return out;
}

} // namespace

CellBlock parseTsv(std::string_view text) {
    CellBlock block;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3); // a byte-order mark some programs put first
    if (text.empty())
        return block;
    // Lines that are wholly empty at the end, after the first line, are stray line breaks: a
    // spreadsheet writes an empty cell of a one-column block the same way, but taking them for
    // cells would empty records the user never meant to paste into.
    std::vector<char> blankLine;
    size_t at = 0;
    const size_t n = text.size();
    while (at < n) {
        auto& cells = block.emplace_back();
        blankLine.push_back(0);
        for (;;) {
            size_t end;
            std::string cell;
            const size_t quoted =
                at < n && text[at] == '"' ? quotedEnd(text, at) : std::string_view::npos;
            if (quoted != std::string_view::npos) {
                cell = unquoted(text.substr(at + 1, quoted - at - 2));
                end = quoted;
            } else {
                end = at;
                while (end < n && !endsCell(text[end]))
                    ++end;
                cell.assign(text.substr(at, end - at));
                if (end == at && cells.empty() && (end == n || text[end] != '\t'))
                    blankLine.back() = 1;
            }
            if (!fitsInCell(cell))
                throw ExpectedProblem(
                    cellBreakMessage(cell) + ": row " + std::to_string(block.size()) + ", cell " +
                    std::to_string(cells.size() + 1) + " of the clipboard; nothing was pasted");
            cells.push_back(std::move(cell));
            at = end;
            if (at < n && text[at] == '\t') {
                ++at;
                continue;
            }
            // A line break ends the row: CR LF, LF or a lone CR; the final one ends the last row.
            if (at < n && text[at] == '\r')
                ++at;
            if (at < n && text[at] == '\n')
                ++at;
            break;
        }
    }
    while (block.size() > 1 && blankLine.back()) {
        block.pop_back();
        blankLine.pop_back();
    }
    return block;
}

TableEdit planPasteBlock(const Table& table, const CellBlock& block,
                         const std::vector<size_t>& rows, size_t col) {
    size_t width = 0;
    for (const auto& line : block)
        width = std::max(width, line.size());
    if (block.empty() || width == 0)
        throw ExpectedProblem("The clipboard holds no text to paste");
    const size_t columnsLeft = col < table.colCount() ? table.colCount() - col : 0;
    if (block.size() > rows.size() || width > columnsLeft)
        throw ExpectedProblem("The clipboard holds " + std::to_string(block.size()) + " x " +
                              std::to_string(width) + " cells, but from the current cell on the " +
                              "table has only " + std::to_string(rows.size()) + " x " +
                              std::to_string(columnsLeft) + ": nothing was pasted");
    TableEdit edit;
    edit.label = "Paste";
    edit.writes = CellWrites::WholeCells;
    for (size_t i = 0; i < block.size(); ++i)
        for (size_t j = 0; j < block[i].size(); ++j)
            if (table.cell(rows[i], col + j) != block[i][j])
                edit.cells.push_back({rows[i], col + j, table.cell(rows[i], col + j), block[i][j]});
    return edit;
}

TableEdit planTypedCell(const Table& table, size_t row, size_t col, std::string text) {
    TableEdit edit;
    edit.label = "Edit cell";
    edit.writes = CellWrites::WholeCells;
    if (row >= 1 && row < table.rowCount() && col < table.colCount() &&
        table.cell(row, col) != text)
        edit.cells.push_back({row, col, table.cell(row, col), std::move(text)});
    return edit;
}

TableEdit planClearCells(const Table& table, const std::vector<size_t>& rows,
                         const std::vector<size_t>& cols) {
    TableEdit edit;
    edit.label = "Delete cells";
    edit.writes = CellWrites::WholeCells;
    for (size_t r : rows)
        for (size_t c : cols)
            if (!table.cell(r, c).empty())
                edit.cells.push_back({r, c, table.cell(r, c), {}});
    return edit;
}

} // namespace aethrian
