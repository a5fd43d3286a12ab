#include "app/errors.h"
#include "editing/dropshares.h"
#include "records/document/celllaw.h"

#include <gtest/gtest.h>

using namespace aethrian;

namespace {

Table oneNpc(const std::string& list21, const std::string& list18 = "{}") {
    std::vector<std::string> header(23, "k");
    header[0] = " ";
    header[18] = "additional_make_list";
    header[21] = "additional_make_multi_list";
    Table::Row row(23, "0");
    row[kNameColumn] = "orc";
    row[kIdColumn] = "7";
    row[18] = list18;
    row[19] = "{{[spoil];1;1;300}}"; // a flat list has no shares: never judged
    row[21] = list21;
    Table table;
    table.adoptRows({header, row}, 23);
    return table;
}

struct Case {
    const char* list;
    const char* corrected; // "" when the check finds nothing and nothing changes
    const char* sum;
};

} // namespace

// A group over 100 is found with its sum and scaled to exactly 100, four decimals at most, the
// rounding rest on its largest share; every other byte of the list stays as written.
TEST(DropGroupShares, OverfullGroupsAreFoundAndScaledToExactlyAHundred) {
    const Case cases[] = {
        {"{{{{[a];1;1;70};{[b];1;1;50}};10}}", "{{{{[a];1;1;58.3333};{[b];1;1;41.6667}};10}}",
         "120"},
        {"{{{{[a];1;1;60};{[b];1;1;60}};10}}", "{{{{[a];1;1;50};{[b];1;1;50}};10}}", "120"},
        // thirds: 33.3333 three times is 99.9999, the rest goes to the first largest
        {"{{{{[a];1;1;50};{[b];1;1;50};{[c];1;1;50}};1,5}}",
         "{{{{[a];1;1;33.3334};{[b];1;1;33.3333};{[c];1;1;33.3333}};1,5}}", "150"},
        {"{{{{[a];1;1;40};{[b];1;1;40}};5}}", "", ""},           // 80: allowed, untouched
        {"{{{{[a];1;1;58.8121};{[b];1;1;41.1879}};5}}", "", ""}, // exactly 100
        {"{{{{[a];1;1;58,8121};{[b];1;1;41,1880}};5}}",          // 100.0001 in commas
         "{{{{[a];1;1;58.812};{[b];1;1;41.188}};5}}", "100.0001"},
        {"{{{{[a];1;1;x};{[b];1;1;140}};5}}", "", ""}, // a share that does not read: not judged
        {"{{{{[a];1;1;100}};70};{{{[b];1;1;70};{[c];1;1;70}};10};{{{[d];1;1;101}};2}}",
         "{{{{[a];1;1;100}};70};{{{[b];1;1;50};{[c];1;1;50}};10};{{{[d];1;1;100}};2}}", "140"},
        {"{{{{[a];1;1;70}};10}", "", ""}, // off the syntax: left as it is
    };
    for (const Case& c : cases) {
        const Table table = oneNpc(c.list);
        VectorLog found;
        checkDropGroupShares(table, ',', found);
        VectorLog changes;
        const TableEdit edit = correctDropShares(table, ',', changes);
        if (*c.corrected == 0) {
            EXPECT_EQ(found.lines.size(), 2u) << c.list; // the start and end lines only
            EXPECT_TRUE(edit.empty()) << c.list;
            continue;
        }
        ASSERT_EQ(edit.cells.size(), 1u) << c.list;
        EXPECT_EQ(edit.cells[0].after, c.corrected);
        EXPECT_EQ(edit.cells[0].row, 1u);
        EXPECT_EQ(edit.cells[0].col, 21u);
        ASSERT_GE(found.lines.size(), 3u) << c.list;
        EXPECT_NE(found.lines[1].find("its shares sum to " + std::string(c.sum)), std::string::npos)
            << found.lines[1];
        // Corrected once, a list has nothing left to correct.
        Table after = table;
        after.setCell(1, 21, edit.cells[0].after);
        EXPECT_TRUE(correctDropShares(after, ',', changes).empty()) << c.list;
    }
    // Every grouped list is read; a cell with two groups to correct is one change.
    const Table two = oneNpc("{{{{[a];1;1;70};{[b];1;1;70}};10}}", "{{{{[c];1;1;200}};1}}");
    VectorLog log;
    const TableEdit edit = correctDropShares(two, '.', log);
    ASSERT_EQ(edit.cells.size(), 2u);
    EXPECT_EQ(edit.cells[0].col, 18u);
    EXPECT_EQ(edit.cells[0].after, "{{{{[c];1;1;100}};1}}");
    EXPECT_EQ(log.lines[0], "  NPC ID: 7 additional_make_list group 1: shares 200 became 100");
}

