/*
 * Tests the table sort, the name search and the clean-up operations (duplicate finding, drop
 * number checks, rounding and filling) on small NPC tables built in memory. Each operation returns
 * a TableEdit, which the tests apply with applyEdit and then read back column by column; where it
 * matters they revert it and compare dumpTable before and after. An operation that fails must
 * either throw and leave the table exactly as dumpTable showed it, or log its error and hand back
 * an edit that changes no cell.
 */
#include "app/errors.h"
#include "editing/cleanup.h"
#include "records/table/tablesort.h"

#include <gtest/gtest.h>

using namespace aethrian;

namespace {

// Records of (name, id, value in column 4).
Table table(const std::vector<std::array<std::string, 3>>& rows, size_t cols = 22) {
    // Row 0 is an empty header row and records start at row 1, which is why column() and the
    // searches count from 1.
    Table t;
    t.setColCount(cols);
    t.setRowCount(1);
    for (const auto& r : rows) {
        // Every other cell of a record stays empty; the default 22 columns reach column 21, the
        // highest one the drop tests write.
        Table::Row row(cols);
        row[1] = r[0];
        row[3] = r[1];
        row[4] = r[2];
        t.appendRow(row);
    }
    return t;
}

std::vector<std::string> column(const Table& t, size_t c) {
    std::vector<std::string> out;
    // Starts at 1 to leave out the header row.
    for (size_t r = 1; r < t.rowCount(); ++r)
        out.push_back(t.cell(r, c));
    return out;
}

} // namespace

TEST(TableSort, RulesAndRoundTrip) {
    Table t = table({{"b", "10", "10"}, {"a", "9", "1,25"}, {"C", "11", "0.5"}});
    // Ids 10, 9 and 11 sort as numbers, so 9 comes before 10 rather than after it as text would.
    applyEdit(t, sortTable(t, 3, npcSortRule(3), ','));
    EXPECT_EQ(column(t, 3), (std::vector<std::string>{"9", "10", "11"}));
    for (char divider : {',', '.'}) {
        Table u = t;
        // After the id sort the column reads 1,25 then 10 then 0.5; with either divider the
        // expected order is 0.5, 1.25, 10, with 1,25 reading back as 1.25.
        applyEdit(u, sortTable(u, 4, npcSortRule(4), divider));
        EXPECT_EQ(column(u, 4), (std::vector<std::string>{"0.5", "1.25", "10"})) << divider;
    }
    Table names = table({{"b", "1", "b"}, {"a", "2", "a"}, {"C", "3", "C"}});
    applyEdit(names, sortTable(names, 1, npcSortRule(1), ','));
    EXPECT_EQ(column(names, 1), (std::vector<std::string>{"a", "b", "C"})); // ignoring case
    // The same letters in column 4 keep capitals first, so C sorts before a and b there.
    applyEdit(names, sortTable(names, 4, npcSortRule(4), ','));
    EXPECT_EQ(column(names, 4), (std::vector<std::string>{"C", "a", "b"})); // capitals first
    // Equal keys end where the quicksort's exchanges put them, not in file order.
    Table same = table({{"a", "1", ""}, {"b", "2", ""}, {"c", "3", ""}, {"d", "4", ""}});
    // Four empty keys end as c, d, a, b: the sort keeps no stable order, so any change to its
    // exchanges changes this expectation.
    applyEdit(same, sortTable(same, 4, npcSortRule(4), ','));
    EXPECT_EQ(column(same, 1), (std::vector<std::string>{"c", "d", "a", "b"}));
    // A mixed column sorts without reading outside the rows, whatever the pairs answer.
    Table mixed = table({{"x", "1", "9a"},
                         {"y", "2", "10"},
                         {"z", "3", "9.5"},
                         {"w", "4", "abc"},
                         {"v", "5", "2"}});
    // The edit is only built, never applied; the record count shows that building it still left
    // all five rows.
    EXPECT_NO_THROW(sortTable(mixed, 4, SortRule::ByValue, ','));
    EXPECT_EQ(mixed.recordCount(), 5u);
    // A numeric sort that fails changes nothing.
    Table items = table({{"a", "2", ""}, {"b", "x", ""}, {"c", "1", ""}});
    const std::string before = dumpTable(items);
    // The id x makes the numeric item sort throw OperationError before any cell moves, as the dump
    // comparison checks.
    EXPECT_THROW(sortTable(items, 3, itemSortRule(3), ','), OperationError);
    EXPECT_EQ(dumpTable(items), before);
    // Undo restores the order.
    Table u = table({{"b", "2", ""}, {"a", "1", ""}});
    const std::string orig = dumpTable(u);
    const TableEdit e = sortTable(u, 1, npcSortRule(1), ',');
    applyEdit(u, e);
    // revertEdit puts back every cell applyEdit moved, so the dump matches the one taken before
    // sorting.
    revertEdit(u, e);
    EXPECT_EQ(dumpTable(u), orig);
}

