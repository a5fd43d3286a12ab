#include "app/errors.h"
#include "records/condition.h"
#include "records/conditionmatch.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>

using namespace aethrian;
using CTest = Condition::Test;

namespace {

// An NPC-like table of 24 columns: level, acquire_exp_rate and the drop lists at 18 to 21 where
// the npcdata file has them, a key written twice (param_x at 7 and 8) and one column without a key.
Table npcTable(const std::vector<Table::Row>& records = {}) {
    Table::Row header(24);
    header[1] = "Name";
    header[2] = "Type";
    header[3] = "ID";
    for (size_t c = 4; c < header.size(); ++c)
        header[c] = "param_" + std::to_string(c);
    header[4] = "level";
    header[5] = "acquire_exp_rate";
    header[6] = "acquire_sp";
    header[7] = header[8] = "param_x";
    header[9] = "";
    header[10] = "name";
    header[18] = "additional_make_list";
    header[19] = "corpse_make_list";
    header[20] = "ex_item_drop_list";
    header[21] = "additional_make_multi_list";
    std::vector<Table::Row> rows{header};
    rows.insert(rows.end(), records.begin(), records.end());
    Table t;
    t.adoptRows(rows, header.size());
    return t;
}

Condition on(int column, CTest test, std::string text) {
    Condition c;
    c.column = column;
    c.test = test;
    c.text = std::move(text);
    return c;
}

std::string parsed(const std::string& text) {
    const Table t = npcTable();
    try {
        return printCondition(parseCondition(text, t), t);
    } catch (const ExpectedProblem& e) {
        return std::string("error ") + e.what();
    }
}

} // namespace

