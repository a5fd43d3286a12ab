/*
 * Tests the condition language: reading a text into a Condition against a table's header, printing
 * it back, suggesting the nearest header keys, and evaluating conditions over rows with
 * ConditionMatcher and rowsPassing. npcTable builds the header every test reads keys from, with
 * row 0 as the header and records after it. parsed() turns any text into either its printed
 * condition or "error " plus the ExpectedProblem message, so one list of pairs covers successes
 * and errors alike. Round-trip tests check that print-then-parse returns an equal Condition, while
 * naivePasses restates each test cell by cell so that the matcher's results on random tables can
 * be compared with it.
 */
#include "app/errors.h"
#include "fuzzchecks.h"
#include "records/conditions/condition.h"
#include "records/conditions/conditionmatch.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <set>

using namespace aethrian;
using CTest = Condition::Test;

namespace {

// An NPC-like table of 24 columns: level, acquire_exp_rate and the drop lists at 18 to 21 where
// the npcdata file has them, a key written twice (param_x at 7 and 8) and one column without a key.
Table npcTable(const std::vector<Table::Row>& records = {}) {
    // Column 0 stays an empty string. Columns 1 to 3 take the fixed words that the language's
    // name, type and id reach.
    Table::Row header(24);
    header[1] = "Name";
    header[2] = "Type";
    header[3] = "ID";
    // Every column from 4 first gets a distinct default key, such as "param_11" for column 11, so
    // the assignments below override only the columns they name.
    for (size_t c = 4; c < header.size(); ++c)
        header[c] = "param_" + std::to_string(c);
    header[4] = "level";
    header[5] = "acquire_exp_rate";
    header[6] = "acquire_sp";
    // Two columns share one key, so the cases expect "param_x" to read and print as a key while
    // "8" stays a column number.
    header[7] = header[8] = "param_x";
    // A column with an empty key can only be reached by its number, as "9 is a" shows.
    header[9] = "";
    // This key spells the language's own word "name", which means column 1, so column 10 is
    // reached as "10".
    header[10] = "name";
    header[18] = "additional_make_list";
    header[19] = "corpse_make_list";
    header[20] = "ex_item_drop_list";
    header[21] = "additional_make_multi_list";
    // The header becomes row 0 and the given records follow it, so record indices in the tests
    // start at 1.
    std::vector<Table::Row> rows{header};
    rows.insert(rows.end(), records.begin(), records.end());
    Table t;
    t.adoptRows(rows, header.size());
    return t;
}

// Builds a Condition directly, without the parser, so a test can hold conditions the parser would
// refuse, such as Greater with the bound "x".
Condition on(int column, CTest test, std::string text) {
    Condition c;
    c.column = column;
    c.test = test;
    c.text = std::move(text);
    return c;
}

// Each call parses against an npcTable with no records. Only ExpectedProblem is caught, so any
// other exception still fails the test.
std::string parsed(const std::string& text) {
    const Table t = npcTable();
    try {
        // A text that reads comes back in its printed form, for example "4 = 5" becomes "level =
        // 5" because column 4's key is unique.
        return printCondition(parseCondition(text, t), t);
    } catch (const ExpectedProblem& e) {
        // The message carries a 0-based character offset. In "level >== 60" the second '=' sits at
        // offset 8, giving "error at column 8".
        return std::string("error ") + e.what();
    }
}

} // namespace

TEST(ConditionParse, TextsReadAsTheirConditionOrTheirError) {
    // Offsets count characters, not bytes. In "name is éé x" the x sits at 11 although each é
    // takes two bytes in UTF-8.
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
        {"level > 1 and type is a",
         "error at column 10: one condition at a time: give 'type is a' on its own (a --where, "
         "or an entry of a where list, for each)"},
        {"name is and", "name is \"and\""},
        {"level in 5..1", "error at column 9: 5..1 is empty; did you mean 1..5?"},
        {"level in 1,5..-2", "error at column 9: 1,5..-2 is empty; did you mean -2..1,5?"},
        {"level in 2..2", "level in 2..2"},
        // The empty pattern matches every cell.
        {"any ~ \"\"", "any ~ \"\""},
    };
    // Streaming the input makes a failing case name the text that produced it.
    for (const auto& [text, want] : cases)
        EXPECT_EQ(parsed(text), want) << text;
}

// "and" is the only joiner the shown cases accept: "or" and a trailing "and" both throw, and a
// blank text gives an empty list.
TEST(ConditionParse, SeveralConditionsJoinWithAnd) {
    const Table t = npcTable();
    const std::vector<Condition> all = parseConditions("level > 60 and drops adena", t);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(printConditions(all, t), "level > 60 and drops adena");
    EXPECT_TRUE(parseConditions("  ", t).empty());
    EXPECT_THROW(parseConditions("level > 60 or drops adena", t), ExpectedProblem);
    EXPECT_THROW(parseConditions("level > 60 and", t), ExpectedProblem);
}