TEST(TableSort, SearchFindsSubstringsCaseSensitively) {
    const Table t = table({{"big_orc", "1", ""}, {"orc", "2", ""}, {"orc_grunt", "3", ""}});
    // Row numbers count from 1 and 0 means no match: orc first occurs inside big_orc at row 1, and
    // a search from row 2 finds orc itself.
    EXPECT_EQ(findName(t, "orc"), 1u);
    EXPECT_EQ(findName(t, "orc", 2), 2u);
    EXPECT_EQ(findName(t, "Orc"), 0u);
    // Row 4 is past the three records, so the search finds nothing.
    EXPECT_EQ(findName(t, "grunt", 4), 0u);
    EXPECT_EQ(findName(t, "Name"), 0u);
    // Even when asked to start at 0, the header's "Name" is never a match.
    EXPECT_EQ(findName(table({{"hamster", "1", ""}}), "am", 0), 1u);
}

TEST(CleanUp, FindDuplicatesByNameAndId) {
    Table t = table({{"wolf", "5", ""}, {"bat", "7", ""}, {"wolf", "6", ""}, {"orc", "7", ""}});
    VectorLog log;
    // The log pairs bat with orc, both id 7, and after applying the edit the ids read 5, 6, 7, 7,
    // so the edit also orders the rows by id; revertEdit brings back the file order.
    const TableEdit edit = findDuplicates(t, ',', log);
    applyEdit(t, edit);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"wolf (ID:6) is a duplicate of wolf(ID:5)",
                                                   "bat (ID:7) is a duplicate of orc(ID:7)",
                                                   "Found 2 duplicates"}));
    EXPECT_EQ(column(t, 3), (std::vector<std::string>{"5", "6", "7", "7"}));
    revertEdit(t, edit);
    EXPECT_EQ(column(t, 1), (std::vector<std::string>{"wolf", "bat", "wolf", "orc"}));

    Table one = table({{"a", "1", ""}});
    log.lines.clear();
    // A single record has nothing to match, and the count line still appears.
    applyEdit(one, findDuplicates(one, ',', log));
    EXPECT_EQ(log.lines, std::vector<std::string>{"Found 0 duplicates"});

    Table bad = table({{"b", "x", ""}, {"a", "1", ""}});
    const std::string before = dumpTable(bad);
    // The id x is not a number, so the search throws and the dump shows no change.
    EXPECT_THROW(findDuplicates(bad, ',', log), OperationError);
    EXPECT_EQ(dumpTable(bad), before);
}

