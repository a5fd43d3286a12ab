/*
 * Tests that skill records load into a Table and that EncodeSkillTable writes them back as the
 * same lines in UTF-16LE. The header row comes from the first record's keys, and later records
 * fill the columns by position. LoadSkillTable reads the lines from splitRecordLines and returns a
 * LoadReport. The report names two kinds of record: those whose keys differ from the first
 * record's (mismatches) and those that could not be split into fields (unsplit). Each row keeps
 * the separator it was read with, TAB or blank, and that separator must follow the row through
 * applyEdit, revertEdit and swapRows. A failed RecordDocument::open must leave the document's
 * table as it was.
 */
#include "records/document/recorddocument.h"
#include "records/document/skilltable.h"
#include "records/table/tableedit.h"

#include <gtest/gtest.h>

using namespace aethrian;

namespace {

// Every expected save in these tests is built with this helper: the ASCII text as UTF-16LE, with
// the true flag that encodeUtf16LE is always given here.
std::string utf16(const std::string& ascii) {
    return encodeUtf16LE(ascii, true);
}

} // namespace

// Header cells are " ", "Name", then the first record's keys in order. Name holds the value with
// its brackets stripped, and skill_name keeps them. The "// skills" line is no record, so records
// is 3. s_mortal_blow has no operate_type, so its cell stays empty. The "extra" key of s_x finds
// no column and is dropped.
TEST(SkillTable, ColumnsFromFirstRecordAndValuesByPosition) {
    Table t;
    const std::string text =
        "// skills\n"
        "skill_begin\tskill_name=[s_power_strike11]\tskill_id=3\tlevel=1\toperate_type=A1\tskill_"
        "end\n"
        "skill_begin\tskill_name=[s_mortal_blow]\tskill_id=16\tlevel=2\tskill_end\n"
        "skill_begin\tskill_name=[s_x]\tskill_id=5\tlevel=1\toperate_type=P\textra=9\tskill_end\n";
    const LoadReport report = LoadSkillTable(splitRecordLines(text), t);
    EXPECT_EQ(report.records, 3u);
    EXPECT_EQ(report.lastRead, "s_x");
    EXPECT_EQ(dumpTable(t), dumpTable([] {
                  Table e;
                  e.setColCount(6);
                  e.setRowCount(1);
                  e.row(0) = {" ", "Name", "skill_name", "skill_id", "level", "operate_type"};
                  e.appendRow({"", "s_power_strike11", "[s_power_strike11]", "3", "1", "A1"});
                  e.appendRow({"", "s_mortal_blow", "[s_mortal_blow]", "16", "2", ""});
                  e.appendRow({"", "s_x", "[s_x]", "5", "1", "P"});
                  return e;
              }()));
    // The two records whose keys differ from the first record's are named for the log.
    ASSERT_EQ(report.mismatches.size(), 2u);
    // Columns count from the table's left edge: skill_name is 2, so operate_type is 5, and the
    // third record's "extra" would sit in 6.
    EXPECT_EQ(fieldOrderLine(report.mismatches[0]),
              "Field order differs: row 2 [s_mortal_blow], column 5 has (none) where the first "
              "record has "
              "\"operate_type\"");
    EXPECT_EQ(fieldOrderLine(report.mismatches[1]),
              "Field order differs: row 3 [s_x], column 6 has \"extra\" where the first record has "
              "(none)");
}

// Lines with CRLF ends come back unchanged, down to the empty "effect=" value and the brace list,
// so the only change is the encoding.
TEST(SkillTable, WellFormedLinesRoundTripApartFromEncoding) {
    const std::string lines =
        "skill_begin\tskill_name=[a]\tskill_id=1\tlevel=1\teffect={{i_p_attack;{all};20;per}}"
        "\tskill_end\r\n"
        "skill_begin\tskill_name=[b]\tskill_id=2\tlevel=3\teffect=\tskill_end\r\n";
    Table t;
    LoadSkillTable(splitRecordLines(lines), t);
    EXPECT_EQ(EncodeSkillTable(t), utf16(lines));
}

