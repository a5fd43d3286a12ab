#include "app/errors.h"
#include "editing/recordedits.h"
#include "records/document/celllaw.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

using namespace aethrian;

namespace {

// Records named a, b, c, ... with IDs 1, 2, 3, ...
Table records(size_t count) {
    Table t;
    t.setColCount(5);
    t.setCell(0, 4, "level");
    t.setRowCount(1);
    for (size_t i = 0; i < count; ++i)
        t.appendRow({"", std::string(1, static_cast<char>('a' + i)), "npc", std::to_string(i + 1),
                     std::to_string(10 * (i + 1))});
    return t;
}

std::string names(const Table& t) {
    std::string s;
    for (size_t r = 1; r < t.rowCount(); ++r)
        s += t.cell(r, 1).empty() ? "_" : t.cell(r, 1);
    return s;
}

// Applies, checks the names, then undoes, redoes and undoes again: the table must come back
// cell for cell each time.
void roundTrip(Table& t, const TableEdit& edit, const std::string& expected) {
    const std::string before = dumpTable(t);
    applyEdit(t, edit);
    EXPECT_EQ(names(t), expected);
    const std::string after = dumpTable(t);
    revertEdit(t, edit);
    EXPECT_EQ(dumpTable(t), before);
    applyEdit(t, edit);
    EXPECT_EQ(dumpTable(t), after);
    revertEdit(t, edit);
    EXPECT_EQ(dumpTable(t), before);
}

} // namespace

TEST(RecordEdits, InsertDuplicateAndDeleteLandWhereAskedAndUndoExactly) {
    Table t = records(5);
    roundTrip(t, planInsertRecord(t, 2), "ab_cde");
    roundTrip(t, planInsertRecord(t, 0), "_abcde");
    roundTrip(t, planInsertRecord(t, 5), "abcde_");
    // Records shown by a filter need not be neighbours: the copies follow the last of them.
    roundTrip(t, planDuplicateRecords(t, {2, 4}), "abcdbde");
    roundTrip(t, planDuplicateRecords(t, {5}), "abcdee");
    roundTrip(t, planDeleteRecords(t, {1, 3, 5}), "bd");
    roundTrip(t, planDeleteRecords(t, {4, 5}), "abc");
    roundTrip(t, planDeleteRecords(t, {1, 2, 3, 4, 5}), "");
}

TEST(RecordEdits, CopiesKeepTheirIdsAndAnInsertedRecordIsEmpty) {
    Table t = records(3);
    applyEdit(t, planDuplicateRecords(t, {1, 2}));
    EXPECT_EQ(names(t), "ababc");
    EXPECT_EQ(t.row(3), t.row(1));
    EXPECT_EQ(t.row(4), t.row(2));
    applyEdit(t, planInsertRecord(t, 1));
    EXPECT_EQ(t.row(2), Table::Row(5));
}

TEST(RecordEdits, RefusesAnEmptyOrForeignSelection) {
    const Table t = records(3);
    EXPECT_THROW(planDeleteRecords(t, {}), ExpectedProblem);
    EXPECT_THROW(planDuplicateRecords(t, {}), ExpectedProblem);
    EXPECT_THROW(planDeleteRecords(t, {0}), OperationError);
    EXPECT_THROW(planDeleteRecords(t, {4}), OperationError);
    EXPECT_THROW(planDeleteRecords(t, {2, 2}), OperationError);
}

TEST(CellBlocks, TsvGoesOutAndComesBackCellForCell) {
    Table t = records(4);
    t.setCell(2, 4, "");
    const std::string tsv = blockAsTsv(t, {1, 2, 4}, {1, 3, 4});
    EXPECT_EQ(tsv, "a\t1\t10\nb\t2\t\nd\t4\t40");
    const CellBlock block = parseTsv(tsv);
    ASSERT_EQ(block.size(), 3u);
    EXPECT_EQ(block[1], (std::vector<std::string>{"b", "2", ""}));
    // What spreadsheets put on the clipboard: CR LF lines with a final line break.
    EXPECT_EQ(parseTsv("x\ty\r\n\tz\r\n"), (CellBlock{{"x", "y"}, {"", "z"}}));
    EXPECT_EQ(parseTsv("one"), (CellBlock{{"one"}}));
    EXPECT_EQ(parseTsv("\n"), (CellBlock{{""}}));
    EXPECT_THROW(parseTsv("a\xE2\x80\xA8"
                          "b"),
                 ExpectedProblem);
}