TEST(CleanUp, DropNumberErrorsRoundAndFill) {
    Table t = table({{"a", "9", "2.5"}, {"b", "8", "-2.5"}, {"c", "7", "7"}});
    // Column 19 holds the flat list the checker reads: adena's min and max of 0 make it wrong, and
    // sword's 0.05 chance makes it poor.
    t.setCell(1, 19, "{{[adena];0;0;70};{[sword];1;1;0.05}}");
    t.setCell(2, 19, "{{[x];1;1;0.1}}");
    // The 0.1 chance in row 2 and the 0.01 group chance in column 21 produce no line, as the four
    // expected lines show.
    t.setCell(2, 21, "{{{{[sword];1;1;100}};0.01}}");
    VectorLog log;
    findDropNumberErrors(t, ',', log);
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{
                  "Searching wrong drops numbers...", "  NPC ID: 9 wrong values in object adena",
                  "    info: npc id 9 have poor drops on item sword", "done."}));
    log.lines.clear();
    // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    applyEdit(t, roundColumn(t, 4, ',', log));
    EXPECT_EQ(column(t, 4), (std::vector<std::string>{"3", "-3", "7"}));
    log.lines.clear();
    const std::string before = dumpTable(t);
    // Column 1 holds names, so the first cell that does not read as a number is logged by its text
    // and the returned edit changes no cell.
    applyEdit(t, roundColumn(t, 1, ',', log));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Rounding to INTEGER...",
                                                   "Error occured on id:a", "DONE"}));
    EXPECT_EQ(dumpTable(t), before);
    // An empty text fills the cell of every record.
    applyEdit(t, fillColumn(t, 21, ""));
    EXPECT_EQ(column(t, 21), (std::vector<std::string>{"", "", ""}));
    // A TAB or a line break would split the record on saving: refused, nothing changed. The
    // Unicode line ends are named.
    const std::pair<const char*, const char*> broken[] = {
        {"a\tb=1", kCellBreakMessage},
        {"x\ny", kCellBreakMessage},
        {"x\r", kCellBreakMessage},
        {"5\u2028x", "A cell cannot hold a line break (U+2028)"},
        {"\u2029", "A cell cannot hold a line break (U+2029)"}};
    for (const auto& [text, message] : broken) {
        try {
            // fillColumn throws before it returns an edit, so column 21 stays empty after every
            // refusal.
            fillColumn(t, 21, text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const ExpectedProblem& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
    EXPECT_EQ(column(t, 21), (std::vector<std::string>{"", "", ""}));
    // NEL ends no line for the reader, and the other characters of that block stay allowed.
    applyEdit(t, fillColumn(t, 21, "a\u0085b\u2027\u202A"));
    EXPECT_EQ(t.cell(1, 21), "a\u0085b\u2027\u202A");
}

TEST(CleanUp, RoundIsAllOrNothingWhereverTheBadCellIs) {
    // A cell that is not a number, first, in the middle or last: the error line and no cell
    // changed; otherwise every cell rounded half away from zero.
    struct Case {
        std::vector<std::string> cells;
        std::vector<std::string> after;
        std::vector<std::string> log;
    };
    const std::vector<std::string> ok{"Rounding to INTEGER...", "DONE"};
    const Case cases[] = {
        {{"2.5", "-2.5", "7,4"}, {"3", "-3", "7"}, ok},
        {{"x", "2.5", "1.5"},
         {"x", "2.5", "1.5"},
         {"Rounding to INTEGER...", "Error occured on id:x", "DONE"}},
        {{"2.5", "x", "1.5"},
         {"2.5", "x", "1.5"},
         {"Rounding to INTEGER...", "Error occured on id:x", "DONE"}},
        {{"2.5", "1.5", ""},
         {"2.5", "1.5", ""},
         {"Rounding to INTEGER...", "Error occured on id:", "DONE"}},
        {{"2.5", "1.2.3", "4"},
         {"2.5", "1.2.3", "4"},
         {"Rounding to INTEGER...", "Error occured on id:1.2.3", "DONE"}},
    };
    for (const Case& c : cases) {
        // The case's cells go into column 4 of three records; a cell that fails is placed first,
        // in the middle or last across the cases.
        Table t = table({{"a", "1", c.cells[0]}, {"b", "2", c.cells[1]}, {"c", "3", c.cells[2]}});
        VectorLog log;
        const TableEdit edit = roundColumn(t, 4, ',', log);
        // Where a cell fails, the returned edit is empty, so applying and reverting it both leave
        // the cells as given.
        applyEdit(t, edit);
        // With the comma divider 7,4 rounds to 7; an empty cell or 1.2.3 fails just as x does, and
        // the log shows the cell's text after id:.
        EXPECT_EQ(column(t, 4), c.after) << c.cells[1];
        EXPECT_EQ(log.lines, c.log) << c.cells[1];
        revertEdit(t, edit);
        EXPECT_EQ(column(t, 4), c.cells) << c.cells[1];
    }
}

TEST(CleanUp, DropNumberErrorsForEitherAmountBelowOneAndChancesBelowATenth) {
    struct Case {
        const char* entry;
        bool wrong, poor;
    };
    // An entry is wrong when its min or max is below 1 (0, 0.5, or 0,9 read with the comma
    // divider) and poor when its chance is below 0.1; a chance of exactly 0.1 is neither.
    const Case cases[] = {
        {"{{[x];1;1;0.1}}", false, false}, {"{{[x];0;1;5}}", true, false},
        {"{{[x];1;0;5}}", true, false},    {"{{[x];0.5;2;5}}", true, false},
        {"{{[x];2;0,9;5}}", true, false},  {"{{[x];1;1;0.09}}", false, true},
        {"{{[x];0;0;0.01}}", true, true},
    };
    for (const Case& c : cases) {
        Table t = table({{"a", "9", ""}});
        t.setCell(1, 19, c.entry);
        VectorLog log;
        findDropNumberErrors(t, ',', log);
        std::vector<std::string> expected{"Searching wrong drops numbers..."};
        if (c.wrong)
            expected.push_back("  NPC ID: 9 wrong values in object x");
        if (c.poor)
            expected.push_back("    info: npc id 9 have poor drops on item x");
        expected.push_back("done.");
        EXPECT_EQ(log.lines, expected) << c.entry;
    }
}
