#include "records/table/viewindex.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

using namespace aethrian;

// The flat index answers as a map does: first values kept, every key found, absent keys not,
// through growth far past its expected size, with many equal keys, the empty key and keys that
// differ in one character.
TEST(ViewIndex, KeepsAndFindsAsAMapDoes) {
    std::mt19937 random(7);
    std::vector<std::string> keys;
    for (int i = 0; i < 60000; ++i) {
        const int kind = static_cast<int>(random() % 4);
        if (kind == 0)
            keys.push_back("npc_" + std::to_string(random() % 500)); // many repeats
        else if (kind == 1)
            keys.push_back(std::string(1 + random() % 40, static_cast<char>('a' + random() % 3)));
        else
            keys.push_back("item_" + std::to_string(random()));
    }
    keys.push_back("");
    for (size_t expected : {size_t(0), size_t(100), keys.size()}) {
        ViewIndex index(expected);
        std::unordered_map<std::string_view, size_t> map;
        for (size_t i = 0; i < keys.size(); ++i) {
            const auto [value, fresh] = index.tryEmplace(keys[i], i);
            const auto [at, mapFresh] = map.try_emplace(keys[i], i);
            ASSERT_EQ(fresh, mapFresh) << i;
            ASSERT_EQ(value, at->second) << i;
        }
        EXPECT_EQ(index.size(), map.size());
        for (const auto& [key, value] : map) {
            const size_t* found = index.find(key);
            ASSERT_NE(found, nullptr) << key;
            EXPECT_EQ(*found, value);
        }
        EXPECT_EQ(index.find("npc_500"), nullptr);
        EXPECT_EQ(index.find("item_x"), nullptr);
        ++*index.find("npc_1"); // the number can be changed in place
        EXPECT_EQ(*index.find("npc_1"), map.at("npc_1") + 1);
    }
}
