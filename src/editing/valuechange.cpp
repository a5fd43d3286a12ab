/*
 * Plans a value change on one table column: the dialog's texts are cleaned and checked, turned
 * into ChangeSettings, and each visited cell is rewritten by its column's class as a number, a
 * flat drop list or a grouped drop list. prepareChange must run before runValueChange, which reads
 * Warp's factor from the by text that prepareChange fills in. Lists are read into entry views and
 * spliced, so untouched bytes stay as they were; a cell that does not read as a list falls back to
 * the text scan. Every rewriter logs what it leaves alone, and the edit holds only cells whose
 * text changed.
 */
#include "editing/valuechange.h"

#include "app/errors.h"
#include "app/numbers.h"
#include "records/table/droplist.h"
#include "records/table/recordplace.h"

#include <vector>

namespace aethrian {

using namespace droptext;

// NPC columns are classed by position alone: 19 is a flat list, 18, 20 and 21 are grouped lists,
// the listed ranges are numbers, and every other position is Ignored.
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
    // Example: in a Skill table column 1 is Ignored and column 2 is Numeric; other non-NPC formats
    // start one past kIdColumn.
    return c >= firstField ? ColumnClass::Numeric : ColumnClass::Ignored;
}

void requireChangedColumn(RecordFormat format, size_t column, const std::string& name) {
    if (columnClass(format, column) == ColumnClass::Ignored)
        throw ExpectedProblem("column " + name + " holds no numbers a change changes");
}

// Order matters: dotRem runs first so the texts parse, then Warp's factor is stored in by, so the
// zero check below covers Warp too.
void prepareChange(ChangeDialog& d, char divider) {
    for (std::string* text : {&d.by, &d.from, &d.to, &d.low, &d.high})
        *text = dotRem(*text, divider);
    if (d.option == ChangeOption::Warp) {
        const long double to = parseFloat(d.to, divider);
        const long double from = parseFloat(d.from, divider);
        // Warp example: from 2 and to 3 give by as 1.5, written with the divider ("1,5" for ',').
        // A zero on either side gives "0", which the check below refuses.
        d.by = to != 0 && from != 0 ? formatGeneral(to / from, 10, divider) : "0";
    }
    if (d.option == ChangeOption::None)
        throw ExpectedProblem("You must choose one option");
    if (d.option == ChangeOption::Multiply || d.option == ChangeOption::Divide ||
        d.option == ChangeOption::Warp) {
        // Add and Subtract accept zero, which leaves values as they are; rewrite's Divide depends
        // on this check having run.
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
    // The smart bounds are printed as their texts, as prepareChange left them.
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
    // Warp arrives as Multiply, which falls to the default branch. A zero under Multiply or Divide
    // is logged and reported false, so list callers keep the cell's own text; Add and Subtract
    // change zero like any other value.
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
    // A smart-skipped cell only has its divider form redone by dotRem and dotAdd. rewrite's result
    // is not needed here, because a kept zero is written back as zero.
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
    // Each pass handles one entry. It copies the text before '[', then the name, the two amounts
    // up to ';', the chance up to '}', and the text from that '}' to the next '{'. rest then
    // starts at that '{'.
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
                // In adena mode only the amounts of an entry named exactly adena change, written
                // as whole numbers; a zero amount keeps its text.
                out += rewrite(v, s, id, log) ? readableNumber(formatWhole(v, s.divider), s.divider)
                                              : std::string(amount);
            } else {
                out += amount;
            }
            out += ';';
        }
        const size_t close = rest.find('}');
        const std::string_view chance = close == npos ? std::string_view() : rest.substr(0, close);
        // With no '}' the chance is empty and at is 0, so the tail and the final cut both start
        // right after the amounts.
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
        // With no further '{' the scan ends, and rest from the '}' on is appended after the loop.
        if (brace == npos) {
            rest.remove_prefix(at);
            break;
        }
        rest.remove_prefix(brace);
    }
    out += rest;
    // dotAdd runs over the whole output, names and copied text included.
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
        // The chunk ends at the first '}' of "}};", and appending "};" restores the mark; rest
        // then starts at the group's chance.
        const std::string_view chunk = rest.substr(0, end + 1);
        out += chunk;
        out += "};";
        rest.remove_prefix(end + 3);
        if (chunk.find("adena") != npos)
            continue; // its group chance passes unchanged with the next chunk
        const size_t close = rest.find('}');
        // The chance is read up to the next '}', which stays in rest for the next chunk to copy.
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
    // Only an empty cell leaves out empty, and it comes back as "{}".
    return out.empty() ? "{}" : out;
}

namespace {

// A list's text with some of its pieces (views into it, in order) given new texts; every byte
// between them is copied as it stands.
class Splice {
  public:
    // Each piece passed to replace must be a view into this text that starts at or after the end
    // of the previous piece, since the offsets are measured from done_.
    explicit Splice(std::string_view text) : text_(text) {
        out_.reserve(text.size() + text.size() / 4);
    }
    void replace(std::string_view piece, std::string_view with) {
        const size_t at = static_cast<size_t>(piece.data() - text_.data());
        out_.append(text_.substr(done_, at - done_));
        out_ += with;
        done_ = at + piece.size();
    }
    // finish moves the built text out, so it is called once, after the last replace.
    std::string finish() {
        out_.append(text_.substr(done_));
        return std::move(out_);
    }

  private:
    std::string_view text_;
    std::string out_;
    size_t done_ = 0;
};

// This is a plain substring test, so any text holding these letters matches, not only an entry
// named adena.
bool mentionsAdena(std::string_view text) {
    return text.find("adena") != npos;
}

// The entries of the list being rewritten, read as views; one list at a time per thread.
std::vector<DropEntryAt>& listEntries() {
    // The vector is reused so its capacity is kept. A rewriter running inside another on the same
    // thread would overwrite the entries the outer one still reads.
    thread_local std::vector<DropEntryAt> entries;
    return entries;
}

} // namespace

