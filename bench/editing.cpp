// Table editing at full size: each operation on a loaded 20,000-record NPC table.
#include "datagen.h"
#include "harness.h"
#include "suites.h"

#include "editing/adddrop.h"
#include "editing/cleanup.h"
#include "editing/findreplace.h"
#include "editing/removedrop.h"
#include "editing/valuechange.h"
#include "records/document/recorddocument.h"
#include "records/document/tableio.h"
#include "records/table/tablesort.h"

#include <functional>

namespace aethrian::bench {

// load is measure's setup step, so each operation runs on a freshly read table and an edit timed
// earlier leaves nothing behind for the next one.
void runEditingSuite(const std::string& dir) {
    const size_t records = 20000;
    const std::string path =
        writeGenerated(dir, "npcdata_edit.txt", generateNpcData(records, 10000, 42));
    Table table;
    const auto load = [&] { table = RecordDocument::read(RecordFormat::Npc, path).table; };
    const auto run = [&](const char* label, const std::function<void()>& op) {
        printRow(label, records, 0, measure(load, op), 0);
    };
    VectorLog log;
    ChangeDialog multiply;
    multiply.by = "2";
    // prepareChange runs once, outside the timings, on the dialog the value-change operations
    // share.
    prepareChange(multiply, ',');
    // The column number selects the kind of cell named in each label: 5, 21 and 19 below.
    run("value change: numeric column x2", [&] {
        applyEdit(table, runValueChange(table, multiply, ChangeScope::wholeColumn(), 5, ',', log));
    });
    run("value change: grouped list x2", [&] {
        applyEdit(table, runValueChange(table, multiply, ChangeScope::wholeColumn(), 21, ',', log));
    });
    run("value change: flat list x2", [&] {
        applyEdit(table, runValueChange(table, multiply, ChangeScope::wholeColumn(), 19, ',', log));
    });
    // adena copies multiply and differs only in adenaOnly.
    ChangeDialog adena = multiply;
    adena.adenaOnly = true;
    run("value change: grouped list adena-only x2", [&] {
        applyEdit(table, runValueChange(table, adena, ChangeScope::wholeColumn(), 21, ',', log));
    });
    AddDropSettings drop;
    drop.item = itemName(1);
    // The last argument is a callback that always returns 0.
    run("add drop to every record",
        [&] { applyEdit(table, addDropToDatabase(table, drop, ',', log, [] { return 0; })); });
    run("remove drop: one item from every list",
        [&] { applyEdit(table, removeDropFromDatabase(table, itemName(1), log)); });
    run("sort by ID",
        [&] { applyEdit(table, sortTable(table, kIdColumn, npcSortRule(kIdColumn), ',')); });
    run("sort by Name",
        [&] { applyEdit(table, sortTable(table, kNameColumn, npcSortRule(kNameColumn), ',')); });
    run("find duplicates", [&] { applyEdit(table, findDuplicates(table, ',', log)); });
    // The result is not applied; only the search is timed.
    run("find drop number errors", [&] { findDropNumberErrors(table, ',', log); });
    // Table::npos as the column stands for every column, as the label says.
    const FindOptions anyCase{"NPC_1", false, false, Table::npos};
    run("replace all: every column, part of a cell",
        [&] { applyEdit(table, planReplaceAll(table, anyCase, "mob_1")); });
    run("find next: no match in the whole table", [&] {
        findNextCell(table, {"no such text", false, false, Table::npos}, {});
    });
    // IDs start at 20000, so the last record's ID is 20000 + 20000 − 1 = 39,999.
    run("go to ID: the last record",
        [&] { findRecordById(table, std::to_string(20000 + records - 1)); });
}

} // namespace aethrian::bench
