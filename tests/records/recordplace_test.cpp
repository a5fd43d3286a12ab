/*
 * Checks that errors raised while converting cell text (in value changes, numeric sorts,
 * drop-number checks and PCH generation) keep their message and carry the cell's place, which
 * cellPlaceLine turns into a row, record name, ID and column line. It also checks that a
 * RecordPlace taken from a row finds that record again after rows move, and that recordNamedIn
 * pulls a name and ID out of the checks' report lines. Each test builds its table from npcs, so
 * rows 1 to 3 are orc, gremlin and bat with IDs 20001 to 20003.
 */
#include "app/errors.h"
#include "app/numbers.h"
#include "checks/pch.h"
#include "editing/cleanup.h"
#include "editing/valuechange.h"
#include "records/table/recordplace.h"
#include "records/table/tablesort.h"

#include <gtest/gtest.h>

#include <functional>

using namespace aethrian;

namespace {

// Three NPCs with a level and a flat drop list; `bad` replaces one cell.
Table npcs(size_t badRow = 0, size_t badColumn = 0, const std::string& bad = "abc") {
    Table t;
    // Twenty-two columns so that column 19, the drop list, exists; column 1 holds the name, 3 the
    // ID and 4 the level.
    t.setColCount(22);
    t.cell(0, 4) = "level";
    t.cell(0, 19) = "additional_make_list";
    // Only the header row is kept, so the three appended records land on rows 1, 2 and 3.
    t.setRowCount(1);
    const char* names[] = {"orc", "gremlin", "bat"};
    for (size_t k = 0; k < 3; ++k) {
        Table::Row row(22);
        row[1] = names[k];
        row[3] = std::to_string(20001 + k);
        row[4] = "10";
        row[19] = "{{[bone];1;2;50}}";
        t.appendRow(row);
    }
    // Row 0 is the header, so the default badRow of 0 leaves every cell as built.
    if (badRow)
        t.cell(badRow, badColumn) = bad;
    return t;
}

// The error `run` ends with: its text and the line naming its cell ("" when it has none).
std::pair<std::string, std::string> failure(const std::function<void()>& run) {
    try {
        run();
    } catch (const OperationError& e) {
        return {e.what(), e.cell ? cellPlaceLine(*e.cell) : ""};
    }
    // A run that throws nothing yields "no error", so the comparison fails with a readable value
    // instead of a missing exception.
    return {"no error", ""};
}

} // namespace

TEST(CellPlace, ConversionErrorsKeepTheirTextAndNameTheCell) {
    // npcs(2, 4) puts "abc" in gremlin's level, the cell every check below expects to be named.
    const Table t = npcs(2, 4);
    ChangeDialog d;
    d.by = "2";
    prepareChange(d, ',');
    EXPECT_EQ(failure([&] {
                  VectorLog log;
                  // The whole column is converted, so the failure must point at row 2 rather than
                  // at the first row it reached.
                  runValueChange(t, d, ChangeScope::wholeColumn(), 4, ',', log);
              }),
              std::make_pair(std::string("'abc' is not a valid floating point value"),
                             std::string("at row 2, record \"gremlin\", ID 20002, column level")));
    // The one-cell change, the sort, the drop-number check, the PCH ID and a list cell.
    EXPECT_EQ(failure([&] {
                  VectorLog log;
                  runValueChange(t, d, ChangeScope::record(2), 4, ',', log);
              }).second,
              "at row 2, record \"gremlin\", ID 20002, column level");
    EXPECT_EQ(failure([&] { sortTable(t, 4, SortRule::Numeric, ','); }).second,
              "at row 2, record \"gremlin\", ID 20002, column level");
    const Table badList = npcs(3, 19, "{{[bone];x;2;50}}");
    EXPECT_EQ(failure([&] {
                  VectorLog log;
                  findDropNumberErrors(badList, ',', log);
              }),
              std::make_pair(std::string("'x' is not a valid floating point value"),
                             std::string("at row 3, record \"bat\", ID 20003, column "
                                         "additional_make_list")));
    EXPECT_EQ(failure([&] {
                  VectorLog log;
                  // Here the bad number is the list's last part, "q", inside column 19 of bat's
                  // row.
                  runValueChange(npcs(3, 19, "{{[bone];1;2;q}}"), d, ChangeScope::wholeColumn(), 19,
                                 ',', log);
              }).second,
              "at row 3, record \"bat\", ID 20003, column additional_make_list");
    // The bad text is in the ID column, so the place line shows the bad ID "2x" itself.
    const Table badId = npcs(1, 3, "2x");
    EXPECT_EQ(failure([&] {
                  std::vector<std::string> lines;
                  VectorLog log;
                  generatePch(badId, PchKind::Npc, lines, log);
              }),
              std::make_pair(std::string("'2x' is not a valid integer value"),
                             std::string("at row 1, record \"orc\", ID 2x, column ID")));
    // The place names the table it belongs to, for the editor to show it.
    try {
        sortTable(t, 4, SortRule::Numeric, ',');
    } catch (const OperationError& e) {
        ASSERT_TRUE(e.cell);
        EXPECT_EQ(e.cell->table, &t);
        EXPECT_EQ(e.cell->column, 4u);
    }
    // An error that is not about a cell carries no place.
    EXPECT_EQ(failure([] { parseFloat("q", ','); }).second, "");
}