// A skill table's keys keep the blanks around their "=", and its columns 2 and 3 are its own.
TEST(ConditionParse, KeysBetweenBlanksAreReadAndPrintedWithout) {
    // A header-only table: column 0 is a blank and the keys at 2 to 4 carry blanks around them,
    // which must be trimmed both when reading and when printing.
    Table skills;
    skills.adoptRows({{" ", "Name", "skill_name ", "skill_id ", " level "}}, 5);
    EXPECT_EQ(printCondition(parseCondition("skill_id = 3", skills), skills), "skill_id = 3");
    EXPECT_EQ(printCondition(parseCondition("2 contains x", skills), skills),
              "skill_name contains x");
    // "type" reaches column 2, and since that column has a key of its own it prints as
    // "skill_name" rather than "type".
    EXPECT_EQ(printCondition(parseCondition("type contains x", skills), skills),
              "skill_name contains x");
    // A misspelt key is matched against the trimmed key, so the suggestion carries no trailing
    // blank.
    EXPECT_EQ(nearestKeys("skil_id", skills, 1), (std::vector<std::string>{"skill_id"}));
}

TEST(ConditionParse, NearestKeysComeFirst) {
    // Worked distances: "acquire_exp" is 2 edits from "acquire_sp" (drop e, change x to s) and 5
    // from "acquire_exp_rate" (add "_rate"), so acquire_sp comes first.
    const Table t = npcTable();
    EXPECT_EQ(nearestKeys("acquire_exp", t, 2),
              (std::vector<std::string>{"acquire_sp", "acquire_exp_rate"}));
}

