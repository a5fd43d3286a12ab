#include "editing/dropshares.h"

#include "app/errors.h"
#include "app/finding.h"
#include "app/numbers.h"
#include "records/table/recordplace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace aethrian {

namespace {

// Shares are compared in ten-thousandths of a percent (the files write at most four decimals), so
// 58.8121 + 41.1879 is exactly 100 and no rounding of a binary sum reports it.
constexpr long double kUnits = 10000;
constexpr std::int64_t kHundred = 100 * 10000;

// A share in ten-thousandths, or nullopt when it does not read.
std::optional<std::int64_t> shareUnits(std::string_view chance, char divider) {
    const std::optional<long double> v = tryReadNumber(chance, divider);
    if (!v || !std::isfinite(*v) ||
        std::fabs(*v) > 1e8L) // past that no draw is meant, and the sums below stay in 64 bits
        return std::nullopt;
    return std::llround(*v * kUnits);
}

// The shares of a group in ten-thousandths, or nullopt when one does not read.
std::optional<std::vector<std::int64_t>> sharesOf(const DropGroup& group, char divider) {
    std::vector<std::int64_t> out;
    for (const DropItem& e : group.entries) {
        const std::optional<std::int64_t> units = shareUnits(e.chance, divider);
        if (!units)
            return std::nullopt;
        out.push_back(*units);
    }
    return out;
}

// The same for entries [from, to) of a list read as views, all of one group, into `out`; false
// when one does not read.
bool sharesOf(const std::vector<DropEntryAt>& entries, size_t from, size_t to, char divider,
              std::vector<std::int64_t>& out) {
    out.clear();
    for (size_t i = from; i < to; ++i) {
        const std::optional<std::int64_t> units = shareUnits(entries[i].entry.chance, divider);
        if (!units)
            return false;
        out.push_back(*units);
    }
    return true;
}

std::int64_t sum(const std::vector<std::int64_t>& v) {
    std::int64_t s = 0;
    for (std::int64_t x : v)
        s += x;
    return s;
}

// Ten-thousandths written as the files write numbers: "." and no trailing zeros.
std::string unitsText(std::int64_t units) {
    const bool negative = units < 0;
    const std::uint64_t u =
        negative ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    std::string text = std::to_string(u / 10000);
    std::string frac = std::to_string(u % 10000);
    frac.insert(0, 4 - frac.size(), '0');
    while (!frac.empty() && frac.back() == '0')
        frac.pop_back();
    if (!frac.empty())
        text += "." + frac;
    return negative ? "-" + text : text;
}

// Visits every group over 100 of the rows given: row, list, the list's parts, group index, shares;
// then `done` with the row, the list and its parts (as the visits left them) once per list that
// had such a group. The lists are read as views first, and into parts only where a group is
// over: most are not.
template <class Visit, class Done>
void overfullGroups(const Table& npc, const std::vector<size_t>& rows, char divider, Visit&& visit,
                    Done&& done) {
    std::vector<DropEntryAt> entries;
    std::vector<std::int64_t> shares;
    for (size_t r : rows)
        for (const DropListColumn& list : dropListColumns()) {
            if (!list.grouped || list.column >= npc.colCount())
                continue;
            const std::string& cell = npc.cell(r, list.column);
            if (!readDropEntries(cell, entries))
                continue;
            std::optional<DropList> parts;
            for (size_t from = 0, to = 0; from < entries.size(); from = to) {
                const size_t group = entries[from].group;
                for (to = from + 1; to < entries.size() && entries[to].group == group; ++to) {
                }
                // A flat list standing in a grouped column has no groups to weigh.
                if (group == 0 || !sharesOf(entries, from, to, divider, shares) ||
                    sum(shares) <= kHundred)
                    continue;
                if (!parts)
                    parts = readDropList(cell, true);
                visit(r, list, *parts, group - 1, shares);
            }
            if (parts)
                done(r, list, *parts);
        }
}

std::vector<size_t> allRows(const Table& npc) {
    std::vector<size_t> rows;
    for (size_t r = 1; r < npc.rowCount(); ++r)
        rows.push_back(r);
    return rows;
}

} // namespace

void checkDropGroupShares(const Table& npc, char divider, Log& log) {
    log.add("Searching drop groups whose shares sum over 100...");
    overfullGroups(
        npc, allRows(npc), divider,
        [&](size_t r, const DropListColumn& list, const DropList&, size_t g,
            const std::vector<std::int64_t>& shares) {
            Finding f;
            f.at = r;
            const std::string& id = npc.cell(r, kIdColumn);
            const std::string key = npc.cell(0, list.column).empty() ? std::to_string(list.column)
                                                                     : npc.cell(0, list.column);
            f.values = {id, key, std::to_string(g + 1), unitsText(sum(shares))};
            f.message = "  NPC ID: " + id + " " + key + " group " + f.values[2] +
                        ": its shares sum to " + f.values[3] +
                        " (over 100; correct-drops scales them to 100)";
            log.found(f);
        },
        [](size_t, const DropListColumn&, const DropList&) {});
    log.add("done.");
}

