#include "editing/cleanup.h"

#include "app/errors.h"
#include "app/numbers.h"
#include "records/table/droplist.h"
#include "records/table/npccolumns.h"
#include "records/table/recordplace.h"
#include "records/table/tablesort.h"

namespace aethrian {

namespace {

// A pair of rows that share `about` ("name=..." or "id=..."), named in the order the sort
// leaves them: values are the first's name and ID, then the second's.
Finding duplicateFinding(size_t row, std::vector<std::string> values, std::string about) {
    Finding f;
    f.at = row;
    f.message = values[0] + " (ID:" + values[1] + ") is a duplicate of " + values[2] +
                "(ID:" + values[3] + ")";
    f.values = std::move(values);
    f.about = std::move(about);
    return f;
}

// A drop entry of the NPC `id`: a wrong amount is never meant, a poor chance may be.
Finding dropNumberFinding(size_t row, const std::string& id, std::string_view item, bool poor) {
    Finding f;
    f.at = row;
    f.values = {id, std::string(item)};
    f.severity = poor ? Severity::Warning : Severity::Error;
    f.message = poor ? "    info: npc id " + id + " have poor drops on item " + f.values[1]
                     : "  NPC ID: " + id + " wrong values in object " + f.values[1];
    return f;
}

} // namespace

TableEdit findDuplicates(const Table& table, char divider, Log& log) {
    int count = 0;
    // The two sorts are planned as row orders: the ID sort starts from the name order, as it
    // would on a table already sorted by name, so equal IDs end where the two sorts put them.
    const std::vector<size_t> byName =
        sortOrder(table, kNameColumn, SortRule::TextNoCase, divider, false);
    const auto name = [&](size_t row) -> const std::string& {
        return table.cell(row + 1, kNameColumn);
    };
    // A line names the pair in the order the sort leaves it, which follows the file's order; what
    // the pair shares is the same in any order, so it tells the finding apart (a group of three
    // gives two equal ones).
    for (size_t i = 0; i + 1 < byName.size(); ++i)
        if (name(byName[i]) == name(byName[i + 1])) {
            log.found(
                duplicateFinding(byName[i] + 1,
                                 {name(byName[i]), table.cell(byName[i] + 1, kIdColumn),
                                  name(byName[i + 1]), table.cell(byName[i + 1] + 1, kIdColumn)},
                                 "name=" + name(byName[i])));
            ++count;
        }
    const std::vector<size_t> byId =
        sortOrder(table, kIdColumn, SortRule::Numeric, divider, true, byName);
    // The ID texts after the sort's dotRem / dotAdd round trip, which the lines show.
    std::vector<std::string> ids(byId.size());
    for (size_t r = 0; r < ids.size(); ++r)
        ids[r] = dotAdd(dotRem(table.cell(r + 1, kIdColumn), divider), divider);
    for (size_t i = 0; i + 1 < byId.size(); ++i)
        if (ids[byId[i]] == ids[byId[i + 1]]) {
            log.found(duplicateFinding(
                byId[i] + 1, {name(byId[i]), ids[byId[i]], name(byId[i + 1]), ids[byId[i + 1]]},
                "id=" + ids[byId[i]]));
            ++count;
        }
    log.add("Found " + std::to_string(count) + " duplicates");
    TableEdit edit;
    edit.label = "Find duplicates";
    for (size_t i = 0; i < byId.size(); ++i)
        if (ids[byId[i]] != table.cell(byId[i] + 1, kIdColumn))
            edit.cells.push_back(
                {i + 1, kIdColumn, table.cell(byId[i] + 1, kIdColumn), ids[byId[i]]});
    for (size_t i = 0; i < byId.size(); ++i)
        if (byId[i] != i) {
            edit.order = byId;
            break;
        }
    return edit;
}

void findDropNumberErrors(const Table& table, char divider, Log& log) {
    log.add("Searching wrong drops numbers...");
    for (size_t r = 1; r < table.rowCount(); ++r) {
        const std::string& id = table.cell(r, kIdColumn);
        for (size_t col : {kFlatDropColumn, kGroupedDropColumn}) {
            if (col >= table.colCount())
                continue;
            readingCell(table, r, col, [&] {
                for (const DropEntry& e : scanDropEntries(table.cell(r, col))) {
                    if (readNumber(e.min, divider) < 1 || readNumber(e.max, divider) < 1)
                        log.found(dropNumberFinding(r, id, e.name, false));
                    if (readNumber(e.chance, divider) < 0.1L)
                        log.found(dropNumberFinding(r, id, e.name, true));
                }
            });
        }
    }
    log.add("done.");
}

TableEdit roundColumn(const Table& table, size_t column, char divider, Log& log,
                      const RowSubset& rows) {
    return planRoundColumn(table, column, divider, log, rows).edit;
}

RoundPlan planRoundColumn(const Table& table, size_t column, char divider, Log& log,
                          const RowSubset& rows) {
    RoundPlan plan;
    TableEdit& edit = plan.edit;
    edit.label = "Round column";
    log.add("Rounding to INTEGER...");
    rows.logScope(table, log);
    if (column < table.colCount()) {
        for (const size_t r : rows.rowsOf(table)) {
            const std::string& old = table.cell(r, column);
            const auto v = tryParseFloat(dotRem(old, divider), divider);
            if (!v) {
                log.add("Error occured on id:" + old);
                edit.cells.clear(); // nothing is changed rather than half a column
                plan.failedRow = r;
                break;
            }
            std::string now = dotAdd(
                readingCell(table, r, column,
                            [&] { return readableNumber(formatWhole(*v, divider), divider); }),
                divider);
            if (now != old)
                edit.cells.push_back({r, column, old, std::move(now)});
        }
    }
    log.add("DONE");
    return plan;
}

TableEdit fillColumn(const Table& table, size_t column, const std::string& text) {
    VectorLog unused; // over every record, Fill logs nothing
    return fillColumn(table, column, text, {}, unused);
}

TableEdit fillColumn(const Table& table, size_t column, const std::string& text,
                     const RowSubset& rows, Log& log) {
    TableEdit edit;
    edit.label = "Fill with";
    edit.writes = CellWrites::WholeCells;
    requireFitsInCell(text);
    rows.logScope(table, log);
    if (column < table.colCount())
        for (const size_t r : rows.rowsOf(table))
            if (table.cell(r, column) != text)
                edit.cells.push_back({r, column, table.cell(r, column), text});
    return edit;
}

} // namespace aethrian
