/*
 * Tests that paired monsters' exp, SP and adena ratios are read against their level and grouped
 * into places sharing a level and a ratio. The helpers build npc lines, run an x-rate comparison
 * of two texts, and flatten the rows so each expectation compares one string. ratePoints returns
 * one list of places per ratio: index 0 exp, 1 sp, 2 adena.
 */
#include "rates/compare.h"
#include "rates/ratesbylevel.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace aethrian;

namespace {

// "name level exp sp adena" per paired monster, "-" for a missing ratio.
std::string dump(const std::vector<LevelRates>& rates) {
    std::ostringstream out;
    const auto put = [&](const std::optional<double>& v) {
        if (v)
            out << ' ' << *v;
        else
            out << " -";
    };
    for (const LevelRates& r : rates) {
        out << r.row << ' ' << r.name << ' ' << r.level;
        put(r.exp);
        put(r.sp);
        put(r.adena);
        out << '\n';
    }
    return out.str();
}

CompareResult xRateCompare(const std::string& a, const std::string& b) {
    // xRate turns paired cells into ratios, and showMissing keeps rows present on only one side.
    CompareOptions o;
    o.xRate = true;
    o.showMissing = true;
    const TextLines la = splitRecordLines(a), lb = splitRecordLines(b);
    CompareResult r;
    compareRecords(kNpcCompare, la, &lb, o, r);
    return r;
}

std::string npc(const std::string& name, const std::string& level, const std::string& exp,
                const std::string& sp, const std::string& drops) {
    // The drops text goes into additional_make_multi_list unchanged, so each test writes its own
    // adena entries.
    return "npc_begin\twarrior\t1\t[" + name + "]\tlevel=" + level + "\tacquire_exp_rate=" + exp +
           "\tacquire_sp=" + sp + "\tadditional_make_multi_list=" + drops + "\tnpc_end\n";
}

} // namespace

TEST(RatesByLevel, ReadsTheRatiosOfPairedMonstersAgainstTheirLevel) {
    const std::string first =
        npc("orc", "5", "8.4", "14", "{{{{[adena];84;168;100}};70}}") +
        npc("wolf", "(7", "3", "0", "{{{{[pelt];1;1;50}};100}}") + // level "(7": no number
        npc("bat", "9", "1.5", "6", "{{{{[adena];10;20;100}};70}}") +
        npc("ghost", "20", "1", "1", "{}") + // not in the second file: "N/A"
        npc("imp", "30", "2", "3", "{{{{[adena];5;5;100}};100}}");
    const std::string second = npc("orc", "5", "4.2", "7", "{{{{[adena];42;84;100}};70}}") +
                               npc("wolf", "7", "3", "5", "{{{{[pelt];1;1;50}};100}}") +
                               npc("bat", "10", "3", "6", "{{{{[jewel];1;1;5}};70}}") +
                               npc("imp", "30", "4", "0", "{{{{[adena];20;5;100}};100}}");
    // Ratios are first over second: orc exp 8.4/4.2 = 2, sp 14/7 = 2, adena minimum 84/42 = 2. imp
    // exp 2/4 = 0.5 and adena 5/20 = 0.25. Rows keep the first file's numbering, so wolf (2) and
    // ghost (4) leave gaps.
    const CompareResult r = xRateCompare(first, second);
    // bat's level differs: the first file's counts. Its adena has no partner: no ratio. imp's
    // second sp is "0": no ratio; its adena minimum halves.
    EXPECT_EQ(dump(ratesByLevel(r.grid, '.')), "1 orc 5 2 2 2\n"
                                               "3 bat 9 0.5 1 -\n"
                                               "5 imp 30 0.5 - 0.25\n");
}

TEST(RatesByLevel, CellRatiosFollowTheDivider) {
    EXPECT_EQ(cellRatio("0,5x", ','), 0.5);
    // With ',' as divider a '.' still reads as a decimal point.
    EXPECT_EQ(cellRatio("0.5x", ','), 0.5);
    EXPECT_EQ(cellRatio("(1 <> 2)", ','), std::nullopt);
    EXPECT_EQ(cellRatio("x", ','), std::nullopt);
    // Only the [adena] entry counts, and its minimum 3x gives 3, ignoring the [a] entry's 2x
    // cells.
    EXPECT_EQ(adenaRatio("{{[a];2x;2x;1x}{[adena];3x;1x;1x}}", '.'), 3.0);
    // Only the chance cell holds a ratio; the minimum 42 holds none.
    EXPECT_EQ(adenaRatio("{{[adena];42;84;100x}}", '.'), std::nullopt);
}

TEST(RatesByLevel, MonstersOnOneLevelAndRatioShareAPlace) {
    std::vector<LevelRates> rates(6);
    const double levels[6] = {5, 5, 5, 7, 5, 5};
    // Rows 0, 1 and 5 share level 5 and ratio 2, making one place. The missing exp of row 4 leaves
    // it out.
    const std::optional<double> exp[6] = {2, 2, 1.5, 2, std::nullopt, 2};
    for (size_t k = 0; k < 6; ++k) {
        rates[k].row = k + 1;
        rates[k].level = levels[k];
        rates[k].exp = exp[k];
        rates[k].sp = k == 2 ? std::optional<double>(-0.0) : std::optional<double>(0.0);
    }
    const auto places = ratePoints(rates);
    ASSERT_EQ(places[0].size(), 3u);
    EXPECT_EQ(places[0][0].rates, (std::vector<size_t>{0, 1, 5}));
    EXPECT_EQ(places[0][1].ratio, 1.5);
    EXPECT_EQ(places[0][2].level, 7);
    // -0 and 0 are one place; a missing ratio is no place at all.
    ASSERT_EQ(places[1].size(), 2u);
    EXPECT_EQ(places[1][0].rates.size(), 5u);
    EXPECT_TRUE(places[2].empty());

    // 20,000 monsters on 80 levels and two ratios: 160 places holding every monster once.
    std::vector<LevelRates> many(20000);
    for (size_t k = 0; k < many.size(); ++k) {
        // Because 80 and 3 share no factor, every level meets both ratios 2 and 0.5, giving 80 × 2
        // = 160 places.
        many[k].level = static_cast<double>(k % 80);
        many[k].adena = k % 3 ? 2.0 : 0.5;
    }
    const auto grouped = ratePoints(many);
    ASSERT_EQ(grouped[2].size(), 160u);
    size_t total = 0;
    for (const RatePoint& p : grouped[2])
        total += p.rates.size();
    EXPECT_EQ(total, many.size());
}
