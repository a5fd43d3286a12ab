#include "app/errors.h"
#include "editing/removedrop.h"
#include "records/droplistgen.h"
#include "records/table/droplist.h"
#include "records/table/table.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace aethrian;

namespace {

struct Cut {
    const char* list;
    const char* item;
    const char* after;
    size_t entries;
};

} // namespace

TEST(RemoveDropEntries, FlatAndGroupedLists) {
    const Cut cases[] = {
        // flat: the entry and one separator go, the rest stays byte for byte
        {"{{[adena];10;20;70};{[small_shield];1;1;0.5}}", "small_shield", "{{[adena];10;20;70}}",
         1},
        {"{{[adena];10;20;70};{[small_shield];1;1;0.5}}", "adena", "{{[small_shield];1;1;0.5}}", 1},
        {"{{[sword];1;1;2}}", "sword", "{}", 1}, // an emptied list is {}
        // grouped: a group keeps its chance while it keeps an entry
        {"{{{{[adena];10;20;60};{[sword];1;1;40}};70};{{{[bow];1;1;100}};5}}", "sword",
         "{{{{[adena];10;20;60}};70};{{{[bow];1;1;100}};5}}", 1},
        // an emptied group goes with its group chance
        {"{{{{[adena];10;20;100}};70};{{{[sword];1;1;100}};5}}", "sword",
         "{{{{[adena];10;20;100}};70}}", 1},
        {"{{{{[sword];1;1;100}};5}}", "sword", "{}", 1},
        // an item named twice goes every time
        {"{{{{[sword];1;1;50};{[bow];1;1;50}};5};{{{[sword];2;2;100}};1}}", "sword",
         "{{{{[bow];1;1;50}};5}}", 2},
        {"{{[sword];1;1;2};{[sword];3;3;4};{[bow];1;1;1}}", "sword", "{{[bow];1;1;1}}", 2},
        // the whole name only: a longer name and another case stay
        {"{{[sword_a];1;1;2};{[Sword];1;1;2}}", "sword", "{{[sword_a];1;1;2};{[Sword];1;1;2}}", 0},
        {"{}", "sword", "{}", 0},
        {"", "sword", "", 0},
        // a name holding the list's own characters is read as a whole
        {"{{[a;b}];1;1;2};{[sword];1;1;2}}", "sword", "{{[a;b}];1;1;2}}", 1},
        {"{{{{[x}};7}];1;1;100};{[sword];1;1;5}};50};{{{[sword];2;2;100}};1}}", "sword",
         "{{{{[x}};7}];1;1;100}};50}}", 2},
        // number texts are not judged: they go or stay as written
        {"{{{{[sword];1;1;100}};5};{{{[a{b];,;  ;}};x}}", "sword", "{{{{[a{b];,;  ;}};x}}", 1},
        {"{{[sword];;;};{[s];1e3;-0;0.10}}", "sword", "{{[s];1e3;-0;0.10}}", 1},
        {"{{[\xc3\xa9];1;1;1};{[sword];1;1;1}}", "\xc3\xa9", "{{[sword];1;1;1}}", 1},
        {"{{[];1;1;1};{[sword];1;1;1}}", "", "{{[sword];1;1;1}}", 1},
    };
    for (const Cut& c : cases) {
        const RemovedDrops cut = removeDropEntries(c.list, c.item);
        EXPECT_EQ(cut.cell, c.after) << c.list << " without " << c.item;
        EXPECT_EQ(cut.entries, c.entries) << c.list << " without " << c.item;
    }
}

TEST(RemoveDropEntries, ListOffTheSyntaxIsRefused) {
    for (const char* list :
         {"{{[sword];1;1;2}", "{{[sword];1;1;2};}", "x{{[sword];1;1;2}}",
          "{{[sword];1;1;2}};{[bow];1;1;1}}", "{{[a];1;1};{[sword];1;1;1}}",
          "{{[a];];1;1;1};{[sword];1;1;1}}",
          // groups and flat entries mixed in one list
          "{{{{[a];1;1;100}};5};{[sword];1;1;1}}", "{{[sword];1;1;1};{{{[a];1;1;100}};5}}"})
        EXPECT_THROW(removeDropEntries(list, "sword"), OperationError) << list;
}

// On random lists (names holding the list's marks, odd number texts), removing a named item
// leaves a list that reads and holds the other entries, in order, with their groups' chances;
// groups left empty go, and a list left empty is "{}".
TEST(RemoveDropEntries, RandomListsLoseExactlyTheItemsEntries) {
    std::mt19937 rng(20261214);
    std::vector<DropEntryAt> before, after;
    for (int i = 0; i < 20000; ++i) {
        const std::string text = dropListText(droplistgen::randomList(rng));
        ASSERT_TRUE(readDropEntries(text, before));
        const std::string item = before.empty() || rng() % 5 == 0
                                     ? "zz"
                                     : std::string(before[rng() % before.size()].entry.name);
        const RemovedDrops cut = removeDropEntries(text, item);
        ASSERT_TRUE(readDropEntries(cut.cell, after)) << cut.cell;
        std::vector<std::string> kept, left;
        for (const DropEntryAt& e : before)
            if (e.entry.name != item)
                kept.push_back(std::string(e.groupChance) + "|" + std::string(e.entry.name) + "|" +
                               std::string(e.entry.chance));
        for (const DropEntryAt& e : after)
            left.push_back(std::string(e.groupChance) + "|" + std::string(e.entry.name) + "|" +
                           std::string(e.entry.chance));
        EXPECT_EQ(left, kept) << text << " without " << item;
        EXPECT_EQ(cut.entries, before.size() - kept.size()) << text;
        if (cut.entries == 0) {
            EXPECT_EQ(cut.cell, text);
        } else if (kept.empty()) {
            EXPECT_EQ(cut.cell, "{}") << text;
        }
    }
}

TEST(RemoveDropFromDatabase, VisitsTheDropListsOfTheRowsGiven) {
    std::vector<std::string> header(23, "k");
    header[0] = " ";
    Table::Row a(23, "0"), b(23, "0"), c(23, "0");
    a[kNameColumn] = "orc";
    a[kIdColumn] = "1";
    a[18] = "{{{{[sword];1;1;100}};5}}";
    a[19] = "{{[sword];1;1;2};{[bow];1;1;1}}";
    a[22] = "{{[sword];1;1;2}}"; // past the drop lists: left alone
    b = a;
    b[kIdColumn] = "2";
    c = a;
    c[kIdColumn] = "3";
    c[19] = "{{[sword];1;1;2}"; // off the syntax, but outside the rows asked for
    Table table;
    table.adoptRows({header, a, b, c}, 23);
    VectorLog log;
    const TableEdit edit =
        removeDropFromDatabase(table, "sword", log, RowSubset::shown({1, 2}, "that pass"));
    ASSERT_EQ(edit.cells.size(), 4u);
    EXPECT_EQ(edit.cells[0].after, "{}");
    EXPECT_EQ(edit.cells[1].after, "{{[bow];1;1;1}}");
    EXPECT_EQ(edit.cells[3].row, 2u);
    EXPECT_EQ(log.lines.back(), "Removed from 2 records");

    try {
        removeDropFromDatabase(table, "sword", log);
        FAIL() << "a list off the syntax was cut";
    } catch (const OperationError& e) {
        ASSERT_TRUE(e.cell.has_value());
        EXPECT_EQ(e.cell->row, 3u);
        EXPECT_EQ(e.cell->column, 19u);
    }
}