TEST(RecordPlace, FoundAgainAfterTheRowsMoved) {
    Table t = npcs();
    const RecordPlace place = recordPlace(t, 2);
    EXPECT_EQ(findRecordRow(t, place), 2u);
    t.swapRows(1, 2);
    // After the swap gremlin sits on row 1 and orc on row 2; the place follows the record, not its
    // row number.
    EXPECT_EQ(findRecordRow(t, place), 1u);
    // Two records of one name: the one the finding named stays chosen while it holds it.
    t.cell(3, 1) = "gremlin";
    t.cell(3, 3) = "20002";
    // With two gremlin rows of ID 20002, the place taken from row 3 picks row 3.
    EXPECT_EQ(findRecordRow(t, recordPlace(t, 3)), 3u);
    t.cell(1, 1) = "renamed";
    t.cell(3, 1) = "renamed";
    // With both gremlins renamed the name no longer matches, and 0 means not found.
    EXPECT_EQ(findRecordRow(t, place), 0u);
    // A place with no name matches on the ID alone: 20001 is orc, now on row 2.
    EXPECT_EQ(findRecordRow(t, RecordPlace{nullptr, 0, "", "20001"}), 2u);
    EXPECT_EQ(findRecordRow(t, RecordPlace{}), 0u);
}

TEST(RecordPlace, NamedInTheChecksLines) {
    struct Case {
        const char* line;
        const char* name;
        const char* id;
    };
    // Each report line with the name and ID it should yield; "" where the line names none, as in
    // an ID-only or name-only line.
    const Case cases[] = {
        {"NPC [karik] (20003) not found.", "karik", "20003"},
        {"NPC [cave_bat] (20005) is unregistered inside NPC_PCH", "cave_bat", "20005"},
        {"ITEM [bone] (1870) not found.", "bone", "1870"},
        {"NPC gremlin (20002) not found.", "gremlin", "20002"},
        {"  item ghost_blade not found", "ghost_blade", ""},
        {"  item bone (ID:1870) is not dropped/spoiled.", "bone", "1870"},
        {"orc (ID:20001) is a duplicate of orc(ID:20009)", "orc", "20001"},
        {"  NPC ID: 20001 wrong values in object bone", "", "20001"},
        {"    info: npc id 20001 have poor drops on item bone", "", "20001"},
        {"ID 20001 is zero, can't be multiplied.", "", "20001"},
        {"Field order differs: row 3 [bat], column 7 has \"x\" where", "bat", ""},
    };
    for (const Case& c : cases) {
        const auto place = recordNamedIn(c.line);
        ASSERT_TRUE(place) << c.line;
        EXPECT_EQ(place->name, c.name) << c.line;
        EXPECT_EQ(place->id, c.id) << c.line;
    }
    // Empty or blank lines name no record.
    EXPECT_FALSE(recordNamedIn(""));
    EXPECT_FALSE(recordNamedIn("   "));
}
