#include "records/conditions/condition.h"
#include "records/conditions/conditionmatch.h"
#include "records/conditions/facets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>

using namespace aethrian;

namespace {

Table tableOf(const std::vector<std::string>& values) {
    std::vector<Table::Row> rows{{"", "Name", "Type", "ID", "level"}};
    for (size_t i = 0; i < values.size(); ++i)
        rows.push_back({"", "n" + std::to_string(i), "t", std::to_string(i + 1), values[i]});
    Table t;
    t.adoptRows(rows, 5);
    return t;
}

std::string dump(const Facet& f) {
    std::string out = std::to_string(f.records) + " records:";
    for (const FacetValue& v : f.values)
        out += " [" + v.value + "]x" + std::to_string(v.count);
    out += " +" + std::to_string(f.moreValues);
    if (f.numbers) {
        std::ostringstream range;
        range << " min " << f.numbers->min << " (" << f.numbers->minText << ") max "
              << f.numbers->max << " (" << f.numbers->maxText << ")";
        out += range.str() + " empty " + std::to_string(f.numbers->empty) + " bins";
        for (size_t b : f.numbers->bins)
            out += " " + std::to_string(b);
    }
    return out;
}

} // namespace

// Values drawn from a small alphabet of texts that the condition language must quote (blanks,
// quotes, brackets, a backslash, case variants) over random subsets of records: the facet agrees
// with a plain count, and the condition a click on a value adds passes exactly the records the
// facet counted for it.
TEST(Facets, CountsAgreeWithAPlainCountAndWithTheConditionTheyAdd) {
    const std::string alphabet[] = {"orc",   "Orc", "orc grunt", "say \"hi\"", "[x]", "a,b",
                                    "c\\d",  "1,5", "-2",        "is",         "and", "",
                                    "  pad", "1e3", "z;z",       "~"};
    std::mt19937 draw(44);
    for (int round = 0; round < 60; ++round) {
        std::vector<std::string> values(1 + draw() % 80);
        for (std::string& v : values)
            v = alphabet[draw() % std::size(alphabet)];
        const Table t = tableOf(values);
        std::vector<size_t> chosen;
        for (size_t r = 1; r < t.rowCount(); ++r)
            if (draw() % 3)
                chosen.push_back(r);
        const RowSubset rows = round % 4 ? RowSubset::shown(chosen) : RowSubset();
        const size_t limit = 1 + draw() % 8;
        const Facet f = facetOf(t, rows, 4, limit);

        std::map<std::string, size_t> plain;
        for (size_t r : rows.rowsOf(t))
            ++plain[t.cell(r, 4)];
        std::vector<FacetValue> expected;
        for (const auto& [value, count] : plain)
            expected.push_back({value, count});
        std::stable_sort(
            expected.begin(), expected.end(),
            [](const FacetValue& a, const FacetValue& b) { return a.count > b.count; });
        const size_t kept = std::min(limit, expected.size());
        ASSERT_EQ(f.records, rows.rowsOf(t).size());
        ASSERT_EQ(f.moreValues, expected.size() - kept) << dump(f);
        expected.resize(kept);
        ASSERT_EQ(f.values, expected) << dump(f);

        for (const FacetValue& v : f.values) {
            if (v.value.empty())
                continue; // the bar offers the empty cell as a pattern instead
            Condition is;
            is.column = 4;
            is.test = Condition::Test::Is;
            is.text = v.value;
            const std::string text = printCondition(is, t);
            const Condition read = parseCondition(text, t);
            ASSERT_EQ(read, is) << text;
            std::vector<size_t> both;
            const std::vector<size_t> passing = rowsPassing(t, {read}, "").rowsOf(t);
            const std::vector<size_t> counted = rows.rowsOf(t);
            std::set_intersection(passing.begin(), passing.end(), counted.begin(), counted.end(),
                                  std::back_inserter(both));
            EXPECT_EQ(both.size(), v.count) << text;
        }
    }
}

TEST(Facets, NumbersShowTheirRangeAndSpread) {
    const struct {
        std::vector<std::string> values;
        const char* expected;
    } cases[] = {
        // Ten parts of 0..10; the top of the range falls in the last part; the comma divider.
        {{"0", "1", "2,5", "9,99", "10", "10"},
         "6 records: [10]x2 [0]x1 [1]x1 [2,5]x1 [9,99]x1 +0 min 0 (0) max 10 (10) empty 0 "
         "bins 1 1 1 0 0 0 0 0 0 3"},
        // The same number written two ways: the first text in byte order names it.
        {{"1,5", "1.5", "3.50", "3,5"},
         "4 records: [1,5]x1 [1.5]x1 [3,5]x1 [3.50]x1 +0 min 1.5 (1,5) max 3.5 (3,5) empty 0 "
         "bins 2 0 0 0 0 0 0 0 0 2"},
        // One value: one part; an empty cell is counted apart.
        {{"7", "", "7"}, "3 records: [7]x2 []x1 +0 min 7 (7) max 7 (7) empty 1 bins 2"},
        // A text among numbers, an infinity, or nothing but empty cells: no numbers shown.
        {{"1", "orc"}, "2 records: [1]x1 [orc]x1 +0"},
        {{"1", "1e999"}, "2 records: [1]x1 [1e999]x1 +0"},
        {{"", ""}, "2 records: []x2 +0"},
        // The widest range the doubles hold still spreads its values.
        {{"-1e308", "1e308"},
         "2 records: [-1e308]x1 [1e308]x1 +0 min -1e+308 (-1e308) max 1e+308 (1e308) "
         "empty 0 "
         "bins 1 0 0 0 0 0 0 0 0 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dump(facetOf(tableOf(c.values), RowSubset(), 4)), c.expected);
}