// The table given to reset must survive the throw, and cell (1,1) proves it.
TEST(SkillTable, MissingFileIsAnExpectedProblemAndTableStays) {
    Table t;
    t.setCell(1, 1, "kept");
    RecordDocument document(RecordFormat::Skill);
    document.reset(t);
    EXPECT_THROW(document.open("/nonexistent/skilldata.txt"), ExpectedProblem);
    EXPECT_EQ(document.table().cell(1, 1), "kept");
}

namespace {

// The same two skills as TAB-separated and as blank-separated records, with the blanks around "="
// and after numbers that skill files carry.
const std::string kTabSkills =
    "skill_begin\tskill_name = [s_a]\tskill_id = 1 \tlevel = 1 \teffect = {{i_p_attack;20}}\t"
    "skill_end\r\n"
    "skill_begin\tskill_name = [s_b]\tskill_id = 2 \tlevel = 3 \teffect = {}\tskill_end\r\n";
// The skills of kTabSkills, but separated by single blanks. The blank that follows a numeric value
// in the TAB form shows up here as two blanks before the next key.
const std::string kBlankSkills =
    "skill_begin skill_name = [s_a] skill_id = 1  level = 1  effect = {{i_p_attack;20}} "
    "skill_end\r\n"
    "skill_begin skill_name = [s_b] skill_id = 2  level = 3  effect = {} skill_end\r\n";

// One letter per data row, skipping header row 0: T for a TAB-separated row, B for
// blank-separated, ? for anything else.
std::string separators(const Table& t) {
    std::string out;
    for (size_t r = 1; r < t.rowCount(); ++r)
        out += t.fieldSeparator(r) == '\t' ? 'T' : t.fieldSeparator(r) == ' ' ? 'B' : '?';
    return out;
}

} // namespace

// Keys and values keep the blanks around "=". For example "skill_id = 1 " yields the header
// "skill_id " and the value " 1 ", and that is why the dump shows "skill_id " and " 1 ".
TEST(SkillTable, BlankSeparatedRecordsFillTheColumnsOfTheTabForm) {
    Table tabs, blanks;
    LoadSkillTable(splitRecordLines(kTabSkills), tabs);
    const LoadReport report = LoadSkillTable(splitRecordLines(kBlankSkills), blanks);
    EXPECT_EQ(dumpTable(blanks), dumpTable(tabs));
    EXPECT_EQ(dumpTable(blanks), " |Name|skill_name |skill_id |level |effect \n"
                                 "|s_a| [s_a]| 1 | 1 | {{i_p_attack;20}}\n"
                                 "|s_b| [s_b]| 2 | 3 | {}\n");
    EXPECT_TRUE(report.mismatches.empty());
    EXPECT_TRUE(report.unsplit.empty());
    EXPECT_EQ(separators(blanks), "BB");
    // Each form is written back byte for byte, and so is a file mixing them.
    EXPECT_EQ(EncodeSkillTable(blanks), utf16(kBlankSkills));
    EXPECT_EQ(EncodeSkillTable(tabs), utf16(kTabSkills));
    // The mixed text is the first blank-separated record followed by the second TAB-separated
    // record, so the rows read B then T.
    const std::string mixed = kBlankSkills.substr(0, kBlankSkills.find('\n') + 1) +
                              kTabSkills.substr(kTabSkills.find('\n') + 1);
    Table both;
    LoadSkillTable(splitRecordLines(mixed), both);
    EXPECT_EQ(separators(both), "BT");
    EXPECT_EQ(dumpTable(both), dumpTable(tabs));
    EXPECT_EQ(EncodeSkillTable(both), utf16(mixed));
    // Keys glued to their values, runs of blanks, and a record without fields keep their form too.
    for (const std::string line : {"skill_begin skill_name=[c] skill_id=3 skill_end\r\n",
                                   "skill_begin   skill_name = [c]   skill_id = 3   skill_end\r\n",
                                   "skill_begin skill_end\r\n"}) {
        Table g;
        // Each line must load without an unsplit entry and encode back to exactly the same bytes.
        EXPECT_TRUE(LoadSkillTable(splitRecordLines(line), g).unsplit.empty()) << line;
        EXPECT_EQ(EncodeSkillTable(g), utf16(line));
    }
}