// The suggestion walks keys by length and stops early; below its cap it must give exactly what
// comparing every key would: the nearest, earlier columns first on ties, repeats (in any case)
// once. Random headers over a small alphabet make many ties and repeats.
TEST(ConditionParse, NearestKeysAgreeWithComparingEveryKey) {
    // Case-folded Levenshtein distance with a single row. diagonal holds the previous row's value
    // at j-1 before row[j] is overwritten. For example, "ab" against "B" gives 1.
    const auto distance = [](std::string a, std::string b) {
        for (auto* s : {&a, &b})
            for (char& c : *s)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::vector<size_t> row(b.size() + 1);
        for (size_t j = 0; j <= b.size(); ++j)
            row[j] = j;
        for (size_t i = 1; i <= a.size(); ++i) {
            size_t diagonal = row[0];
            row[0] = i;
            for (size_t j = 1; j <= b.size(); ++j) {
                const size_t above = row[j];
                row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
                diagonal = above;
            }
        }
        return row[b.size()];
    };
    // A fixed seed keeps the 300 rounds identical from run to run.
    std::mt19937 rng(3);
    // Draws a word of 1 to `most` characters from five letters, mixing cases so that case-folded
    // repeats are common.
    const auto word = [&](size_t most) {
        std::string w(1 + rng() % most, 'a');
        for (char& c : w)
            c = "abAB_"[rng() % 5];
        return w;
    };
    for (int round = 0; round < 300; ++round) {
        // The reference candidates are "name", "type" and "id", then the header from column 2 on.
        // "Type" and "ID" therefore fold into repeats and are dropped, and "Name" is covered by
        // "name".
        Table::Row header{"", "Name", "Type", "ID"};
        for (size_t n = rng() % 40; n > 0; --n)
            header.push_back(word(8));
        Table t;
        t.adoptRows({header}, header.size());
        const std::string field = word(9);
        const size_t count = 1 + rng() % 5;
        std::vector<std::pair<size_t, std::string>> all;
        std::set<std::string> seen;
        std::vector<std::string> keys{"name", "type", "id"};
        keys.insert(keys.end(), header.begin() + 2, header.end());
        for (const std::string& k : keys) {
            std::string folded = k;
            for (char& c : folded)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            // Only the first spelling of each case-folded key is kept, which gives repeats once
            // and at their earliest position.
            if (seen.insert(folded).second)
                all.emplace_back(distance(field, k), k);
        }
        // stable_sort keeps candidates with equal distance in column order, the tie rule
        // nearestKeys must match.
        std::stable_sort(all.begin(), all.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<std::string> expected;
        for (size_t i = 0; i < all.size() && i < count; ++i)
            expected.push_back(all[i].second);
        // count ranges from 1 to 5, so both short and long answers are compared.
        EXPECT_EQ(nearestKeys(field, t, count), expected) << field;
    }
    // 100,000 keys of the name's length, none near it: answered (by the cap) with keys of it.
    Table::Row wide{"", "Name", "Type", "ID"};
    // Keys run "k1000000", "k1000001" and so on. Each has 8 characters and differs from "zzzzzzzz"
    // in every position, as does every fixed word, so all candidates tie.
    for (size_t c = 0; c < 100000; ++c)
        wide.push_back("k" + std::to_string(1000000 + c));
    Table t;
    t.adoptRows({wide}, wide.size());
    // With no count given, the call must still return exactly 3 keys despite 100,000 tied
    // candidates.
    EXPECT_EQ(nearestKeys("zzzzzzzz", t).size(), 3u);
}

// Every condition the filter bar can hold (its ten tests on any column, its texts, either case)
// prints as a text that reads back as the same condition.
TEST(ConditionRoundTrip, EveryFilterBarConditionReadsBack) {
    const Table t = npcTable();
    const std::vector<std::string> texts{
        "orc",           "orc grunt", "say \"hi\"", "a\\b", "not", "and", "[x]", "a,b",
        "\u00e9l\u00e9", "/i",        "-1,5",       "60",   "1e9", " 7 ", ".5",  "\t"};
    size_t checked = 0;
    // Walks every test value from the first up to Between in enum order.
    for (int test = 0; test <= static_cast<int>(CTest::Between); ++test) {
        for (int column : {Condition::kAnyColumn, 1, 2, 3, 4, 5, 7, 8, 9, 10, 19, 23}) {
            for (const std::string& text : texts) {
                for (bool ignoreCase : {false, true}) {
                    Condition c;
                    c.column = column;
                    c.test = static_cast<CTest>(test);
                    c.text = text;
                    // Case folding is only set on text tests, matching what the bar allows.
                    c.ignoreCase = ignoreCase && !isNumericTest(c.test);
                    if (c.test == CTest::Between)
                        c.upTo = "99"; // the bar puts a range low end first
                    // A low end above 99 would make the range empty, which the parser rejects (as
                    // with "5..1"), so such pairs cannot round-trip.
                    if (c.test == CTest::Between && conditionNumber(text) > 99.0)
                        continue;
                    // Conditions that ConditionMatcher::problem reports cannot be run, so they are
                    // not expected to read back.
                    if (!ConditionMatcher::problem(c).empty() ||
                        (isNumericTest(c.test) && c.text != text))
                        continue;
                    if (isNumericTest(c.test) && text.find(' ') != std::string::npos)
                        continue; // the bar trims its bounds before they reach a condition
                    const std::string printed = printCondition(c, t);
                    // Comparison uses Condition's operator==, so every field, including upTo and
                    // ignoreCase, must survive printing.
                    EXPECT_EQ(parseCondition(printed, t), c) << printed;
                    ++checked;
                }
            }
        }
    }
    // Guards against the skips above quietly removing almost every case.
    EXPECT_GT(checked, 1000u);
}

// Texts made of the language's own words and characters: whatever reads prints and reads back as
// the same conditions (the fuzz target's invariant, on inputs likely to read).
TEST(ConditionRoundTrip, RandomTextsThatReadPrintAndReadBack) {
    // Pieces mix keys, tests, quotes, backslashes, brackets, blanks, a tab and a two-byte
    // character, so many joined texts are close to valid.
    const std::vector<std::string> pieces{
        "level", "name", "type",     "id",  "any", "drops", "param_x", "5",  "19", "and",
        "not",   "is",   "contains", "in",  "~",   "!~",    "=",       "!=", "<",  "<=",
        ">",     ">=",   "/i",       " ",   " ",   "\"",    "\\",      "[",  "]",  ",",
        "..",    "1,5",  "-3",       "orc", "a b", "\t",    "\u00e9",  "x"};
    std::mt19937 random(7);
    const Table table = npcTable();
    size_t read = 0;
    for (int i = 0; i < 8000; ++i) {
        std::string text;
        const size_t count = 1 + random() % 8;
        for (size_t k = 0; k < count; ++k)
            text += pieces[random() % pieces.size()];
        // Every text is passed to the fuzz check as raw bytes, whether or not it reads.
        fuzz::checkConditions(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
        try {
            // Only the count of texts that read is kept here. The read-back invariant itself is
            // checked inside the fuzz call above.
            parseConditions(text, table);
            ++read;
        } catch (const ExpectedProblem&) {
        }
    }
    EXPECT_GT(read, 100u); // enough of them read for the invariant to mean something
}

namespace {

// The conditions' meaning written out plainly, one record and one cell at a time.
bool naivePasses(const Condition& c, const Table& t, size_t r) {
    // Folding lowers ASCII A to Z only, so a character such as é is compared as is even under /i.
    const auto fold = [&](std::string s) {
        if (c.ignoreCase)
            for (char& ch : s)
                ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
        return s;
    };
    // When the text has no '.', commas become dots, so "1,5" reads as 1.5 while "60.5" keeps its
    // dot. Blank-led, partly read and x/X/n/N texts are refused; "12ab" fails because strtod stops
    // after "12".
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
    // Text tests return at once. NotContains, IsNot and NotRegex return the positive answer here,
    // and the inversion happens once over the whole scope below.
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
            // A drop list holds "[item];" entries, so "{{[adena];1;2;100}}" passes "drops adena"
            // and, with /i, "drops Adena".
            return fold(cell).find("[" + fold(c.text) + "];") != std::string::npos;
        default:
            break;
        }
        // A cell that is not a number fails every numeric test, including NumberNotEquals, so
        // "abc" does not pass "!= 60".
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
            // Between orders its two bounds, so text "60" with upTo "-3" passes cells from -3 to
            // 60.
            number(c.upTo, y);
            return v >= std::min(x, y) && v <= std::max(x, y);
        }
    };
    // The scope is one column, the drop-list columns for Drops, or every column for the any
    // column.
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
    // "Any cell passes" is inverted for negated tests, so "any not contains orc" passes only when
    // no cell contains orc.
    return some != isNegatedTest(c.test);
}

} // namespace

