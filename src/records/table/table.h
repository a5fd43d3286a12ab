#pragma once

#include "app/errors.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace aethrian {

// A cell's text goes into one record line. A TAB would split it into two fields on reading, and
// a CR, a LF or U+2028 into two lines, dropping every field after it; U+2029 goes with them, as
// the text panes and other editors of these files take it for a line end too. NEL (U+0085) is
// kept: nothing that reads the files ends a line there. A NUL ends the text for the game's own
// readers (the load notes the line holding one), and bytes that are not UTF-8 would be saved as
// U+FFFD. This is the part of the cell law (celllaw.h) that holds for every cell of every column.
inline constexpr const char* kCellBreakMessage = "A cell cannot hold a TAB or a line break";
bool fitsInCell(std::string_view text);
// The first Unicode line end of `text` by name ("U+2028", "U+2029"); empty when it holds none.
std::string_view unicodeLineEnd(std::string_view text);
// Why `text` does not fit in a cell: kCellBreakMessage for a TAB, CR or LF, otherwise the line end
// it names ("A cell cannot hold a line break (U+2028)"), the NUL or the bytes.
std::string cellBreakMessage(std::string_view text);
// For operations: the refusal as an expected problem, before anything has changed.
inline void requireFitsInCell(std::string_view text) {
    if (!fitsInCell(text))
        throw ExpectedProblem(cellBreakMessage(text));
}

// The record columns of every table: Name, Type and ID after the margin column, as the header
// written by reset() names them. Skill tables share only the Name column; their columns from 2 on
// hold the record's own tokens.
inline constexpr size_t kNameColumn = 1;
inline constexpr size_t kTypeColumn = 2;
inline constexpr size_t kIdColumn = 3;

// A data table in grid coordinates: row 0 is the header (field keys from column 4 on),
// rows 1.. are records. Every row always has colCount() cells.
class Table {
  public:
    using Row = std::vector<std::string>;

    // The initial state of an editor table: the four header cells and one empty data row.
    Table();

    size_t rowCount() const { return rows_.size(); }
    size_t colCount() const { return cols_; }
    size_t recordCount() const { return rows_.empty() ? 0 : rows_.size() - 1; }

    const std::string& cell(size_t row, size_t col) const { return rows_[row][col]; }
    std::string& cell(size_t row, size_t col) { return rows_[row][col]; }
    void setCell(size_t row, size_t col, std::string text) { rows_[row][col] = std::move(text); }
    // A cell outside the table reads as empty, as on the grid: for readers of fixed columns that a
    // narrow file may not have.
    std::string_view text(size_t row, size_t col) const {
        return row < rows_.size() && col < cols_ ? std::string_view(rows_[row][col])
                                                 : std::string_view();
    }

    // The character between the fields of row `r`'s record line: TAB unless set. Skill records
    // come separated by TABs or by blanks, and a save writes each with its own; the mark travels
    // with its row through sorts, appends and undo.
    char fieldSeparator(size_t r) const { return r < separators_.size() ? separators_[r] : '\t'; }
    void setFieldSeparator(size_t r, char separator);

    const Row& row(size_t r) const { return rows_[r]; }
    Row& row(size_t r) { return rows_[r]; }
    const std::vector<Row>& rows() const { return rows_; }

    void setColCount(size_t cols);
    void setRowCount(size_t rows);
    void appendRow();
    // Appends a row; a shorter one is padded with empty cells, a longer one is cut.
    void appendRow(Row cells);
    void removeLastRow();
    // Replaces every row, the header included; each row is padded or cut to `cols` cells.
    void adoptRows(std::vector<Row> rows, size_t cols);
    void swapRows(size_t a, size_t b);
    // Reorders data rows: new row i+1 is old row order[i]+1.
    void permuteRows(const std::vector<size_t>& order);

    // Back to the initial state: header " ", "Name", "Type", "ID" and one empty row.
    void reset();
    // Header only (no data row): what a load starts filling.
    void resetHeaderOnly();

    // The first column whose header is `key`, or npos.
    size_t findColumn(const std::string& key) const;
    static constexpr size_t npos = static_cast<size_t>(-1);

  private:
    std::vector<Row> rows_;
    size_t cols_ = 0;
    // One per row once a row other than TAB has been set; empty while every row uses TAB, so the
    // tables of TAB-only formats carry nothing.
    std::vector<char> separators_;
};

// A canonical text dump (cells joined by "|", rows by "\n") that tests compare against.
std::string dumpTable(const Table& table);

// The column the words name, type and id stand for (in any case, as conditions read them):
// kNameColumn, kTypeColumn, kIdColumn; npos for any other word.
size_t headColumnNamed(std::string_view word);
// A column named as the command line and the recipes name one: name, type or id, a grid position
// (all digits) or the header key of the first column that carries it. Not in the table:
// ExpectedProblem.
size_t columnNamed(const Table& table, const std::string& spec);

} // namespace aethrian