TableEdit correctDropShares(const Table& npc, char divider, Log& log, const RowSubset& rows) {
    TableEdit edit;
    edit.label = "Correct list drops";
    // A cell may hold several groups to correct: the visits scale its parts in place and its new
    // text is built once, after its last group (holding every changed list in parts cost more
    // memory than the file).
    overfullGroups(
        npc, rows.rowsOf(npc), divider,
        [&](size_t r, const DropListColumn& list, DropList& parts, size_t g,
            const std::vector<std::int64_t>& shares) {
            DropGroup& group = parts.groups[g];
            const std::int64_t total = sum(shares);
            std::vector<std::int64_t> scaled;
            size_t largest = 0;
            for (size_t i = 0; i < shares.size(); ++i) {
                // Rounded half away from zero; a share is at most 10^12 units, so times
                // 10^6 fits.
                const std::int64_t num = shares[i] * kHundred;
                scaled.push_back((2 * num + (num >= 0 ? total : -total)) / (2 * total));
                if (shares[i] > shares[largest])
                    largest = i;
            }
            scaled[largest] += kHundred - sum(scaled);
            std::string was, now;
            for (size_t i = 0; i < scaled.size(); ++i) {
                was += (i ? ";" : "") + group.entries[i].chance;
                group.entries[i].chance = unitsText(scaled[i]);
                now += (i ? ";" : "") + group.entries[i].chance;
            }
            Finding f;
            f.at = r;
            f.severity = Severity::Info;
            const std::string& id = npc.cell(r, kIdColumn);
            f.values = {id, npc.cell(0, list.column), std::to_string(g + 1), was, now};
            f.message = "  NPC ID: " + id + " " + f.values[1] + " group " + f.values[2] +
                        ": shares " + was + " became " + now;
            log.found(f);
        },
        [&](size_t r, const DropListColumn& list, const DropList& parts) {
            std::string text = dropListText(parts);
            const std::string& was = npc.cell(r, list.column);
            if (text != was)
                edit.cells.push_back({r, list.column, was, std::move(text)});
        });
    return edit;
}

TableEdit setDropEntries(const Table& npc, const DropEntryChange& change, Log& log,
                         const RowSubset& rows) {
    TableEdit edit;
    edit.label = "Set drop";
    edit.writes = CellWrites::WholeCells;
    size_t entries = 0;
    for (size_t r : rows.rowsOf(npc))
        for (const DropListColumn& list : dropListColumns()) {
            if (list.column >= npc.colCount())
                continue;
            const std::string& cell = npc.cell(r, list.column);
            if (cell.find(change.item) == std::string::npos)
                continue; // no mention: nothing to read
            std::optional<DropList> parts = readingCell(npc, r, list.column, [&] {
                auto read = readDropList(cell, list.grouped);
                if (!read)
                    throw OperationError("The drop list does not read as a drop list: " + cell);
                return read;
            });
            size_t here = 0;
            const auto set = [&](DropItem& e) {
                if (e.item != change.item)
                    return;
                if (change.min)
                    e.min = *change.min;
                if (change.max)
                    e.max = *change.max;
                if (change.chance)
                    e.chance = *change.chance;
                ++here;
            };
            if (change.group == 0)
                for (DropItem& e : parts->entries)
                    set(e);
            for (size_t g = 0; g < parts->groups.size(); ++g)
                if (change.group == 0 || change.group == g + 1)
                    for (DropItem& e : parts->groups[g].entries)
                        set(e);
            entries += here;
            std::string text = dropListText(*parts);
            if (text != cell)
                edit.cells.push_back({r, list.column, cell, std::move(text)});
        }
    log.add("Set drop " + change.item + ": " + std::to_string(entries) + " entries in " +
            std::to_string(edit.cells.size()) + " lists changed");
    return edit;
}

std::optional<ShareSum> dropGroupShareSum(const DropGroup& group, char divider) {
    const auto shares = sharesOf(group, divider);
    if (!shares)
        return std::nullopt;
    return ShareSum{unitsText(sum(*shares)), sum(*shares) > kHundred};
}

TableEdit setDropValue(const Table& npc, size_t row, const DropPlace& place, DropField field,
                       const std::string& text) {
    const auto at = std::find_if(dropListColumns().begin(), dropListColumns().end(),
                                 [&](const DropListColumn& c) { return c.column == place.column; });
    if (at == dropListColumns().end() || row == 0 || row >= npc.rowCount() ||
        place.column >= npc.colCount())
        throw ExpectedProblem("Not a drop list of an NPC");
    const std::string& cell = npc.cell(row, place.column);
    std::optional<DropList> list = readDropList(cell, at->grouped);
    if (!list)
        throw ExpectedProblem("The drop list does not read as a drop list: " + cell);
    std::vector<DropItem>* entries = &list->entries;
    DropGroup* group = nullptr;
    // The list's own shape, as the panel shows it: a flat list may stand in a grouped column.
    if (list->grouped) {
        if (place.group == 0 || place.group > list->groups.size())
            throw ExpectedProblem("The list has no such group");
        group = &list->groups[place.group - 1];
        entries = &group->entries;
    }
    std::string* value = nullptr;
    if (field == DropField::GroupChance) {
        if (!group)
            throw ExpectedProblem("A flat list has no groups");
        value = &group->chance;
    } else {
        if (place.entry == 0 || place.entry > entries->size())
            throw ExpectedProblem("The list has no such entry");
        DropItem& e = (*entries)[place.entry - 1];
        value = field == DropField::Item  ? &e.item
                : field == DropField::Min ? &e.min
                : field == DropField::Max ? &e.max
                                          : &e.chance;
    }
    *value = text;
    std::string after = dropListText(*list);
    // Read back, the list must be the one meant: a text that splits an entry or a group, or ends
    // a name early, would make another list than the one the user edited.
    if (readDropList(after, at->grouped) != list)
        throw ExpectedProblem("\"" + text + "\" would break the drop list");
    TableEdit edit;
    edit.label = "Edit drop";
    edit.writes = CellWrites::WholeCells;
    if (after != cell)
        edit.cells.push_back({row, place.column, cell, std::move(after)});
    return edit;
}

} // namespace aethrian
