#include "editing/recordedits.h"

#include "app/errors.h"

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

std::string blockAsTsv(const Table& table, const std::vector<size_t>& rows,
                       const std::vector<size_t>& cols) {
    std::string text;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i > 0)
            text += '\n';
        for (size_t j = 0; j < cols.size(); ++j) {
            if (j > 0)
                text += '\t';
            text += table.cell(rows[i], cols[j]);
        }
    }
    return text;
}

CellBlock parseTsv(std::string_view text) {
    CellBlock block;
    if (text.empty())
        return block;
    if (text.back() == '\n')
        text.remove_suffix(1);
    if (!text.empty() && text.back() == '\r')
        text.remove_suffix(1);
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? text.npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        auto& cells = block.emplace_back();
        for (size_t from = 0;;) {
            const size_t tab = line.find('\t', from);
            std::string cell(
                line.substr(from, tab == std::string_view::npos ? line.npos : tab - from));
            requireFitsInCell(cell);
            cells.push_back(std::move(cell));
            if (tab == std::string_view::npos)
                break;
            from = tab + 1;
        }
        if (end == std::string_view::npos)
            break;
        start = end + 1;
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