// The clipboard as spreadsheets write it: quoted cells, "" for a quote, one final line break. A
// quoted cell holding a line break or a TAB is refused whole; nothing is shifted.
TEST(CellBlocks, ReadsTheClipboardAsSpreadsheetsWriteIt) {
    const std::pair<std::string, std::optional<CellBlock>> cases[] = {
        {"\"first\nsecond\"\t7\n", std::nullopt},
        {"\"a\tb\"\t7", std::nullopt},
        {"5\n\n", CellBlock{{"5"}}},
        {"5\r\n\r\n\r\n", CellBlock{{"5"}}},
        {"5\n\n6\n", CellBlock{{"5"}, {""}, {"6"}}},
        {"\"a\"\"b\"\t\"\"\"\"\r\n", CellBlock{{"a\"b", "\""}}},
        {"\"\"\n\"\"", CellBlock{{""}, {""}}},
        {"say \"hi\"\t\"x\" y\t\"open", CellBlock{{"say \"hi\"", "\"x\" y", "\"open"}}},
        {"a\rb\r", CellBlock{{"a"}, {"b"}}},
        {"\xEF\xBB\xBF"
         "a\tb",
         CellBlock{{"a", "b"}}},
        {"a\t\n\tb", CellBlock{{"a", ""}, {"", "b"}}},
        {"\"a\"\"\n", CellBlock{{"\"a\"\""}}},
        {"", CellBlock{}},
        {std::string("a\0b", 3), std::nullopt},
    };
    for (const auto& [text, block] : cases) {
        if (block)
            EXPECT_EQ(parseTsv(text), *block) << text;
        else
            EXPECT_THROW(parseTsv(text), ExpectedProblem) << text;
    }
    try {
        parseTsv("1\t2\n3\t\"x\ny\"\n");
        ADD_FAILURE() << "a cell with a line break was read";
    } catch (const ExpectedProblem& e) {
        EXPECT_STREQ(e.what(), "A cell cannot hold a TAB or a line break: row 2, cell 2 of the "
                               "clipboard; nothing was pasted");
    }
    // 100,000 rows of unclosed quotes, each read as the text it is.
    std::string many;
    for (int i = 0; i < 100000; ++i)
        many += "\"" + std::to_string(i) + "\t\"\"x\n";
    const CellBlock read = parseTsv(many);
    ASSERT_EQ(read.size(), 100000u);
    EXPECT_EQ(read.back(), (std::vector<std::string>{"\"99999", "\"\"x"}));
}

// What Copy puts on the clipboard reads back cell for cell, whatever the cells hold.
TEST(CellBlocks, CopiedBlocksReadBackCellForCell) {
    const char* const pieces[] = {"", "a", "\"", "\"\"", " ", "x\"y", "\xEF\xBB\xBF"};
    std::mt19937 engine(7);
    for (int round = 0; round < 500; ++round) {
        Table t = records(3);
        const std::vector<size_t> cols =
            engine() % 2 ? std::vector<size_t>{1} : std::vector<size_t>{1, 2};
        for (size_t r = 1; r <= 3; ++r)
            for (size_t c : cols)
                t.setCell(r, c, std::string(pieces[engine() % 7]) + pieces[engine() % 7]);
        const std::vector<size_t> rows{1, 2, 3};
        CellBlock expected;
        for (size_t r : rows) {
            expected.emplace_back();
            for (size_t c : cols)
                expected.back().push_back(t.cell(r, c));
        }
        const std::string tsv = blockAsTsv(t, rows, cols);
        EXPECT_EQ(parseTsv(tsv), expected) << tsv;
    }
}

