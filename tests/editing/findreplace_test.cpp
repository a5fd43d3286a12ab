/*
 * Tests find and replace over a small table whose row 0 is the header and column 0 a margin:
 * planning replace-all or single-cell edits, stepping through matches in reading order, going to a
 * record by ID and reading cell numbers. Edits are planned from an unchanged table, then applied
 * and reverted, and the tests check that reverting restores the table exactly. Bad replacement
 * text and empty search text are expected to throw ExpectedProblem before any plan is made.
 */
#include "app/errors.h"
#include "app/numbers.h"
#include "editing/findreplace.h"

#include <gtest/gtest.h>

using namespace aethrian;

namespace {

// Header " ", Name, Type, ID, drop, level; one row per record.
Table npcTable(const std::vector<std::array<std::string, 5>>& rows) {
    // Row 0 takes the header; setRowCount(1) keeps only it, so the appended records become rows 1
    // to 3 with an empty margin cell.
    Table t;
    t.setColCount(6);
    t.row(0) = {" ", "Name", "Type", "ID", "drop", "level"};
    t.setRowCount(1);
    for (const auto& r : rows)
        t.appendRow({"", r[0], r[1], r[2], r[3], r[4]});
    return t;
}

Table sample() {
    // Lower-case orc sits at (1,1), (1,4) and (2,5); Orc_Lord at (2,1) and ORC_tooth at (3,4)
    // differ only in case; porta holds no orc at all.
    return npcTable({{"orc_grunt", "warrior", "20001", "{[orc_tooth];1;2;50}", "5"},
                     {"Orc_Lord", "boss", "20002", "{}", "orc"},
                     {"porta", "warrior", "20003", "{[ORC_tooth];1;1;10}", "12"}});
}

// Defaults are part-of-cell, case kept and every column, npos standing for no column scope.
FindOptions options(std::string find, bool wholeCell = false, bool matchCase = true,
                    size_t column = Table::npos) {
    return {std::move(find), wholeCell, matchCase, column};
}

} // namespace

TEST(ReplaceAll, PartOfCellWholeCellCaseAndScope) {
    const Table t = sample();
    struct Case {
        const char* what;
        FindOptions options;
        std::string expected;
    };
    const Case cases[] = {
        {"part, case kept: only lower-case orc, every occurrence, every column", options("orc"),
         " |Name|Type|ID|drop|level\n"
         "|goblin_grunt|warrior|20001|{[goblin_tooth];1;2;50}|5\n"
         "|Orc_Lord|boss|20002|{}|goblin\n"
         "|porta|warrior|20003|{[ORC_tooth];1;1;10}|12\n"},
        {"part, case ignored", options("orc", false, false),
         " |Name|Type|ID|drop|level\n"
         "|goblin_grunt|warrior|20001|{[goblin_tooth];1;2;50}|5\n"
         "|goblin_Lord|boss|20002|{}|goblin\n"
         "|porta|warrior|20003|{[goblin_tooth];1;1;10}|12\n"},
        {"whole cell: only a cell that is exactly orc", options("orc", true),
         " |Name|Type|ID|drop|level\n"
         "|orc_grunt|warrior|20001|{[orc_tooth];1;2;50}|5\n"
         "|Orc_Lord|boss|20002|{}|goblin\n"
         "|porta|warrior|20003|{[ORC_tooth];1;1;10}|12\n"},
        {"scope: the drop column only", options("orc", false, false, 4),
         " |Name|Type|ID|drop|level\n"
         "|orc_grunt|warrior|20001|{[goblin_tooth];1;2;50}|5\n"
         "|Orc_Lord|boss|20002|{}|orc\n"
         "|porta|warrior|20003|{[goblin_tooth];1;1;10}|12\n"},
    };
    // Each case works on a fresh copy, so one case's edit cannot leak into the next, and reverting
    // must bring back the sample's dump exactly.
    for (const Case& c : cases) {
        Table changed = t;
        const TableEdit edit = planReplaceAll(changed, c.options, "goblin");
        applyEdit(changed, edit);
        EXPECT_EQ(dumpTable(changed), c.expected) << c.what;
        revertEdit(changed, edit);
        EXPECT_EQ(dumpTable(changed), dumpTable(t)) << c.what;
    }
    // Under a filter only the records shown change.
    Table filtered = t;
    // The plan is made on the untouched t and applied to a copy, so the edit only carries
    // positions and texts; RowSubset limits it to rows 2 and 3, leaving row 1's orc.
    applyEdit(filtered,
              planReplaceAll(t, options("orc", false, false), "goblin", RowSubset::shown({2, 3})));
    EXPECT_EQ(dumpTable(filtered), " |Name|Type|ID|drop|level\n"
                                   "|orc_grunt|warrior|20001|{[orc_tooth];1;2;50}|5\n"
                                   "|goblin_Lord|boss|20002|{}|goblin\n"
                                   "|porta|warrior|20003|{[goblin_tooth];1;1;10}|12\n");
    // The edit counts changed cells, not occurrences, and never a cell left as it was.
    EXPECT_EQ(planReplaceAll(t, options("orc", false, false), "goblin").cells.size(), 5u);
    // Replacing 0 with 0 matches cells but changes none, so no cell enters the edit.
    EXPECT_EQ(planReplaceAll(t, options("0"), "0").cells.size(), 0u);
    // In the drop column, row 1 and row 3 hold a 1; row 3's three 1s all become one inside a
    // single cell, so cells[1] is row 3.
    const TableEdit repeated = planReplaceAll(t, options("1", false, true, 4), "one");
    ASSERT_EQ(repeated.cells.size(), 2u);
    EXPECT_EQ(repeated.cells[1].after, "{[ORC_tooth];one;one;one0}");
    // The margin column is never searched in the every-column scope.
    Table margin = sample();
    // Whole-cell orc now matches the margin and row 2's level, but only the level is counted.
    margin.setCell(1, 0, "orc");
    EXPECT_EQ(planReplaceAll(margin, options("orc", true), "x").cells.size(), 1u);
}

