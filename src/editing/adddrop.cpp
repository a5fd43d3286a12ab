#include "editing/adddrop.h"

#include "app/errors.h"
#include "app/exactdecimal.h"
#include "app/numbers.h"
#include "records/table/recordplace.h"

#include <random>

namespace aethrian {

namespace {

// V + A x L + B x L^2 held exactly, so the rounding sees the value the decimal texts describe.
// The boxes are read in the order V, A, B, each with the reader's error.
DecimalDigits formula(const DropFormula& f, const ExactDecimal& level, char divider) {
    const ExactDecimal v = ExactDecimal::read(f.v, divider);
    const ExactDecimal a = ExactDecimal::read(f.a, divider);
    const ExactDecimal b = ExactDecimal::read(f.b, divider);
    return (v + a * level + b * (level * level)).digits();
}

// The characters of the drop-list syntax: inside a name they would end it or the entry early.
constexpr std::string_view kListSyntax = "[]{};";

void requireItemName(const std::string& item) {
    requireFitsInCell(item);
    if (item.find_first_of(kListSyntax) != std::string::npos)
        throw ExpectedProblem(kItemNameSyntaxMessage);
}

// A whole number, 0 when the box is empty.
std::int64_t wholeOrZero(const std::string& text) {
    return text.empty() ? 0 : parseInt(text);
}

// Computes one row's change; the table is not touched.
CellChange dropChange(const Table& table, size_t row, const AddDropSettings& s, char divider,
                      Log& log) {
    const std::string& levelText = table.cell(row, kLevelColumn);
    const DropValues d = computeDrop(s, levelText, divider);
    const size_t column = addedDropColumn(s);
    const std::string& old = table.cell(row, column);
    AppendedDrop added = (s.spoil ? appendDropEntry : appendDropGroup)(
        old, s.item, dotAdd(d.min, divider), dotAdd(d.max, divider), dotAdd(d.chance, divider));
    log.add("At " + table.cell(row, kNameColumn) + " (ID: " + table.cell(row, kIdColumn) +
            " level: " + levelText + ")" + " added the string: " + added.piece);
    return {row, column, old, std::move(added.cell)};
}

} // namespace

DropValues computeDrop(const AddDropSettings& s, std::string_view levelText, char divider) {
    const ExactDecimal level = ExactDecimal::read(levelText, divider);
    return {readableNumber(formatWhole(formula(s.min, level, divider), divider), divider),
            readableNumber(formatWhole(formula(s.max, level, divider), divider), divider),
            readableNumber(formatGeneral(formula(s.chance, level, divider), 10, divider), divider)};
}

namespace {

// Appends `added` (an entry or a group, with the list's closing brace) to the list in `cell`.
// On a list that reads this is the list with the part added, byte for byte, so the text is not
// taken apart: reading every list into its parts cost an add to every record four times as
// much. Any other text is appended to as it stands, and the cell law judges the result.
AppendedDrop appendToList(std::string_view cell, const std::string& added) {
    AppendedDrop out;
    // An empty cell holds no list yet: it gets one, as "{}" does (else ";{{{..." would stand
    // there).
    const bool none = cell.empty() || cell == "{}";
    out.piece = (none ? "" : ";") + added;
    out.cell = (none ? std::string("{") : std::string(cell.substr(0, cell.size() - 1))) + out.piece;
    return out;
}

// "{[" item "];" min ";" max ";": what an entry starts with.
std::string entryHead(std::string_view item, std::string_view min, std::string_view max) {
    return "{[" + std::string(item) + "];" + std::string(min) + ";" + std::string(max) + ";";
}

} // namespace

AppendedDrop appendDropGroup(std::string_view cell, std::string_view item, std::string_view min,
                             std::string_view max, std::string_view chance) {
    return appendToList(cell,
                        "{{" + entryHead(item, min, max) + "100}};" + std::string(chance) + "}}");
}

AppendedDrop appendDropEntry(std::string_view cell, std::string_view item, std::string_view min,
                             std::string_view max, std::string_view chance) {
    return appendToList(cell, entryHead(item, min, max) + std::string(chance) + "}}");
}

namespace {

// The first line of an add: which list it adds to.
std::string addingLine(const AddDropSettings& s) {
    return (s.spoil ? "Adding spoil item " : "Adding item ") + s.item + "...";
}

} // namespace

TableEdit addDropToRow(const Table& table, size_t row, const AddDropSettings& s, char divider,
                       Log& log) {
    TableEdit edit;
    edit.label = s.spoil ? "Add spoil" : "Add drop";
    edit.writes = CellWrites::WholeCells;
    requireItemName(s.item);
    log.add(addingLine(s));
    const size_t column = addedDropColumn(s);
    if (row == 0 || row >= table.rowCount() || table.colCount() <= column)
        return edit;
    edit.cells.push_back(
        readingCell(table, row, column, [&] { return dropChange(table, row, s, divider, log); }));
    log.add("Item added");
    return edit;
}

TableEdit addDropToDatabase(const Table& table, const AddDropSettings& s, char divider, Log& log,
                            const std::function<int()>& draw, const RowSubset& rows) {
    TableEdit edit;
    edit.label = s.spoil ? "Add spoil" : "Add drop";
    edit.writes = CellWrites::WholeCells;
    requireItemName(s.item);
    log.add(addingLine(s));
    rows.logScope(table, log);
    const size_t column = addedDropColumn(s);
    const std::int64_t minLevel = wholeOrZero(s.minLevel);
    const std::int64_t percent = wholeOrZero(s.percent);
    // The rows' "added" lines wait until every row has succeeded: a run that fails part-way
    // changes nothing and must not claim otherwise.
    VectorLog added;
    for (const size_t r : rows.rowsOf(table)) {
        if (draw() >= percent)
            continue;
        if (table.colCount() <= column)
            continue;
        if (readingCell(table, r, kLevelColumn,
                        [&] { return parseInt(table.cell(r, kLevelColumn)); }) < minLevel)
            continue;
        if (!s.kind.empty() && s.kind != table.cell(r, kTypeColumn))
            continue;
        if (!s.clan.empty() && (table.colCount() <= kClanColumn ||
                                table.cell(r, kClanColumn).find(s.clan) == std::string::npos))
            continue;
        edit.cells.push_back(
            readingCell(table, r, column, [&] { return dropChange(table, r, s, divider, added); }));
    }
    for (const std::string& line : added.lines)
        log.add(line);
    log.add("Items added");
    return edit;
}

std::function<int()> percentDraw(std::uint32_t seed) {
    // std::mt19937's outputs are fixed by the standard, but uniform_int_distribution's mapping
    // is each library's own: libstdc++ and libc++ give other rows for one seed. The mapping is
    // written here: an output below the largest multiple of 100 that fits in 32 bits, taken
    // modulo 100 (unbiased); the few above it are drawn again.
    constexpr std::uint32_t kLimit = 4294967200u; // 100 * 42,949,672
    return [rng = std::mt19937(seed)]() mutable {
        std::uint32_t x = static_cast<std::uint32_t>(rng());
        while (x >= kLimit)
            x = static_cast<std::uint32_t>(rng());
        return static_cast<int>(x % 100);
    };
}

} // namespace aethrian
