// textconv and the record diff read itemdata and petdata as they read npcdata: the record's type
// is a cell like any other, and the ID and name lead each line.
#include "vcs/recorddiff.h"

#include <gtest/gtest.h>

using namespace aethrian;

namespace {

// Splitting comes before indexing, so line ends are read by the same code as in real files.
RecordFile file(const std::string& text) {
    return indexRecordFile(splitRecordLines(text));
}

std::string textconv(const std::string& text) {
    std::string out;
    // The callback may get the text in chunks of any size; appending them in order rebuilds the
    // whole output.
    writeTextconv(file(text), [&](std::string_view chunk) { out += chunk; });
    return out;
}

std::string diff(const std::string& a, const std::string& b) {
    std::string s;
    // Report lines carry no line end, so each gets "\n" and equal files give "".
    for (const auto& l : diffRecordFiles(file(a), file(b)).lines)
        s += l + "\n";
    return s;
}

} // namespace

TEST(RecordKinds, ItemAndPetDataConvertAndDiffWithTheirTypes) {
    const std::string items =
        "// itemdata\r\n"
        "item_begin\tarmor\t20\t[small_shield]\titem_type=armor\tweight=1200\t"
        "item_end\r\n"
        "item_begin\tweapon\t21\t[doom_sword]\titem_type=weapon\tweight=900\t"
        "item_end\r\n";
    EXPECT_EQ(textconv(items), "// itemdata\n"
                               "item 20 [small_shield] type=armor\n"
                               "item 20 [small_shield] item_type=armor\n"
                               "item 20 [small_shield] weight=1200\n"
                               "item 21 [doom_sword] type=weapon\n"
                               "item 21 [doom_sword] item_type=weapon\n"
                               "item 21 [doom_sword] weight=900\n");
    std::string retyped = items;
    // Six characters cover "weapon" in the second record's type cell only; item_type stays weapon,
    // so the diff names just type.
    retyped.replace(retyped.find("weapon\t21"), 6, "armor");
    retyped.replace(retyped.find("weight=1200"), 11, "weight=1300");
    EXPECT_EQ(diff(items, retyped), "changed item 20 [small_shield]\n"
                                    "  weight: 1200 -> 1300\n"
                                    "changed item 21 [doom_sword]\n"
                                    "  type: weapon -> armor\n"
                                    "2 changed, 0 added, 0 removed records\n");

    const std::string pets = "item_begin\tpet\t1\t[wolf_pet]\titem_type=pet\tlevel=15\titem_end\r\n"
                             "item_begin\tpet\t2\t[hatchling_pet]\titem_type=pet\tlevel=35\t"
                             "item_end\r\n";
    // CR LF input comes out as LF, and the pet records lead with item, ID and name like other
    // items.
    EXPECT_EQ(textconv(pets), "item 1 [wolf_pet] type=pet\n"
                              "item 1 [wolf_pet] item_type=pet\n"
                              "item 1 [wolf_pet] level=15\n"
                              "item 2 [hatchling_pet] type=pet\n"
                              "item 2 [hatchling_pet] item_type=pet\n"
                              "item 2 [hatchling_pet] level=35\n");
    std::string grown = pets;
    // Only the second record's level changes, so one record is reported and the summary counts 1
    // changed.
    grown.replace(grown.find("level=35"), 8, "level=36");
    EXPECT_EQ(diff(pets, grown), "changed item 2 [hatchling_pet]\n"
                                 "  level: 35 -> 36\n"
                                 "1 changed, 0 added, 0 removed records\n");
}
