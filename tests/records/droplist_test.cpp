#include "records/droplistgen.h"
#include "records/table/droplist.h"

#include <gtest/gtest.h>

#include <string>

using namespace aethrian;
using namespace aethrian::droplistgen;

// Any list written and read back is the same list, and its text the same bytes; the reader accepts
// exactly the texts the shape check accepts, and gives back each one it accepts byte for byte.
TEST(DropListParts, WrittenAndReadBackEveryListAndEveryTextIsKept) {
    std::mt19937 rng(20261213);
    for (int i = 0; i < 20000; ++i) {
        const DropList list = randomList(rng);
        const std::string text = dropListText(list);
        const std::optional<DropList> back = readDropList(text, list.grouped);
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(*back, list) << text;
        EXPECT_EQ(dropListText(*back), text);
        ASSERT_TRUE(dropListShape(text)) << text;
        size_t entries = list.entries.size();
        for (const DropGroup& g : list.groups)
            entries += g.entries.size();
        EXPECT_EQ(dropListShape(text)->entries, entries) << text;

        // A text cut or grown by one character: read as the shape check reads it, or refused.
        std::string changed = text;
        if (!changed.empty() && rng() % 2)
            changed.erase(rng() % changed.size(), 1);
        else
            changed.insert(rng() % (changed.size() + 1), 1, "{};[]x9"[rng() % 7]);
        const std::optional<DropList> read = readDropList(changed, false);
        EXPECT_EQ(read.has_value(), dropListShape(changed).has_value()) << changed;
        if (read) {
            EXPECT_EQ(dropListText(*read), changed);
        }
    }
}

TEST(DropListParts, AKillsChanceIsTheGroupsChanceTimesTheShare) {
    const std::optional<DropList> list = readDropList(
        "{{{{[adena];42;84;100}};70};{{{[small_shield];1;1;58,8121};{[sword];1;1;41.1879}};10}}",
        true);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->groups.size(), 2u);
    EXPECT_EQ(list->groups[1].entries[0].chance, "58,8121"); // as written
    const DropGroup& g = list->groups[1];
    EXPECT_NEAR(static_cast<double>(*perKillChance(g.chance, g.entries[1].chance, true, '.')),
                4.11879, 1e-12);
    EXPECT_NEAR(static_cast<double>(*perKillChance("", "0,5", false, ',')), 0.5, 1e-12);
    EXPECT_FALSE(perKillChance("7x", "50", true, '.'));
    // Past a double: no chance a writer can print (drops once stopped with exit 2 on these).
    for (const auto& [group, share] : {std::pair{"1e4000", "1e4000"}, std::pair{"1e300", "1e300"},
                                       std::pair{"inf", "5"}, std::pair{"5", "nan"}})
        EXPECT_FALSE(perKillChance(group, share, true, '.')) << group << " x " << share;
}