TEST(CellBlocks, PasteWritesFromTheCurrentCellOnOrRefusesWhatDoesNotFit) {
    Table t = records(4);
    const std::string before = dumpTable(t);
    // Into the shown rows 1, 3 and 4 (row 2 hidden by a filter), from column 3.
    const TableEdit edit = planPasteBlock(t, {{"7", "70"}, {"8"}}, {3, 4}, 3);
    applyEdit(t, edit);
    EXPECT_EQ(t.cell(3, 3), "7");
    EXPECT_EQ(t.cell(3, 4), "70");
    EXPECT_EQ(t.cell(4, 3), "8");
    EXPECT_EQ(t.cell(4, 4), "40"); // a short line leaves the cells right of it
    revertEdit(t, edit);
    EXPECT_EQ(dumpTable(t), before);

    // Past the last row or the last column: refused whole.
    EXPECT_THROW(planPasteBlock(t, {{"1"}, {"2"}}, {4}, 1), ExpectedProblem);
    EXPECT_THROW(planPasteBlock(t, {{"1", "2", "3"}}, {1}, 3), ExpectedProblem);
    EXPECT_THROW(planPasteBlock(t, {}, {1}, 1), ExpectedProblem);
    try {
        planPasteBlock(t, {{"1"}, {"2"}, {"3"}}, {3, 4}, 2);
        ADD_FAILURE() << "a block past the last row was pasted";
    } catch (const ExpectedProblem& e) {
        EXPECT_STREQ(e.what(), "The clipboard holds 3 x 1 cells, but from the current cell on the "
                               "table has only 2 x 3: nothing was pasted");
    }
}

TEST(CellBlocks, ClearingLeavesEmptyCellsOutOfTheEdit) {
    Table t = records(3);
    t.setCell(2, 4, "");
    const TableEdit edit = planClearCells(t, {1, 2}, {3, 4});
    EXPECT_EQ(edit.cells.size(), 3u);
    applyEdit(t, edit);
    EXPECT_EQ(blockAsTsv(t, {1, 2, 3}, {3, 4}), "\t\n\t\n3\t30");
}

// Insert record copies the Type and fields of the record it follows; whatever it copies must read
// back after a save, so a cell the file brought in that the law refuses stays empty. Random cells
// from the characters and words that break record lines and drop lists.
TEST(RecordEdits, ANewRecordCopiesOnlyWhatTheCellLawAllows) {
    const std::vector<std::string> pieces = {
        "a", "7", " ", "[", "]", "\t", "\n", "npc_begin", "level=", "{", "}", ";", "{{[x];1;1;5}}",
        "="};
    std::mt19937 random(41);
    for (int round = 0; round < 300; ++round) {
        Table t;
        t.setColCount(24);
        t.setRowCount(1);
        Table::Row like(24);
        for (size_t c = 1; c < like.size(); ++c)
            for (int k = static_cast<int>(random() % 3); k > 0; --k)
                like[c] += pieces[random() % pieces.size()];
        t.appendRow(like);
        size_t skipped = 0;
        const TableEdit edit = planRecordLike(t, RecordFormat::Npc, 1, &skipped);
        ASSERT_EQ(edit.appended.size(), 1u);
        EXPECT_NO_THROW(requireLawfulEdit(t, RecordFormat::Npc, edit));
        const Table::Row& made = edit.appended[0];
        size_t left = 0;
        for (size_t c = 0; c < made.size(); ++c) {
            if (c == 0 || c == kNameColumn || c == kIdColumn) {
                EXPECT_EQ(made[c], "") << c;
                continue;
            }
            const bool lawful =
                cellProblem(t, RecordFormat::Npc, c, {}, like[c], CellWrites::WholeCells).empty();
            EXPECT_EQ(made[c], lawful ? like[c] : "") << c << ": " << like[c];
            left += !lawful && !like[c].empty();
        }
        EXPECT_EQ(skipped, left);
    }
    const Table none = records(0);
    EXPECT_EQ(planRecordLike(none, RecordFormat::Npc, 0).appended,
              std::vector<Table::Row>{Table::Row(5)});
}
