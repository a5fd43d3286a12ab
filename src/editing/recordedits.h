#pragma once

#include "records/document/recordkind.h"
#include "records/table/table.h"
#include "records/table/tableedit.h"

#include <string>
#include <string_view>
#include <vector>

namespace aethrian {

// The editor's record and clipboard edits. Rows are table rows (1 is the first record) and are
// given ascending, each once: under a filter they are the records it shows, so an edit reaches
// only what the user sees. Each plans one undo step and throws ExpectedProblem, planning nothing,
// when it cannot be carried out whole.

// An empty record after `afterRow` (0: before the first record).
TableEdit planInsertRecord(const Table& table, size_t afterRow);
// A new record after `afterRow` shaped like it: its Type and fields, with Name and ID empty for
// the user to give (a copied ID would make two records one). A cell the cell law would refuse
// in a table of `format` (one the file brought in as it was) stays empty; `skipped` counts
// them. After no record (0, or an empty table) the new record is empty.
TableEdit planRecordLike(const Table& table, RecordFormat format, size_t afterRow,
                         size_t* skipped = nullptr);
// Copies of `rows`, in their order, right after the last of them; the IDs stay as they were, so
// the copies are found by the duplicate checks until the user gives them their own.
TableEdit planDuplicateRecords(const Table& table, const std::vector<size_t>& rows);
// Removes `rows`; their texts stay in the edit, so an undo puts them back in their places.
TableEdit planDeleteRecords(const Table& table, const std::vector<size_t>& rows);

// A block of cells as a spreadsheet exchanges it: rows by line breaks, cells by TABs.
using CellBlock = std::vector<std::vector<std::string>>;
// The cells of `rows` x `cols` as tab-separated lines (no line break after the last), as a
// spreadsheet writes them: a cell holding a '"', a TAB or a line break between '"' with each '"'
// doubled, and the empty cells that end a one-column block as "" (else they would read as a
// stray final line break). parseTsv reads it back cell for cell.
std::string blockAsTsv(const Table& table, const std::vector<size_t>& rows,
                       const std::vector<size_t>& cols);
// Reads tab-separated text as spreadsheets write it: rows end at CR LF, LF or a lone CR, cells at
// TABs; a cell that starts with '"' and closes with a '"' followed by a TAB, a line break or the
// end is quoted ("" stands for one '"', and it may hold TABs and line breaks), any other cell is
// its text as it stands. One final line break ends the last row; wholly empty lines after the
// first at the very end are stray line breaks and dropped; a leading byte-order mark is dropped.
// A cell a table cannot hold (a line break, a TAB, a NUL) refuses the whole block, naming the
// row and cell of the clipboard. Linear in the text.
CellBlock parseTsv(std::string_view text);
// Writes `block` into `rows` (the block's first line into rows[0], and so on) from column `col`
// to the right. A block with more lines than `rows` or wider than the columns from `col` is
// refused whole, with a message that says how far it reaches.
TableEdit planPasteBlock(const Table& table, const CellBlock& block,
                         const std::vector<size_t>& rows, size_t col);
// A cell typed over: `text` in place of the cell's whole text, as one undo step.
TableEdit planTypedCell(const Table& table, size_t row, size_t col, std::string text);
// Empties the cells of `rows` x `cols` (those already empty are left out).
TableEdit planClearCells(const Table& table, const std::vector<size_t>& rows,
                         const std::vector<size_t>& cols);

} // namespace aethrian