std::string rewriteFlatList(std::string_view cell, const ChangeSettings& s, std::string_view id,
                            Log& log) {
    std::vector<DropEntryAt>& entries = listEntries();
    // readDropEntries fills the shared vector with views into cell; when the cell does not read as
    // a list, the scan handles it.
    if (!readDropEntries(cell, entries))
        return scanFlatList(cell, s, id, log);
    // In adena-only mode the amounts of the entries named adena change, otherwise every entry's
    // chance (a grouped list's shares too); group chances only pass through dotAdd.
    Splice out(cell);
    for (const DropEntryAt& at : entries) {
        const DropEntry& e = at.entry;
        if (s.adenaOnly) {
            if (e.name != "adena")
                continue;
            // min is replaced before max, keeping Splice's order. A zero amount fails rewrite and
            // keeps its text.
            for (const std::string_view amount : {e.min, e.max}) {
                long double v = readNumber(amount, s.divider);
                if (rewrite(v, s, id, log))
                    out.replace(amount, readableNumber(formatWhole(v, s.divider), s.divider));
            }
            continue;
        }
        long double v = readNumber(e.chance, s.divider);
        // A smart-skipped chance makes no replace, so its text stays as it was.
        if (outside(s, v))
            log.add("  ID " + std::string(id) + " skipped (SMART: " + std::string(e.name) +
                    " out of range, value is:" + general(v, 10, s.divider) + ").");
        else if (rewrite(v, s, id, log))
            out.replace(e.chance, written(v, 10, s.divider));
    }
    // The whole list goes through dotAdd, its names too, as the saver writes every record line.
    std::string text = out.finish();
    dotAddInPlace(text, s.divider);
    return text;
}

std::string rewriteGroupedList(std::string_view cell, const ChangeSettings& s, std::string_view id,
                               Log& log) {
    if (s.adenaOnly)
        return rewriteFlatList(cell, s, id, log);
    if (cell.empty())
        return "{}";
    std::vector<DropEntryAt>& entries = listEntries();
    if (!readDropEntries(cell, entries))
        return scanGroupedList(cell, s, id, log);
    // Only group chances change (a flat list here has none). A group that mentions adena keeps
    // its chance: the adena amounts are what a change of the adena rate changes. The scan this
    // follows looked for the word from the end of the group before, so a kept group whose chance
    // mentions it keeps the next one's too.
    Splice out(cell);
    bool keptMentioning = false;
    // Each pass takes the run [from, to) of consecutive entries sharing one group number, so to
    // always moves past from.
    for (size_t from = 0, to = 0; from < entries.size(); from = to) {
        const size_t group = entries[from].group;
        for (to = from; to < entries.size() && entries[to].group == group;)
            ++to;
        // The group's entries from its first name to its last chance: the marks between them
        // hold no letters, so the word stands in one of their texts.
        const std::string_view last = entries[to - 1].entry.chance;
        const char* begin = entries[from].entry.name.data();
        const bool adena =
            keptMentioning ||
            mentionsAdena({begin, static_cast<size_t>(last.data() + last.size() - begin)});
        const std::string_view chance = entries[from].groupChance;
        // Example: group 1 mentions adena and its chance text holds the word, so group 2 is kept
        // even without it; group 2's own chance then decides for group 3.
        keptMentioning = adena && mentionsAdena(chance);
        // Entries of group 0 and kept groups are passed over, and their text stays as it is.
        if (group == 0 || adena)
            continue;
        long double v = readNumber(chance, s.divider);
        const bool skipped = outside(s, v);
        if (skipped)
            log.add("  ID " + std::string(id) +
                    " skipped (SMART: out of range, value is:" + general(v, 10, s.divider) + ").");
        else
            rewrite(v, s, id, log);
        // A skipped chance is the cell's own number, written back as it was read.
        out.replace(chance, dotAdd(skipped ? general(v, 15, s.divider) : written(v, 15, s.divider),
                                   s.divider));
    }
    // Unlike rewriteFlatList, the whole text gets no dotAdd; only the rewritten group chances go
    // through it.
    return out.finish();
}

TableEdit runValueChange(const Table& table, const ChangeDialog& d, ChangeScope scope,
                         size_t column, char divider, Log& log, const RowSubset& rows,
                         RecordFormat format) {
    TableEdit edit;
    edit.label = "Change values";
    // A column past the table's width plans nothing and logs nothing.
    if (column >= table.colCount())
        return edit;
    // Row 0 holds the column headers, so its cell names the column in the log.
    log.add(changeHeaderLine(d, scope, table.cell(0, column)));
    if (!scope.row)
        rows.logScope(table, log);
    ChangeSettings s;
    // Warp runs as Multiply, because prepareChange already stored to / from in by.
    s.option = d.option == ChangeOption::Warp ? ChangeOption::Multiply : d.option;
    s.factor = parseFloat(d.by, divider);
    s.smart = d.smart;
    s.low = parseFloat(d.low, divider);
    s.high = parseFloat(d.high, divider);
    s.adenaOnly = d.adenaOnly;
    s.divider = divider;
    const ColumnClass cls = columnClass(format, column);
    // An Ignored column still leaves the header line in the log, but plans no cells.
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
        // Only cells whose text differs are planned, each with its old and new text.
        if (now != old)
            edit.cells.push_back({r, column, old, std::move(now)});
    }
    return edit;
}

} // namespace aethrian
