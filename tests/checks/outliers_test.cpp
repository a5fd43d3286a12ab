#include "app/log.h"
#include "checks/outliers.h"
#include "records/document/recordkind.h"
#include "records/document/tableio.h"
#include "records/table/npccolumns.h"
#include "records/table/table.h"
#include "records/text/textlines.h"

#include <gtest/gtest.h>

#include <limits>

using namespace aethrian;

namespace {

struct Npc {
    std::string type;
    int level;
    std::string exp, sp = "100", adenaMin = "40", adenaMax = "80";
};

// NPC records laid out as the server's: drop lists at their usual positions.
Table npcTable(const std::vector<Npc>& npcs) {
    std::string text;
    int id = 20000;
    for (const Npc& n : npcs) {
        const std::string ids = std::to_string(++id);
        text += "npc_begin\t" + n.type + "\t" + ids + "\t[npc" + ids +
                "]\tlevel=" + std::to_string(n.level) + "\tacquire_exp_rate=" + n.exp +
                "\tacquire_sp=" + n.sp;
        for (int p = 7; p <= 17; ++p)
            text += "\tparam_" + std::to_string(p) + "=" + std::to_string(p);
        text += "\tadditional_make_list={}\tcorpse_make_list={}\tex_item_drop_list={}"
                "\tadditional_make_multi_list={{{{[adena];" +
                n.adenaMin + ";" + n.adenaMax + ";100}};70}}\tnpc_end\n";
    }
    Table t;
    LoadTable(splitRecordLines(text), kNpcMarks, t);
    return t;
}

// `count` warriors of levels 38 to 42 whose experience spreads a little around 35000.
std::vector<Npc> warriorBand(int count) {
    std::vector<Npc> npcs;
    for (int k = 0; k < count; ++k)
        npcs.push_back({"warrior", 38 + k % 5, std::to_string(35000 + 700 * (k % 7 - 3))});
    return npcs;
}

// The lines as the editor and the CLI show them; every finding is a warning (a value far out may
// be meant) about the row of the NPC it names.
std::vector<std::string> outliers(const std::vector<Npc>& npcs, OutlierSettings s = {}) {
    struct Checked : VectorLog {
        const Table* table = nullptr;
        void found(const Finding& f) override {
            EXPECT_EQ(f.severity, Severity::Warning) << f.message;
            ASSERT_LT(f.at, table->rowCount()) << f.message;
            EXPECT_EQ(table->cell(f.at, kNameColumn), f.values.at(2)) << f.message;
            add(f.message);
        }
    } log;
    const Table table = npcTable(npcs);
    log.table = &table;
    findOutliers(table, s, log);
    return log.lines;
}

} // namespace

TEST(Outliers, PlantedTyposAreFoundAboveAndBelow) {
    std::vector<Npc> npcs = warriorBand(14);
    npcs.push_back({"warrior", 40, "3500000"}); // a hundred times
    npcs.push_back({"warrior", 41, "35000", "1", "40", "80000"});
    EXPECT_EQ(outliers(npcs),
              (std::vector<std::string>{
                  "acquire_exp_rate 3500000 of npc20015 (20015, level 40) is 100x the median 35000 "
                  "of 15 warrior NPCs of levels 38 to 42",
                  "acquire_sp 1 of npc20016 (20016, level 41) is 1/100 of the median 100 of 12 "
                  "warrior NPCs of levels 39 to 42",
                  "adena maximum 80000 of npc20016 (20016, level 41) is 1000x the median 80 of 12 "
                  "warrior NPCs of levels 39 to 42"}));
}

TEST(Outliers, BandsOfLargeValuesAndSmallSpreadsAreNotFlagged) {
    // Bosses of the same levels, a hundred times richer, are a band of their own.
    std::vector<Npc> npcs = warriorBand(14);
    for (int k = 0; k < 10; ++k)
        npcs.push_back({"boss", 40 + k % 3, std::to_string(3500000 + 1000 * k)});
    // Level 60 warriors give more, but they are out of the level 40 band.
    for (int k = 0; k < 10; ++k)
        npcs.push_back({"warrior", 60 + k % 2, std::to_string(900000 + 100 * k)});
    // Twice the median is within any band's spread when it is no more than a factor of 3.
    npcs.push_back({"warrior", 40, "70000"});
    // A zero is a choice; a value that does not read is not judged.
    npcs.push_back({"warrior", 40, "0"});
    npcs.push_back({"warrior", 40, "lots"});
    EXPECT_EQ(outliers(npcs), std::vector<std::string>{});
}

TEST(Outliers, TooFewNeighboursNeverFlagAndThresholdsAreSettings) {
    std::vector<Npc> npcs = warriorBand(7);
    npcs.push_back({"warrior", 40, "3500000"}); // 7 neighbours
    EXPECT_EQ(outliers(npcs).size(), 0u);
    OutlierSettings s;
    s.minNeighbours = 7;
    EXPECT_EQ(outliers(npcs, s).size(), 1u);
    // A band of one level: the level 38 and 42 NPCs are out of it.
    s = {};
    s.levelBand = 0;
    npcs = warriorBand(40);
    npcs.push_back({"warrior", 40, "3500000"});
    const std::vector<std::string> found = outliers(npcs, s);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NE(found[0].find("of 8 warrior NPCs of levels 40 to 40"), std::string::npos);
    // A higher ratio lets the typo pass.
    s.minRatio = 200;
    EXPECT_EQ(outliers(npcs, s).size(), 0u);
    // Levels and bands at the ends of the 64-bit range form bands without overflowing.
    s = {};
    s.levelBand = std::numeric_limits<long long>::max();
    npcs = warriorBand(9);
    npcs.push_back({"warrior", 0, "35000"});
    Table t = npcTable(npcs);
    t.cell(1, kLevelColumn) = "-9223372036854775808";
    t.cell(2, kLevelColumn) = "9223372036854775807";
    t.cell(3, kIdColumn) = "typo";
    t.cell(3, t.findColumn("acquire_exp_rate")) = "3500000";
    VectorLog log;
    findOutliers(t, s, log);
    ASSERT_EQ(log.lines.size(), 1u);
    // The lowest level is more than the band below 40; the highest is within it.
    EXPECT_NE(log.lines[0].find("of 8 warrior NPCs of levels 0 to 9223372036854775807"),
              std::string::npos)
        << log.lines[0];
}