TEST(ReplaceAll, RefusesWhatACellCannotHoldBeforePlanning) {
    const Table t = sample();
    // The Unicode line ends are named, since the replacement looks like one line on screen.
    const std::string unicode =
        "The replacement holds a line break (U+2028), which would split the record when it is "
        "saved. Nothing was replaced.";
    const std::pair<const char*, std::string> cases[] = {
        {"a\tb", kReplaceBreakMessage},
        {"a\nb", kReplaceBreakMessage},
        {"a\r", kReplaceBreakMessage},
        {"\r\n", kReplaceBreakMessage},
        {"5\u2028x", unicode},
        {"\u2029", "The replacement holds a line break (U+2029), which would split the record "
                   "when it is saved. Nothing was replaced."},
        {"\u2028\t", kReplaceBreakMessage}};
    for (const auto& [bad, message] : cases) {
        // Both plan functions are run on every bad replacement, so single-cell and replace-all
        // refuse alike.
        for (int one = 0; one < 2; ++one) {
            try {
                if (one)
                    planReplaceCell(t, options("orc"), bad, {1, 1});
                else
                    planReplaceAll(t, options("orc"), bad);
                ADD_FAILURE() << "accepted " << bad;
            } catch (const ExpectedProblem& e) {
                // The last case holds both U+2028 and a TAB, yet expects the general message, so
                // TAB and line-break refusal is reported ahead of the Unicode line-end message.
                EXPECT_EQ(std::string(e.what()), message);
            }
        }
    }
    // An empty search text is refused rather than matching everywhere.
    EXPECT_THROW(planReplaceAll(t, options(""), "x"), ExpectedProblem);
    // A TAB in the text searched for cannot be in a cell: nothing matches, nothing is refused.
    EXPECT_TRUE(planReplaceAll(t, options("\t"), "x").empty());
}

TEST(ReplaceCell, OnlyTheGivenCellWhenItMatchesInScope) {
    const Table t = sample();
    // Positions are {row, column}; {2, 1} is Orc_Lord, matched with case ignored.
    const TableEdit one = planReplaceCell(t, options("orc", false, false), "elf", {2, 1});
    ASSERT_EQ(one.cells.size(), 1u);
    EXPECT_EQ(one.cells[0].after, "elf_Lord");
    EXPECT_TRUE(planReplaceCell(t, options("orc"), "elf", {2, 1}).empty()); // case differs
    // Scoped to column 4, a cell in column 1 is out of scope and yields no edit.
    EXPECT_TRUE(planReplaceCell(t, options("orc", false, true, 4), "elf", {1, 1}).empty());
    EXPECT_TRUE(planReplaceCell(t, options("orc"), "elf", {0, 1}).empty()); // the header
    // Row 9 lies past the last record; the plan is empty rather than throwing.
    EXPECT_TRUE(planReplaceCell(t, options("orc"), "elf", {9, 1}).empty());
}