// Sorting with order {1,0} puts record b first, and each row is still written with its own
// separator. Appending adds a TAB row, so TBT. Reverting the append and then the sort, in reverse
// order of application, restores BT and the original bytes.
TEST(SkillTable, EachRowKeepsItsSeparatorThroughSortsAppendsAndUndo) {
    const std::string mixed = "skill_begin skill_name = [a] skill_id = 2 skill_end\r\n"
                              "skill_begin\tskill_name = [b]\tskill_id = 1\tskill_end\r\n";
    Table t;
    LoadSkillTable(splitRecordLines(mixed), t);
    TableEdit sort;
    sort.order = {1, 0};
    applyEdit(t, sort);
    EXPECT_EQ(EncodeSkillTable(t),
              utf16("skill_begin\tskill_name = [b]\tskill_id = 1\tskill_end\r\n"
                    "skill_begin skill_name = [a] skill_id = 2 skill_end\r\n"));
    TableEdit append;
    // The appended cells follow the loaded form: column 0 is empty, and the values carry the
    // leading blank that a " = " split leaves.
    append.appended.push_back({"", "c", " [c]", " 3"});
    applyEdit(t, append);
    EXPECT_EQ(separators(t), "TBT"); // a new row is written with TABs
    revertEdit(t, append);
    revertEdit(t, sort);
    EXPECT_EQ(separators(t), "BT");
    EXPECT_EQ(EncodeSkillTable(t), utf16(mixed));
    // swapRows moves each row's separator with it, so BT becomes TB.
    t.swapRows(1, 2);
    EXPECT_EQ(separators(t), "TB");
    // A load of another kind starts afresh.
    t.adoptRows({{" ", "Name"}, {"", "x"}}, 2);
    EXPECT_EQ(separators(t), "T");
}

TEST(SkillTable, RecordsThatCannotBeSplitAreNamedAndKeptWhole) {
    const std::string text =
        "skill_begin skill_name = [s_a] skill_id = 1 effect = {a b} level = 1 skill_end\r\n"
        "skill_begin skill_name = [s_b] skill_id = 2 effect = {} level = 2 skill_end\r\n"
        "// a comment\r\n"
        "skill_begin [s_c] skill_id = 3 effect = {} level = 3 skill_end\r\n";
    Table t;
    const LoadReport report = LoadSkillTable(splitRecordLines(text), t);
    ASSERT_EQ(report.unsplit.size(), 2u);
    EXPECT_EQ(unsplitLine(report.unsplit[0]),
              "Record 1 [s_a] (line 1) could not be split into fields: the value of \"effect\" "
              "holds a blank (\"{a b}\")");
    EXPECT_EQ(unsplitLine(report.unsplit[1]),
              "Record 3 [s_c] (line 4) could not be split into fields: \"[s_c]\" is no key = "
              "value pair");
    // The words of the doubtful value stay in its field, so the record is written back as read.
    EXPECT_EQ(t.cell(1, 4), " {a b}");
    EXPECT_EQ(t.cell(2, 4), " {}");
    // Only the bytes up to the comment line are compared. The length of that prefix is taken from
    // its UTF-16 encoding, which covers the unsplit record and the good one.
    EXPECT_EQ(EncodeSkillTable(t).substr(0, utf16(text.substr(0, text.find("// "))).size()),
              utf16(text.substr(0, text.find("// "))));
}
