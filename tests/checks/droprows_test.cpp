#include "checks/droprows.h"
#include "records/table/npccolumns.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace aethrian;

// One row per entry of the rows given, in row, list and entry order, with its group and the
// chance a kill gives it; --item keeps the entries naming exactly that item (a name that only
// holds it is another item); a list that does not read is named, never guessed at.
TEST(DropRows, EveryEntryOnceAndTheItemByItsWholeName) {
    Table npc;
    npc.setColCount(kGroupedDropColumn + 1);
    npc.setRowCount(3);
    npc.setCell(1, kFlatDropColumn, "{{[sword];1;1;2,5};{[sword_of_x];1;1;3}}");
    npc.setCell(1, kGroupedDropColumn,
                "{{{{[adena];1;2;100}};70};{{{[xsword];1;1;50};{[sword];1;1;50}};10}}");
    npc.setCell(2, kGroupedDropColumn, "{{{{[sword];1;1;100}};5}");
    const auto rows = [&](std::optional<std::string_view> item) {
        std::vector<UnreadList> unread;
        std::vector<std::string> out;
        forEachDropRow(npc, std::vector<size_t>{1, 2}, item, ',', unread, [&](const DropRow& d) {
            out.push_back(std::to_string(d.row) + " " + d.list->word + " " +
                          std::to_string(d.group) + " " + std::string(d.entry.name) + " " +
                          (d.perKill ? std::to_string(static_cast<double>(*d.perKill)) : "-"));
        });
        for (const UnreadList& u : unread)
            out.push_back("unread " + std::to_string(u.row) + " " + u.list->word);
        return out;
    };
    EXPECT_EQ(rows(std::nullopt),
              (std::vector<std::string>{"1 spoil 0 sword 2.500000", "1 spoil 0 sword_of_x 3.000000",
                                        "1 multi 1 adena 70.000000", "1 multi 2 xsword 5.000000",
                                        "1 multi 2 sword 5.000000", "unread 2 multi"}));
    EXPECT_EQ(rows("sword"),
              (std::vector<std::string>{"1 spoil 0 sword 2.500000", "1 multi 2 sword 5.000000",
                                        "unread 2 multi"}));
}
