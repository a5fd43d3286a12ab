#include "editing/valuechange.h"

#include "app/errors.h"
#include "app/numbers.h"
#include "records/table/droplist.h"
#include "records/table/recordplace.h"

namespace aethrian {

using namespace droptext;

ColumnClass columnClass(size_t c) {
    if (c == 19)
        return ColumnClass::FlatList;
    if (c == 18 || c == 20 || c == 21)
        return ColumnClass::GroupedList;
    const bool numeric = (c >= 4 && c <= 9) || (c >= 12 && c <= 14) || c == 17 || c == 26 ||
                         c == 27 || (c >= 29 && c <= 39) || c == 48 || (c >= 50 && c <= 62) ||
                         c == 64 || c == 69 || c == 79 || c == 80;
    return numeric ? ColumnClass::Numeric : ColumnClass::Ignored;
}

ColumnClass columnClass(RecordFormat format, size_t c) {
    if (format == RecordFormat::Npc)
        return columnClass(c);
    // A skill row's fields start right after its Name; item records carry Type and ID first.
    const size_t firstField = format == RecordFormat::Skill ? 2 : kIdColumn + 1;
    return c >= firstField ? ColumnClass::Numeric : ColumnClass::Ignored;
}

void requireChangedColumn(RecordFormat format, size_t column, const std::string& name) {
    if (columnClass(format, column) == ColumnClass::Ignored)
        throw ExpectedProblem("column " + name + " holds no numbers a change changes");
}

void prepareChange(ChangeDialog& d, char divider) {
    for (std::string* text : {&d.by, &d.from, &d.to, &d.low, &d.high})
        *text = dotRem(*text, divider);
    if (d.option == ChangeOption::Warp) {
        const long double to = parseFloat(d.to, divider);
        const long double from = parseFloat(d.from, divider);
        d.by = to != 0 && from != 0 ? formatGeneral(to / from, 10, divider) : "0";
    }
    if (d.option == ChangeOption::None)
        throw ExpectedProblem("You must choose one option");
    if (d.option == ChangeOption::Multiply || d.option == ChangeOption::Divide ||
        d.option == ChangeOption::Warp) {
        if (parseFloat(d.by, divider) == 0)
            throw ExpectedProblem("I can't multiply or divide by zero!");
    }
}

std::string changeHeaderLine(const ChangeDialog& d, ChangeScope scope, const std::string& header) {
    std::string line = scope.row
                           ? "NPC ID " + std::to_string(*scope.row) + " :: Column " + header + " ::"
                           : "Column " + header + " ::";
    switch (d.option) {
    case ChangeOption::Add:
        line += " ADDITION by " + d.by;
        break;
    case ChangeOption::Subtract:
        line += " SUBTRACTION by " + d.by;
        break;
    case ChangeOption::Multiply:
        line += " MULTIPLY by " + d.by;
        break;
    case ChangeOption::Divide:
        line += " DIVISION by " + d.by;
        break;
    case ChangeOption::Warp:
        line += " WARP from " + d.from + " to " + d.to;
        break;
    case ChangeOption::None:
        break;
    }
    if (d.smart)
        line += " [SMART ENABLED: " + d.low + " < X > " + d.high + "]";
    if (d.adenaOnly)
        line += " [ADENA MODE ON]";
    return line;
}

namespace {

bool outside(const ChangeSettings& s, long double v) {
    return s.smart && (v < s.low || v > s.high);
}

std::string general(long double v, int digits, char divider) {
    return formatGeneral(v, digits, divider);
}

// A result going into the cell: refused past what the files' readers hold.
std::string written(long double v, int digits, char divider) {
    return readableNumber(formatGeneral(v, digits, divider), divider);
}

// Algorithm of one number; false when the zero rule keeps it.
bool rewrite(long double& v, const ChangeSettings& s, std::string_view id, Log& log) {
    switch (s.option) {
    case ChangeOption::Add:
        v += s.factor;
        return true;
    case ChangeOption::Subtract:
        v -= s.factor;
        return true;
    case ChangeOption::Divide:
        if (v == 0) {
            log.add("ID " + std::string(id) + " is zero, can't be divided.");
            return false;
        }
        v /= s.factor;
        return true;
    default:
        if (v == 0) {
            log.add("ID " + std::string(id) + " is zero, can't be multiplied.");
            return false;
        }
        v *= s.factor;
        return true;
    }
}

} // namespace

std::string rewriteNumeric(std::string_view cell, const ChangeSettings& s, std::string_view id,
                           Log& log) {
    long double v = readNumber(cell, s.divider);
    if (outside(s, v)) {
        log.add("  ID " + std::string(id) +
                " skipped (SMART: value is:" + general(v, 10, s.divider) + ").");
        return dotAdd(dotRem(cell, s.divider), s.divider);
    }
    rewrite(v, s, id, log);
    return dotAdd(written(v, 10, s.divider), s.divider);
}

std::string scanFlatList(std::string_view cell, const ChangeSettings& s, std::string_view id,
                         Log& log) {
    std::string out;
    out.reserve(cell.size() + cell.size() / 4);
    std::string_view rest = cell;
    while (rest.find('[') != npos) {
        out += rest.substr(0, rest.find('['));
        const std::string_view name = takeName(rest);
        out += "[";
        out += name;
        out += "];";
        for (int k = 0; k < 2; ++k) { // min, then max
            const std::string_view amount = upTo(rest, ';');
            cutAfter(rest, ';');
            if (s.adenaOnly && name == "adena") {
                long double v = readNumber(amount, s.divider);
                out += rewrite(v, s, id, log) ? readableNumber(formatWhole(v, s.divider), s.divider)
                                              : std::string(amount);
            } else {
                out += amount;
            }
            out += ';';
        }
        const size_t close = rest.find('}');
        const std::string_view chance = close == npos ? std::string_view() : rest.substr(0, close);
        const size_t at = close == npos ? 0 : close;
        const size_t brace = rest.find('{');
        std::string_view tail;
        if (brace != npos) {
            if (brace > at)
                tail = rest.substr(at, brace - at);
        }
        if (s.adenaOnly) {
            out += chance;
        } else {
            long double v = readNumber(chance, s.divider);
            if (outside(s, v)) {
                log.add("  ID " + std::string(id) + " skipped (SMART: " + std::string(name) +
                        " out of range, value is:" + general(v, 10, s.divider) + ").");
                out += chance;
            } else {
                out += rewrite(v, s, id, log) ? written(v, 10, s.divider) : std::string(chance);
            }
        }
        out += tail;
        if (brace == npos) {
            rest.remove_prefix(at);
            break;
        }
        rest.remove_prefix(brace);
    }
    out += rest;
    dotAddInPlace(out, s.divider);
    return out;
}

std::string scanGroupedList(std::string_view cell, const ChangeSettings& s, std::string_view id,
                            Log& log) {
    if (s.adenaOnly)
        return scanFlatList(cell, s, id, log);
    std::string out;
    std::string_view rest = cell;
    for (size_t end = rest.find("}};"); end != npos; end = rest.find("}};")) {
        const std::string_view chunk = rest.substr(0, end + 1);
        out += chunk;
        out += "};";
        rest.remove_prefix(end + 3);
        if (chunk.find("adena") != npos)
            continue; // its group chance passes unchanged with the next chunk
        const size_t close = rest.find('}');
        long double v =
            readNumber(close == npos ? std::string_view() : rest.substr(0, close), s.divider);
        const bool skipped = outside(s, v);
        if (skipped)
            log.add("  ID " + std::string(id) +
                    " skipped (SMART: out of range, value is:" + general(v, 10, s.divider) + ").");
        else
            rewrite(v, s, id, log);
        // A skipped chance is the cell's own number, written back as it was read.
        out += dotAdd(skipped ? general(v, 15, s.divider) : written(v, 15, s.divider), s.divider);
        if (close != npos)
            rest.remove_prefix(close);
    }
    out += rest;
    return out.empty() ? "{}" : out;
}

namespace {

// What the flat-list rewrite does to one entry: in adena-only mode the amounts of an entry named
// adena, otherwise its chance (within the SMART range). Then every text of the entry goes
// through dotAdd, its name too, as the scan passes the whole list and the saver every record
// line.
void rewriteEntry(DropItem& e, const ChangeSettings& s, std::string_view id, Log& log) {
    if (s.adenaOnly) {
        if (e.item == "adena")
            for (std::string* amount : {&e.min, &e.max}) {
                long double v = readNumber(*amount, s.divider);
                if (rewrite(v, s, id, log))
                    *amount = readableNumber(formatWhole(v, s.divider), s.divider);
            }
    } else {
        long double v = readNumber(e.chance, s.divider);
        if (outside(s, v))
            log.add("  ID " + std::string(id) + " skipped (SMART: " + e.item +
                    " out of range, value is:" + general(v, 10, s.divider) + ").");
        else if (rewrite(v, s, id, log))
            e.chance = written(v, 10, s.divider);
    }
    for (std::string* text : {&e.item, &e.min, &e.max, &e.chance})
        dotAddInPlace(*text, s.divider);
}

bool mentionsAdena(std::string_view text) {
    return text.find("adena") != npos;
}

} // namespace

std::string rewriteFlatList(std::string_view cell, const ChangeSettings& s, std::string_view id,
                            Log& log) {
    std::optional<DropList> list = readDropList(cell, false);
    if (!list)
        return scanFlatList(cell, s, id, log);
    // A grouped list here (or in adena-only mode) has its entries rewritten; its group chances
    // only pass through dotAdd.
    for (DropItem& e : list->entries)
        rewriteEntry(e, s, id, log);
    for (DropGroup& g : list->groups) {
        for (DropItem& e : g.entries)
            rewriteEntry(e, s, id, log);
        dotAddInPlace(g.chance, s.divider);
    }
    return dropListText(*list);
}

std::string rewriteGroupedList(std::string_view cell, const ChangeSettings& s, std::string_view id,
                               Log& log) {
    if (s.adenaOnly)
        return rewriteFlatList(cell, s, id, log);
    if (cell.empty())
        return "{}";
    std::optional<DropList> list = readDropList(cell, true);
    if (!list)
        return scanGroupedList(cell, s, id, log);
    // A group that mentions adena keeps its chance: the adena amounts are what a change of the
    // adena rate changes. The scan this follows looked for the word in the text from the end of
    // the group before, so a kept group's chance that mentions it keeps the next one's too.
    bool keptMentioning = false;
    for (DropGroup& g : list->groups) {
        bool adena = keptMentioning;
        for (const DropItem& e : g.entries)
            for (const std::string* text : {&e.item, &e.min, &e.max, &e.chance})
                adena = adena || mentionsAdena(*text);
        keptMentioning = adena && mentionsAdena(g.chance);
        if (adena)
            continue;
        long double v = readNumber(g.chance, s.divider);
        const bool skipped = outside(s, v);
        if (skipped)
            log.add("  ID " + std::string(id) +
                    " skipped (SMART: out of range, value is:" + general(v, 10, s.divider) + ").");
        else
            rewrite(v, s, id, log);
        // A skipped chance is the cell's own number, written back as it was read.
        g.chance =
            dotAdd(skipped ? general(v, 15, s.divider) : written(v, 15, s.divider), s.divider);
    }
    return dropListText(*list);
}

TableEdit runValueChange(const Table& table, const ChangeDialog& d, ChangeScope scope,
                         size_t column, char divider, Log& log, const RowSubset& rows,
                         RecordFormat format) {
    TableEdit edit;
    edit.label = "Change values";
    if (column >= table.colCount())
        return edit;
    log.add(changeHeaderLine(d, scope, table.cell(0, column)));
    if (!scope.row)
        rows.logScope(table, log);
    ChangeSettings s;
    s.option = d.option == ChangeOption::Warp ? ChangeOption::Multiply : d.option;
    s.factor = parseFloat(d.by, divider);
    s.smart = d.smart;
    s.low = parseFloat(d.low, divider);
    s.high = parseFloat(d.high, divider);
    s.adenaOnly = d.adenaOnly;
    s.divider = divider;
    const ColumnClass cls = columnClass(format, column);
    if (cls == ColumnClass::Ignored)
        return edit;
    std::vector<size_t> visited;
    if (!scope.row)
        visited = rows.rowsOf(table);
    else if (*scope.row < table.rowCount())
        visited.push_back(*scope.row);
    for (const size_t r : visited) {
        const std::string& old = table.cell(r, column);
        const std::string_view id = table.cell(r, kIdColumn);
        std::string now = readingCell(table, r, column, [&] {
            return cls == ColumnClass::Numeric    ? rewriteNumeric(old, s, id, log)
                   : cls == ColumnClass::FlatList ? rewriteFlatList(old, s, id, log)
                                                  : rewriteGroupedList(old, s, id, log);
        });
        if (now != old)
            edit.cells.push_back({r, column, old, std::move(now)});
    }
    return edit;
}

} // namespace aethrian
