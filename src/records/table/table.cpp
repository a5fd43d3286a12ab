/*
 * Implements the grid table: a header row, then record rows, each padded or cut to the column
 * count. A per-row separator list is created only when needed, and every row operation keeps it
 * the same length as the rows. Row 0 is treated as the header throughout: permuteRows keeps it
 * first, removeLastRow never removes it, and findColumn reads keys from it. Also checks cell texts
 * before they are written and turns a column spec into an index.
 */
#include "records/table/table.h"

#include "records/text/textdecode.h"

#include <algorithm>
#include <utility>

namespace aethrian {

namespace {
// Column 0's header is a single blank, the margin; the size of this row sets cols_ on every reset.
const Table::Row kHeader{" ", "Name", "Type", "ID"};
}

std::string_view unicodeLineEnd(std::string_view text) {
    // Both U+2028 and U+2029 encode in UTF-8 as three bytes starting with 0xE2, so only those
    // positions are compared; compare clamps at the end, so a cut-off sequence simply fails to
    // match.
    for (size_t i = text.find('\xE2'); i != std::string_view::npos; i = text.find('\xE2', i + 1)) {
        if (text.compare(i, 3, "\xE2\x80\xA8") == 0)
            return "U+2028";
        if (text.compare(i, 3, "\xE2\x80\xA9") == 0)
            return "U+2029";
    }
    return {};
}

namespace {

constexpr std::string_view kBreaks("\t\r\n", 3);
// The length 1 is required: built from the literal alone, the view would stop at the NUL and be
// empty, and find of an empty view matches at position 0 of any text.
constexpr std::string_view kNul("\0", 1);

} // namespace

bool fitsInCell(std::string_view text) {
    return text.find_first_of(kBreaks) == std::string_view::npos &&
           text.find(kNul) == std::string_view::npos && unicodeLineEnd(text).empty() &&
           isValidUtf8(text);
}

std::string cellBreakMessage(std::string_view text) {
    // The order differs from fitsInCell: invalid UTF-8 is reported before a Unicode line end or a
    // NUL, and the last return is reached only for text that fits.
    if (text.find_first_of(kBreaks) != std::string_view::npos)
        return kCellBreakMessage;
    if (!isValidUtf8(text))
        return "A cell cannot hold bytes that are not UTF-8 text";
    if (const std::string_view unicode = unicodeLineEnd(text); !unicode.empty())
        return "A cell cannot hold a line break (" + std::string(unicode) + ")";
    if (text.find(kNul) != std::string_view::npos)
        return "A cell cannot hold a NUL character";
    return kCellBreakMessage;
}

Table::Table() {
    reset();
}

void Table::setColCount(size_t cols) {
    cols_ = cols;
    for (auto& r : rows_)
        r.resize(cols);
}

void Table::setRowCount(size_t rows) {
    // New rows get cols_ empty cells so every row keeps colCount() cells; a separator list in use
    // grows with TAB so it stays one per row.
    rows_.resize(rows, Row(cols_));
    if (!separators_.empty())
        separators_.resize(rows, '\t');
}

void Table::appendRow() {
    rows_.emplace_back(cols_);
    if (!separators_.empty())
        separators_.push_back('\t');
}

void Table::appendRow(Row cells) {
    cells.resize(cols_);
    rows_.push_back(std::move(cells));
    if (!separators_.empty())
        separators_.push_back('\t');
}

void Table::removeLastRow() {
    // The header row is never removed, so at least row 0 always remains.
    if (rows_.size() > 1) {
        rows_.pop_back();
        if (!separators_.empty())
            separators_.pop_back();
    }
}

void Table::adoptRows(std::vector<Row> rows, size_t cols) {
    for (Row& r : rows)
        r.resize(cols);
    rows_ = std::move(rows);
    cols_ = cols;
    // The old marks belonged to the replaced rows; an empty list means every row uses TAB.
    separators_.clear();
    // An empty input still leaves the header, and `cols` is then replaced by the four header
    // columns.
    if (rows_.empty())
        resetHeaderOnly();
}

void Table::setFieldSeparator(size_t r, char separator) {
    if (separators_.empty()) {
        // Setting TAB while no marks exist changes nothing, so the list is only allocated for the
        // first non-TAB mark, filled with TAB for every row first.
        if (separator == '\t')
            return;
        separators_.assign(rows_.size(), '\t');
    }
    separators_[r] = separator;
}

void Table::swapRows(size_t a, size_t b) {
    rows_[a].swap(rows_[b]);
    if (!separators_.empty())
        std::swap(separators_[a], separators_[b]);
}

void Table::permuteRows(const std::vector<size_t>& order) {
    std::vector<Row> reordered;
    reordered.reserve(rows_.size());
    // The header goes first untouched; order counts data rows from 0, hence the +1. e.g. order
    // {2,0,1} gives header, old row 3, old row 1, old row 2, and a data row not named in order is
    // not carried over.
    reordered.push_back(std::move(rows_[0]));
    for (size_t i : order)
        reordered.push_back(std::move(rows_[i + 1]));
    rows_ = std::move(reordered);
    if (separators_.empty())
        return;
    std::vector<char> marks;
    marks.reserve(separators_.size());
    // The marks follow the same order so each separator stays with its row.
    marks.push_back(separators_[0]);
    for (size_t i : order)
        marks.push_back(separators_[i + 1]);
    separators_ = std::move(marks);
}

void Table::reset() {
    resetHeaderOnly();
    rows_.emplace_back(cols_);
}

void Table::resetHeaderOnly() {
    cols_ = kHeader.size();
    rows_.clear();
    rows_.push_back(kHeader);
    separators_.clear();
}

size_t Table::findColumn(const std::string& key) const {
    for (size_t c = 0; c < cols_; ++c) {
        // Only the header row is searched, and when keys repeat the first match wins.
        if (rows_[0][c] == key)
            return c;
    }
    return npos;
}

size_t headColumnNamed(std::string_view word) {
    const auto same = [word](std::string_view lower) {
        return word.size() == lower.size() &&
               std::equal(word.begin(), word.end(), lower.begin(), [](char a, char b) {
                   // Only `word` is lowered, and only A-Z; the literals are already lower case, so
                   // "Name", "ID" and "iD" all match.
                   return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
               });
    };
    if (same("name"))
        return kNameColumn;
    if (same("type"))
        return kTypeColumn;
    if (same("id"))
        return kIdColumn;
    return Table::npos;
}

size_t columnNamed(const Table& table, const std::string& spec) {
    const size_t head = headColumnNamed(spec);
    // name, type and id take priority over a header key with the same text, but only if the table
    // has that column.
    if (head != Table::npos && head < table.colCount())
        return head;
    const bool digits = !spec.empty() && std::all_of(spec.begin(), spec.end(),
                                                     [](char c) { return c >= '0' && c <= '9'; });
    if (digits) {
        // Specs longer than nine digits count as out of range before stoul, so the value stays
        // below 10^9 and cannot overflow; e.g. "5" on a 4-column table falls through to the throw.
        const size_t col = spec.size() > 9 ? Table::npos : std::stoul(spec);
        if (col < table.colCount())
            return col;
    } else {
        // A spec that is not all digits must equal a header key exactly, case included.
        const size_t col = table.findColumn(spec);
        if (col != Table::npos)
            return col;
    }
    throw ExpectedProblem("No such column: " + spec);
}

std::string dumpTable(const Table& table) {
    std::string out;
    for (const auto& r : table.rows()) {
        for (size_t c = 0; c < r.size(); ++c) {
            if (c)
                out += '|';
            out += r[c];
        }
        out += '\n';
    }
    return out;
}

} // namespace aethrian