// Set drop changes the entries naming the item, in the group asked for, and nothing else.
TEST(SetDrop, TheEntriesNamingTheItemTakeTheTextsGiven) {
    struct Set {
        DropEntryChange change;
        const char* after21;
        const char* after19;
    };
    const Set cases[] = {
        {{"b", "2", std::nullopt, "9.5", 0},
         "{{{{[a];1;1;70};{[b];2;1;9.5}};10};{{{[b];2;3;9.5}};5}}",
         "{{[b];2;1;9.5}}"},
        {{"b", std::nullopt, std::nullopt, "1", 2},
         "{{{{[a];1;1;70};{[b];1;1;50}};10};{{{[b];1;3;1}};5}}",
         "{{[b];1;1;2}}"},
        {{"zz", "5", std::nullopt, std::nullopt, 0},
         "{{{{[a];1;1;70};{[b];1;1;50}};10};{{{[b];1;3;100}};5}}",
         "{{[b];1;1;2}}"},
    };
    for (const Set& c : cases) {
        Table table = oneNpc("{{{{[a];1;1;70};{[b];1;1;50}};10};{{{[b];1;3;100}};5}}");
        table.setCell(1, 19, "{{[b];1;1;2}}");
        VectorLog log;
        const TableEdit edit = setDropEntries(table, c.change, log);
        for (const CellChange& cell : edit.cells)
            table.setCell(cell.row, cell.col, cell.after);
        EXPECT_EQ(table.cell(1, 21), c.after21) << c.change.item;
        EXPECT_EQ(table.cell(1, 19), c.after19) << c.change.item;
    }
    Table broken = oneNpc("{{{{[b];1;1;70}};10}");
    VectorLog log;
    try {
        setDropEntries(broken, {"b", "2", std::nullopt, std::nullopt, 0}, log);
        FAIL() << "a list that does not read was changed";
    } catch (const OperationError& e) {
        ASSERT_TRUE(e.cell.has_value());
        EXPECT_EQ(e.cell->column, 21u);
    }
}

// One value of one list takes a text, every other byte kept, while the list reads back as the one
// edited; a text that would split an entry or a group, or end a name early, is refused.
TEST(SetDropValue, OneValueChangesOrTheEditIsRefused) {
    struct Edit {
        DropPlace place;
        DropField field;
        const char* text;
        const char* after; // nullptr: refused
    };
    const char* list = "{{{{[a];1;1;70};{[b];1,5;2;50}};10};{{{[c];1;3;0.10}};5}}";
    const Edit cases[] = {
        {{21, 1, 2},
         DropField::Chance,
         "30",
         "{{{{[a];1;1;70};{[b];1,5;2;30}};10};{{{[c];1;3;0.10}};5}}"},
        {{21, 2, 1},
         DropField::Max,
         "4",
         "{{{{[a];1;1;70};{[b];1,5;2;50}};10};{{{[c];1;4;0.10}};5}}"},
        {{21, 2, 0},
         DropField::GroupChance,
         "7,5",
         "{{{{[a];1;1;70};{[b];1,5;2;50}};10};{{{[c];1;3;0.10}};7,5}}"},
        {{21, 1, 1},
         DropField::Item,
         "sword",
         "{{{{[sword];1;1;70};{[b];1,5;2;50}};10};{{{[c];1;3;0.10}};5}}"},
        {{21, 1, 2}, DropField::Min, "1,5", ""}, // unchanged: no edit
        {{19, 0, 1}, DropField::Chance, "0.5", "{{[spoil];1;1;0.5}}"},
        {{21, 1, 2}, DropField::Chance, "5};{[x];1;1;5", nullptr},
        {{21, 1, 1}, DropField::Item, "a];1;1;1};{[b", nullptr},
        {{21, 1, 1}, DropField::Item, "a]", nullptr},
        {{21, 1, 3}, DropField::Min, "1", nullptr}, // no third entry
        {{21, 3, 1}, DropField::Min, "1", nullptr}, // no third group
        {{19, 0, 1}, DropField::GroupChance, "1", nullptr},
        {{20, 0, 1}, DropField::Min, "1", nullptr}, // an empty list
        {{5, 0, 1}, DropField::Min, "1", nullptr},  // not a drop list
    };
    for (const Edit& c : cases) {
        const Table table = oneNpc(list);
        const std::string what = std::to_string(c.place.column) + "/" + c.text;
        if (!c.after) {
            EXPECT_THROW(setDropValue(table, 1, c.place, c.field, c.text), ExpectedProblem) << what;
            continue;
        }
        const TableEdit edit = setDropValue(table, 1, c.place, c.field, c.text);
        if (*c.after == '\0') {
            EXPECT_TRUE(edit.empty()) << what;
            continue;
        }
        ASSERT_EQ(edit.cells.size(), 1u) << what;
        EXPECT_NO_THROW(requireLawfulEdit(table, RecordFormat::Npc, edit)) << what;
        EXPECT_EQ(edit.cells[0].col, c.place.column) << what;
        EXPECT_EQ(edit.cells[0].after, c.after) << what;
    }
    // A line break or TAB reads back inside a name, yet no cell may hold one: the document refuses
    // the edit as it refuses any writer's.
    for (const char* text : {"a\tb", "a\nb", "a\rb"}) {
        const Table table = oneNpc("{{{{[a];1;1;70}};10}}");
        EXPECT_ANY_THROW(requireLawfulEdit(
            table, RecordFormat::Npc, setDropValue(table, 1, {21, 1, 1}, DropField::Item, text)))
            << text;
    }
    // The list's own shape counts, as the panel shows it, not its column's: a flat list in a
    // grouped column, a grouped one in the spoil column.
    Table odd = oneNpc("{{[f];1;1;5}}");
    odd.setCell(1, 19, "{{{{[g];1;1;100}};5}}");
    EXPECT_EQ(setDropValue(odd, 1, {21, 0, 1}, DropField::Chance, "6").cells.at(0).after,
              "{{[f];1;1;6}}");
    EXPECT_EQ(setDropValue(odd, 1, {19, 1, 1}, DropField::Min, "2").cells.at(0).after,
              "{{{{[g];2;1;100}};5}}");
}