// Random tables and random conditions: the prepared, parallel evaluation passes exactly the rows
// the plain reading passes.
TEST(ConditionEvaluation, AgreesWithAPlainReadingOnGeneratedTables) {
    // A fixed seed makes any mismatch reproducible.
    std::mt19937 random(20261213);
    const auto pick = [&](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random)];
    };
    // Cells mix letter cases, numbers with either divider, an empty cell, partial numbers and both
    // drop-list forms.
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
        // From 0 to 300 records, so a table with only a header is also checked.
        const size_t count = std::uniform_int_distribution<size_t>(0, 300)(random);
        for (size_t r = 0; r < count; ++r) {
            Table::Row row(24);
            for (std::string& cell : row)
                cell = pick(cells);
            records.push_back(row);
        }
        const Table t = npcTable(records);
        // One to three conditions, all of which a row must pass, mirroring the naive reading's use
        // of &&.
        std::vector<Condition> conditions(std::uniform_int_distribution<size_t>(1, 3)(random));
        for (Condition& c : conditions) {
            c.test = static_cast<CTest>(std::uniform_int_distribution<int>(0, 14)(random));
            c.column = std::uniform_int_distribution<int>(-1, 23)(random);
            // Only text tests may ignore case, as the parser requires.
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
        // match runs the whole list and returns one flag per table row. failure() must stay empty,
        // because none of these patterns is costly.
        ConditionMatcher matcher(t);
        const std::vector<char> flags = matcher.match(conditions);
        ASSERT_EQ(matcher.failure(), "");
        // Row 0 is the header, so comparison starts at the first record.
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
    // Row 1 has level 70 and passes. Row 2's "x" is not a number and row 3's 20 is too low.
    const RowSubset subset = rowsPassing(t, {parseCondition("level > 60", t)}, "that pass --where");
    EXPECT_EQ(subset.rowsOf(t), (std::vector<size_t>{1}));
    VectorLog log;
    subset.logScope(t, log);
    // The scope line counts records without the header: 1 of 3.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"applied to 1 of 3 records that pass --where"}));

    const Condition badBound = on(4, CTest::Greater, "x");
    // A non-numeric bound cannot be compared, so rowsPassing throws rather than choosing rows.
    EXPECT_THROW(rowsPassing(t, {badBound}, ""), ExpectedProblem);
    // The empty pattern matches every cell, in either of the library's two widths.
    for (const char* cell : {"", "\u00e9"}) {
        const Table one = npcTable({Table::Row{"", cell}});
        EXPECT_EQ(rowsPassing(one, {parseCondition("name ~ \"\"", one)}, "").rowsOf(one),
                  (std::vector<size_t>{1}));
    }
    // A pattern too costly on a cell chooses nothing rather than passing a partial answer.
    Table costly = npcTable({Table::Row{"", std::string(40, 'a') + "!"}});
    // "(\w+)+$" against forty word characters and a closing "!" can never match, and backtracking
    // through nested groups grows exponentially with length.
    const Condition catastrophic = on(1, CTest::Regex, "(\\w+)+$");
    ConditionMatcher matcher(costly);
    // Tight limits make the matcher stop on this cell instead of running to the end.
    matcher.setLimits({1000, MatchLimits::kTimeBudget});
    const std::vector<char> flags = matcher.match({catastrophic});
    // The failure names the record by its Name cell and states which column the expression ran on.
    EXPECT_EQ(matcher.failure(),
              "the expression is too costly on record " + std::string(40, 'a') + "!'s Name");
    EXPECT_EQ(flags, (std::vector<char>{0, 1}));
}