TEST(ConditionParse, TextsReadAsTheirConditionOrTheirError) {
    const std::pair<std::string, std::string> cases[] = {
        // Numeric tests, with or without blanks, either divider.
        {"level > 60", "level > 60"},
        {"level>=60", "level >= 60"},
        {"  acquire_exp_rate != 1,5 ", "acquire_exp_rate != 1,5"},
        {"level in 40..60", "level in 40..60"},
        {"level in ..60", "level in ..60"},
        {"level in 60..", "level in 60.."},
        {"4 = 5", "level = 5"},
        {"any > 1e9", "any > 1e9"},
        // Text tests, the case suffix, quotes and lists.
        {"name contains/i orc", "name contains/i orc"},
        {"name is not \"orc grunt\"", "name is not \"orc grunt\""},
        {"name is \"not\"", "name is \"not\""},
        {"type not contains/i warrior", "type not contains/i warrior"},
        {"name ~ ^orc_\\d+$", "name ~ \"^orc_\\\\d+$\""},
        {"name !~/i \"a b\"", "name !~/i \"a b\""},
        {"name ~/index", "name ~ /index"},
        {"type in [warrior, \"boss, raid\" ,x]", "type in [warrior, \"boss, raid\", x]"},
        {"type in/i []", "type in/i []"},
        {"id is \"say \\\"hi\\\"\"", "id is \"say \\\"hi\\\"\""},
        {"drops adena", "drops adena"},
        {"DROPS/i \"Adena\"", "drops/i Adena"},
        {"any contains \"\"", "any contains \"\""},
        // A key written twice, a key without a name and a key spelled as a word of the language
        // are reached by position.
        {"param_x is a", "param_x is a"},
        {"8 is a", "8 is a"},
        {"9 is a", "9 is a"},
        {"10 is a", "10 is a"},
        // Errors name where and what.
        {"level >== 60", "error at column 8: expected a value after '>='"},
        {"level >=", "error at column 8: expected a value after '>='"},
        {"level > sixty", "error at column 8: expected a number after '>', not 'sixty'"},
        {"", "error at column 0: expected a field (a header key, name, type, id, any or a column "
             "number) or drops"},
        {"levl > 5",
         "error at column 0: unknown field 'levl'; nearest header keys: level, name, type"},
        {"24 = 1", "error at column 0: no column 24 (the table has 24)"},
        {"level 60",
         "error at column 6: expected a test after 'level' (=, !=, <, <=, >, >=, in, is, is "
         "not, contains, not contains, ~ or !~)"},
        {"level >/i 5", "error at column 7: /i after '>': only text tests ignore case"},
        {"name not is x", "error at column 5: expected 'contains' after 'not'"},
        {"name is \"orc",
         "error at column 8: the quoted text that starts here has no closing '\"'"},
        {"name ~ \"(\"",
         "error at column 7: not a regular expression: missing closing parenthesis"},
        {"type in [a b]", "error at column 11: expected ',' or ']' in the list"},
        {"level in 5", "error at column 9: expected a list [a, b] or a range LOW..HIGH after 'in'"},
        {"level in a..b", "error at column 9: expected a range of numbers after 'in', not 'a..b'"},
        {"level in ..", "error at column 9: a range needs at least one end (LOW.., ..HIGH or "
                        "LOW..HIGH)"},
        {"level in/i 1..2", "error at column 8: /i after 'in' applies to a list [a, b] only"},
        {"name is orc extra", "error at column 12: expected the end of the condition"},
        {"name is \u00e9\u00e9 x", "error at column 11: expected the end of the condition"},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(parsed(text), want) << text;
}

TEST(ConditionParse, SeveralConditionsJoinWithAnd) {
    const Table t = npcTable();
    const std::vector<Condition> all = parseConditions("level > 60 and drops adena", t);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(printConditions(all, t), "level > 60 and drops adena");
    EXPECT_TRUE(parseConditions("  ", t).empty());
    EXPECT_THROW(parseConditions("level > 60 or drops adena", t), ExpectedProblem);
    EXPECT_THROW(parseConditions("level > 60 and", t), ExpectedProblem);
}

TEST(ConditionParse, NearestKeysComeFirst) {
    const Table t = npcTable();
    EXPECT_EQ(nearestKeys("acquire_exp", t, 2),
              (std::vector<std::string>{"acquire_sp", "acquire_exp_rate"}));
}

// Every condition the filter bar can hold (its ten tests on any column, its texts, either case)
// prints as a text that reads back as the same condition.
TEST(ConditionRoundTrip, EveryFilterBarConditionReadsBack) {
    const Table t = npcTable();
    const std::vector<std::string> texts{
        "orc",           "orc grunt", "say \"hi\"", "a\\b", "not", "and", "[x]", "a,b",
        "\u00e9l\u00e9", "/i",        "-1,5",       "60",   "1e9", " 7 ", ".5",  "\t"};
    size_t checked = 0;
    for (int test = 0; test <= static_cast<int>(CTest::Between); ++test) {
        for (int column : {Condition::kAnyColumn, 1, 2, 3, 4, 5, 7, 8, 9, 10, 19, 23}) {
            for (const std::string& text : texts) {
                for (bool ignoreCase : {false, true}) {
                    Condition c;
                    c.column = column;
                    c.test = static_cast<CTest>(test);
                    c.text = text;
                    c.ignoreCase = ignoreCase && !isNumericTest(c.test);
                    if (c.test == CTest::Between)
                        c.upTo = "99";
                    if (!ConditionMatcher::problem(c).empty() ||
                        (isNumericTest(c.test) && c.text != text))
                        continue;
                    if (isNumericTest(c.test) && text.find(' ') != std::string::npos)
                        continue; // the bar trims its bounds before they reach a condition
                    const std::string printed = printCondition(c, t);
                    EXPECT_EQ(parseCondition(printed, t), c) << printed;
                    ++checked;
                }
            }
        }
    }
    EXPECT_GT(checked, 1000u);
}

namespace {

// The conditions' meaning written out plainly, one record and one cell at a time.
bool naivePasses(const Condition& c, const Table& t, size_t r) {
    const auto fold = [&](std::string s) {
        if (c.ignoreCase)
            for (char& ch : s)
                ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
        return s;
    };
    const auto number = [](const std::string& s, double& v) {
        std::string dotted = s;
        if (dotted.find('.') == std::string::npos)
            for (char& ch : dotted)
                ch = ch == ',' ? '.' : ch;
        char* end = nullptr;
        v = std::strtod(dotted.c_str(), &end);
        return !s.empty() && s[0] != ' ' && end == dotted.c_str() + dotted.size() &&
               dotted.find_first_of("xXnN") == std::string::npos;
    };
    const auto cellPasses = [&](const std::string& cell) {
        double v = 0, x = 0, y = 0;
        switch (c.test) {
        case CTest::Contains:
        case CTest::NotContains:
            return fold(cell).find(fold(c.text)) != std::string::npos;
        case CTest::Is:
        case CTest::IsNot:
            return fold(cell) == fold(c.text);
        case CTest::Regex:
        case CTest::NotRegex:
            return std::regex_search(
                cell, std::regex(c.text, c.ignoreCase ? std::regex::ECMAScript | std::regex::icase
                                                      : std::regex::ECMAScript));
        case CTest::OneOf:
            for (const std::string& item : c.list)
                if (fold(cell) == fold(item))
                    return true;
            return false;
        case CTest::Drops:
            return fold(cell).find("[" + fold(c.text) + "];") != std::string::npos;
        default:
            break;
        }
        if (!number(cell, v))
            return false;
        number(c.text, x);
        switch (c.test) {
        case CTest::NumberEquals:
            return v == x;
        case CTest::NumberNotEquals:
            return v != x;
        case CTest::Less:
            return v < x;
        case CTest::LessOrEqual:
            return v <= x;
        case CTest::Greater:
            return v > x;
        case CTest::GreaterOrEqual:
            return v >= x;
        default:
            number(c.upTo, y);
            return v >= std::min(x, y) && v <= std::max(x, y);
        }
    };
    size_t first = static_cast<size_t>(c.column), end = first + 1;
    if (c.test == CTest::Drops) {
        first = kFirstDropListColumn;
        end = kLastDropListColumn + 1;
    } else if (c.column == Condition::kAnyColumn) {
        first = 0;
        end = t.colCount();
    }
    bool some = false;
    for (size_t col = first; col < end; ++col)
        some = some || cellPasses(t.cell(r, col));
    return some != isNegatedTest(c.test);
}

} // namespace

// Random tables and random conditions: the prepared, parallel evaluation passes exactly the rows
// the plain reading passes.
TEST(ConditionEvaluation, AgreesWithAPlainReadingOnGeneratedTables) {
    std::mt19937 random(20261213);
    const auto pick = [&](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
    };
    const std::vector<std::string> cells{"orc",
                                         "Orc_grunt",
                                         "60",
                                         "60.5",
                                         "1,5",
                                         "-3",
                                         "",
                                         "1e9",
                                         "abc",
                                         "ORC",
                                         "12ab",
                                         "\u00e9t\u00e9",
                                         "{{[adena];1;2;100}}",
                                         "{{{{[Small_Shield];1;1;50}};70}}"};
    const std::vector<std::string> texts{"orc", "ORC", "60", "1,5", "-3", "a", "", "\u00e9"};
    const std::vector<std::string> numbers{"60", "1,5", "-3", "0", "1e9", "60.5"};
    const std::vector<std::string> patterns{"^or", "[0-9]+$", "c$", "grunt|abc", "^$", "1"};
    const std::vector<std::string> items{"adena", "small_shield", "Adena"};
    for (int round = 0; round < 40; ++round) {
        std::vector<Table::Row> records;
        const size_t count = std::uniform_int_distribution<size_t>(0, 300)(random);
        for (size_t r = 0; r < count; ++r) {
            Table::Row row(24);
            for (std::string& cell : row)
                cell = pick(cells);
            records.push_back(row);
        }
        const Table t = npcTable(records);
        std::vector<Condition> conditions(std::uniform_int_distribution<size_t>(1, 3)(random));
        for (Condition& c : conditions) {
            c.test = static_cast<CTest>(std::uniform_int_distribution<int>(0, 14)(random));
            c.column = std::uniform_int_distribution<int>(-1, 23)(random);
            c.ignoreCase = random() % 2 == 0 && !isNumericTest(c.test);
            if (isNumericTest(c.test)) {
                c.text = pick(numbers);
                c.upTo = pick(numbers);
            } else if (c.test == CTest::Regex || c.test == CTest::NotRegex) {
                c.text = pick(patterns);
            } else if (c.test == CTest::Drops) {
                c.text = pick(items);
            } else if (c.test == CTest::OneOf) {
                c.list = {pick(texts), pick(texts)};
            } else {
                c.text = pick(texts);
            }
        }
        ConditionMatcher matcher(t);
        const std::vector<char> flags = matcher.match(conditions);
        ASSERT_EQ(matcher.failure(), "");
        for (size_t r = 1; r < t.rowCount(); ++r) {
            bool want = true;
            for (const Condition& c : conditions)
                want = want && naivePasses(c, t, r);
            ASSERT_EQ(flags[r] != 0, want) << "row " << r << ": " << printConditions(conditions, t);
        }
    }
}

TEST(ConditionEvaluation, RowsPassingNameTheirScopeAndRefuseWhatCannotRun) {
    const Table t = npcTable({Table::Row{"", "orc", "warrior", "1", "70"},
                              Table::Row{"", "bat", "warrior", "2", "x"},
                              Table::Row{"", "elf", "warrior", "3", "20"}});
    const RowSubset subset = rowsPassing(t, {parseCondition("level > 60", t)}, "that pass --where");
    EXPECT_EQ(subset.rowsOf(t), (std::vector<size_t>{1}));
    VectorLog log;
    subset.logScope(t, log);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"applied to 1 of 3 records that pass --where"}));

    const Condition badBound = on(4, CTest::Greater, "x");
    EXPECT_THROW(rowsPassing(t, {badBound}, ""), ExpectedProblem);
    // A pattern too costly on a cell chooses nothing rather than passing a partial answer.
    Table costly = npcTable({Table::Row{"", std::string(40, 'a') + "!"}});
    const Condition catastrophic = on(1, CTest::Regex, "(\\w+)+$");
    ConditionMatcher matcher(costly);
    matcher.setLimits({1000, MatchLimits::kTimeBudget});
    const std::vector<char> flags = matcher.match({catastrophic});
    EXPECT_EQ(matcher.failure(),
              "the expression is too costly on record " + std::string(40, 'a') + "!'s Name");
    EXPECT_EQ(flags, (std::vector<char>{0, 1}));
}
