#include "checks/recordidentity.h"

#include <gtest/gtest.h>

using namespace aethrian;

// What a save asks about: each record without a name, type or ID, or with an ID an earlier
// record holds, named once, in row order; blanks count as nothing.
TEST(SaveIdentity, NamesEachRecordWithoutANameTypeOrIdOfItsOwn) {
    struct Case {
        std::vector<std::vector<std::string>> records; // name, type, ID
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {{{"a", "npc", "1"}, {"b", "npc", "2"}}, {}},
        {{{"a", "npc", "1"}, {"", "npc", ""}}, {"Record 2: no name and no ID"}},
        {{{" ", " ", " "}}, {"Record 1: no name, no type and no ID"}},
        {{{"a", "npc", "7"}, {"b", "", "7"}, {"c", "npc", " 7 "}},
         {"Record 2 [b]: no type; ID 7 is also record 1's (a)",
          "Record 3 [c]: ID 7 is also record 1's (a)"}},
        {{{"", "npc", "3"}, {"d", "npc", "3"}},
         {"Record 1: no name", "Record 2 [d]: ID 3 is also record 1's"}},
    };
    for (const Case& c : cases) {
        Table t;
        t.setColCount(5);
        t.setRowCount(1);
        for (const auto& r : c.records)
            t.appendRow({"", r[0], r[1], r[2], "x"});
        std::vector<std::string> named;
        for (const Finding& f : recordsWithoutIdentity(t)) {
            named.push_back(f.message);
            EXPECT_EQ(f.record, t.cell(f.at, kNameColumn));
        }
        EXPECT_EQ(named, c.named);
    }
}