TEST(FindNext, ReadingOrderWrapsAndVisitsEveryMatchOnce) {
    const Table t = sample();
    const FindOptions any = options("orc", false, false);
    std::vector<std::pair<size_t, size_t>> seen;
    CellPos at{};
    // Starting at {0, 0} the search steps on from the last hit each time; the five hits are every
    // orc in the sample, in reading order.
    for (int i = 0; i < 5; ++i) {
        const std::optional<CellPos> next = findNextCell(t, any, at);
        ASSERT_TRUE(next);
        seen.emplace_back(next->row, next->col);
        at = *next;
    }
    EXPECT_EQ(seen,
              (std::vector<std::pair<size_t, size_t>>{{1, 1}, {1, 4}, {2, 1}, {2, 5}, {3, 4}}));
    EXPECT_EQ(findNextCell(t, any, {3, 4}), (CellPos{1, 1})); // wraps round
    // A lone match is found again from itself; from outside the scope the search starts in the row.
    EXPECT_EQ(findNextCell(t, options("boss"), {2, 2}), (CellPos{2, 2}));
    // From (2,1), outside column 4, the row's own column 4 is still searched first; it holds {} so
    // the hit is (3,4).
    EXPECT_EQ(findNextCell(t, options("orc", false, false, 4), {2, 1}), (CellPos{3, 4}));
    // From (1,5) the search has already passed row 1's column 4, so (1,4) is skipped and (3,4)
    // comes next.
    EXPECT_EQ(findNextCell(t, options("orc", false, false, 4), {1, 5}), (CellPos{3, 4}));
    EXPECT_FALSE(findNextCell(t, options("dragon"), {}));
    EXPECT_FALSE(findNextCell(Table(), options("x"), {})); // one empty row
    // A scope column past the table's width finds nothing.
    EXPECT_FALSE(findNextCell(t, options("orc", false, true, 40), {}));
}

TEST(GoToId, FindsTheRecordTrimmedAndWraps) {
    const Table t = sample();
    EXPECT_EQ(idColumn(t), 3u);
    // Row 0 as a result means no record, since row 0 is the header.
    EXPECT_EQ(findRecordById(t, "20002"), 2u);
    EXPECT_EQ(findRecordById(t, " 20003 "), 3u);
    EXPECT_EQ(findRecordById(t, "2000"), 0u);     // whole IDs only
    // 20001 lies before row 2, so it is found only after wrapping back to row 1.
    EXPECT_EQ(findRecordById(t, "20001", 2), 1u); // from row 2 on, wrapping to the first
    EXPECT_EQ(findRecordById(t, ""), 0u);

    // The skill table: ID under its "skill_id " key, values with blanks, one ID per level.
    Table skills;
    skills.setColCount(4);
    // The ID column is found under a header with a trailing blank, and its values are matched
    // after trimming.
    skills.row(0) = {" ", "Name", "skill_id ", "level "};
    skills.setRowCount(1);
    skills.appendRow({"", "s_a1", " 3 ", " 1 "});
    skills.appendRow({"", "s_b1", " 16 ", " 1 "});
    skills.appendRow({"", "s_a2", " 3 ", " 2 "});
    EXPECT_EQ(idColumn(skills), 2u);
    EXPECT_EQ(findRecordById(skills, "3"), 1u);
    EXPECT_EQ(findRecordById(skills, "3", 2), 3u); // the next level of the same skill
    Table noIds;
    noIds.setColCount(2);
    noIds.row(0) = {" ", "Name"};
    // With no ID header, idColumn gives npos and lookups give 0.
    EXPECT_EQ(idColumn(noIds), Table::npos);
    EXPECT_EQ(findRecordById(noIds, "1"), 0u);
}

TEST(CellNumber, ReadsEitherDecimalPointAndNothingElse) {
    // Results are compared as long double; a comma works as a decimal point too, exponents are
    // read, and surrounding blanks are trimmed.
    EXPECT_EQ(tryReadCellNumber("12"), 12.0L);
    EXPECT_EQ(tryReadCellNumber(" -0.5 "), -0.5L);
    EXPECT_EQ(tryReadCellNumber("3,25"), 3.25L);
    EXPECT_EQ(tryReadCellNumber("1E3"), 1000.0L);
    EXPECT_EQ(tryReadCellNumber("2,5e2"), 250.0L);
    for (const char* text : {"", "{}", "orc_grunt", "s_power_strike2", "1.2.3", "e5", "12a"})
        EXPECT_FALSE(tryReadCellNumber(text)) << text;
}
