/*
 * Tests the generic record loader LoadTable with the NPC and item marks, the encoders EncodeTable
 * and SaveTable, and RecordDocument's open and read. An NPC load puts Name, Type and ID in columns
 * 1–3, taken from the fixed places on the begin line, and the first record's keys after them. A
 * LoadObserver hears update(done, total) at fixed intervals and lastRead after each record. If
 * update answers false, the load stops by throwing LoadHalted. A load with no observer may be
 * shared among the number of threads set by AETHRIAN_THREADS, and it must match the one-thread
 * result. Saves write UTF-16LE with CRLF ends, turning "," and the divider into "."; reads also
 * accept UTF-16BE, UTF-8 with a mark and single-byte text.
 */
#include "app/errors.h"
#include "records/document/recorddocument.h"
#include "records/document/recordline.h"
#include "records/document/skilltable.h"
#include "records/document/tableio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace aethrian;

namespace {

TextLines lines(const std::string& text) {
    return splitRecordLines(text);
}

// Builds one NPC line: the begin mark, the type "warrior", the id, the bracketed name, the fields
// (callers end each with a TAB) and the end mark.
std::string npcLine(const std::string& name, const std::string& id, const std::string& fields) {
    return "npc_begin\twarrior\t" + id + "\t[" + name + "]\t" + fields + "npc_end";
}

// Records every progress pair and the last name read; it answers true so the load keeps going.
class ProgressRecorder : public LoadObserver {
  public:
    bool update(size_t done, size_t total) override {
        updates.emplace_back(done, total);
        return true;
    }
    void lastRead(std::string_view name) override { last = name; }
    std::vector<std::pair<size_t, size_t>> updates;
    std::string last;
};
using Updates = std::vector<std::pair<size_t, size_t>>;

// The process id is part of the name, so concurrent test runs write to different files.
std::filesystem::path tempFile(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("aeth-" + std::to_string(::getpid()) + "-" + name);
}

} // namespace

// Record a fixes the columns level, x, y in columns 4–6. Record b's y falls into column 5, where x
// stands, and record c's z, q and extra fill 5 and 6 by position, with extra dropped. So both
// mismatches report column 5.
TEST(LoadTable, ColumnsFromFirstRecordValuesByPosition) {
    Table t;
    const std::string text = "// header line\n" + npcLine("a", "1", "level=1\tx=2\ty=3\t") + "\n" +
                             npcLine("b", "2", "level=4\ty=5\t") + "\n" +
                             npcLine("c", "3", "level=6\tz=7\tq=8\textra=9\t") + "\n";
    const LoadReport r = LoadTable(lines(text), kNpcMarks, t);
    EXPECT_EQ(dumpTable(t), " |Name|Type|ID|level|x|y\n"
                            "|a|warrior|1|1|2|3\n"
                            "|b|warrior|2|4|5|\n"
                            "|c|warrior|3|6|7|8\n");
    EXPECT_EQ(r.records, 3u);
    EXPECT_EQ(r.lastRead, "c");
    ASSERT_EQ(r.mismatches.size(), 2u);
    EXPECT_EQ(r.mismatches[0].row, 2u);
    EXPECT_EQ(r.mismatches[0].column, 5u);
    EXPECT_EQ(r.mismatches[0].expectedKey, "x");
    EXPECT_EQ(r.mismatches[0].actualKey, "y");
    EXPECT_EQ(r.mismatches[1].column, 5u);
    EXPECT_EQ(
        fieldOrderLine(r.mismatches[0]),
        "Field order differs: row 2 [b], column 5 has \"y\" where the first record has \"x\"");
    EXPECT_EQ(
        fieldOrderLine(r.mismatches[1]),
        "Field order differs: row 3 [c], column 5 has \"z\" where the first record has \"x\"");
}

// A missing field gives "(none)" on the record's side. A surplus one, like c's q in column 6,
// gives "(none)" on the first record's side. Record d matches, so it adds nothing.
TEST(LoadTable, FieldCountDifferencesAreMismatches) {
    Table t;
    const std::string text = npcLine("a", "1", "level=1\tx=2\t") + "\n" +
                             npcLine("b", "2", "level=4\t") + "\n" +
                             npcLine("c", "3", "level=6\tx=7\tq=8\t") + "\n" +
                             npcLine("d", "4", "level=6\tx=7\t") + "\n";
    const LoadReport r = LoadTable(lines(text), kNpcMarks, t);
    ASSERT_EQ(r.mismatches.size(), 2u);
    EXPECT_EQ(
        fieldOrderLine(r.mismatches[0]),
        "Field order differs: row 2 [b], column 5 has (none) where the first record has \"x\"");
    EXPECT_EQ(
        fieldOrderLine(r.mismatches[1]),
        "Field order differs: row 3 [c], column 6 has \"q\" where the first record has (none)");
}

// The first load makes 6 columns. A text without records shrinks the table back to the four header
// cells.
TEST(LoadTable, NoRecordsLeavesHeaderOnlyAndReloadDropsColumns) {
    Table t;
    LoadTable(lines(npcLine("a", "1", "level=1\tx=2\t")), kNpcMarks, t);
    EXPECT_EQ(t.colCount(), 6u);
    LoadTable(lines("nothing here\n"), kNpcMarks, t);
    EXPECT_EQ(dumpTable(t), " |Name|Type|ID\n");
}

// Updates come every 101 records: with 250 records at 101 and 202, since 303 is past the end. The
// row count of 251 is the header plus 250 records.
TEST(LoadTable, ProgressEvery101Records) {
    std::string text;
    for (int i = 0; i < 250; ++i)
        text += npcLine("n" + std::to_string(i), std::to_string(i), "level=1\t") + "\r\n";
    Table t;
    ProgressRecorder rec;
    LoadTable(lines(text), kNpcMarks, t, &rec);
    EXPECT_EQ(rec.updates, (Updates{{101, 250}, {202, 250}}));
    EXPECT_EQ(rec.last, "n249");
    EXPECT_EQ(t.rowCount(), 251u);
}

// An update answered false stops the load there; the NPC load leaves the table as it was (the
// skill load's file form keeps it, as RecordDocument::read does).
TEST(LoadTable, AHaltStopsAtTheNextRefreshAndKeepsTheTable) {
    // Both loaders are checked. Each halts at its first update, after 101 of 250 records, and
    // throws LoadHalted carrying those two counts.
    std::string npc, skills;
    for (int i = 0; i < 250; ++i) {
        npc += npcLine("n" + std::to_string(i), std::to_string(i), "level=1\t") + "\r\n";
        skills += "skill_begin\tskill_name=[n" + std::to_string(i) +
                  "]\tskill_id=1\tlevel=1\tskill_end\r\n";
    }
    // Records the call like ProgressRecorder but answers false, which asks for the halt.
    struct Halting : ProgressRecorder {
        bool update(size_t done, size_t total) override {
            ProgressRecorder::update(done, total);
            return false;
        }
    };
    for (const bool skill : {false, true}) {
        Halting halting;
        Table t;
        LoadTable(lines(npcLine("kept", "1", "level=1\t")), kNpcMarks, t);
        try {
            if (skill)
                LoadSkillTable(lines(skills), t, &halting);
            else
                LoadTable(lines(npc), kNpcMarks, t, &halting);
            FAIL() << "not halted";
        } catch (const LoadHalted& halt) {
            EXPECT_EQ(halt.read, 101u);
            EXPECT_EQ(halt.records, 250u);
            EXPECT_EQ(loadHaltedText(halt), "Load halted after 101 of 250 records: the table shown "
                                            "is the one that was there");
        }
        EXPECT_EQ(halting.updates, (Updates{{101, 250}})) << skill;
        // Only the NPC load's table is checked here; the skill load's table is not looked at.
        if (skill)
            continue;
        // The NPC load that was halted left the one-record "kept" table in place.
        ASSERT_EQ(t.rowCount(), 2u);
        EXPECT_EQ(t.cell(1, 1), "kept");
    }
}

// A load without an observer shares the records among threads: the table, the mismatches (in row
// order) and the source lines must be those of the window's one-thread load.
TEST(LoadTable, SharedAmongThreadsAsOnOne) {
    std::string text = "// a comment\n";
    for (int i = 0; i < 2600; ++i) {
        // With 2600 records, i%777==5 hits 5, 782, 1559 and 2336, giving four y-for-x mismatches.
        // i%901==7 hits 7, 908 and 1809, giving three with x missing, for the 7 expected. Record 0
        // is a normal one, so it sets the columns.
        const std::string fields = i % 777 == 5   ? "level=1\ty=2\t"
                                   : i % 901 == 7 ? "level=1\t"
                                                  : "level=" + std::to_string(i) + "\tx=1\t";
        // Every third record is followed by an extra empty line, so the source line of each row
        // drifts from its record number and rowLines is a real check.
        text +=
            npcLine("n" + std::to_string(i), std::to_string(i), fields) + (i % 3 ? "\n" : "\n\n");
    }
    const TextLines source = lines(text);
    Table oneThread, shared;
    ProgressRecorder observer;
    // The first load has an observer and is the one-thread reference; the second has none and runs
    // with AETHRIAN_THREADS set to 3.
    const LoadReport a = LoadTable(source, kNpcMarks, oneThread, &observer);
    ::setenv("AETHRIAN_THREADS", "3", 1);
    const LoadReport b = LoadTable(source, kNpcMarks, shared);
    ::unsetenv("AETHRIAN_THREADS");
    EXPECT_EQ(dumpTable(shared), dumpTable(oneThread));
    EXPECT_EQ(b.records, 2600u);
    EXPECT_EQ(b.rowLines, a.rowLines);
    EXPECT_EQ(b.lastRead, "n2599");
    ASSERT_EQ(b.mismatches.size(), a.mismatches.size());
    ASSERT_EQ(b.mismatches.size(), 7u);
    for (size_t i = 0; i < a.mismatches.size(); ++i)
        EXPECT_EQ(fieldOrderLine(b.mismatches[i]), fieldOrderLine(a.mismatches[i]));
}

// An empty path, a missing file and a folder all throw ExpectedProblem with this exact message,
// and the table given to reset stays.
TEST(RecordDocumentOpen, MissingFileOrFolderKeepsTable) {
    Table t;
    t.setCell(1, 1, "kept");
    RecordDocument document(RecordFormat::Item);
    document.reset(t);
    for (const std::string& path : {std::string(), std::string("/nonexistent/x.txt"),
                                    std::filesystem::temp_directory_path().string()}) {
        try {
            document.open(path);
            FAIL() << path;
        } catch (const ExpectedProblem& e) {
            EXPECT_STREQ(e.what(), "ITEMData files doesn't exists...");
        }
    }
    EXPECT_EQ(document.table().cell(1, 1), "kept");
}

// Save updates come every 2001 rows: 4500 data rows give 2001 and 4002. A default Table encodes as
// one empty record line, while a header-only table gives only the two mark bytes FF FE.
TEST(SaveTable, ProgressEvery2001RowsAndExactBytes) {
    Table t;
    t.setRowCount(4501);
    ProgressRecorder rec;
    const std::string bytes = EncodeTable(t, kNpcMarks, ',', &rec);
    EXPECT_EQ(rec.updates, (Updates{{2001, 4500}, {4002, 4500}}));
    Table initial;
    const std::string one = EncodeTable(initial, kNpcMarks, ',');
    EXPECT_EQ(one, encodeUtf16LE("npc_begin\t\t\t[]\tnpc_end\r\n", true));
    Table empty;
    empty.resetHeaderOnly();
    EXPECT_EQ(EncodeTable(empty, kNpcMarks, ','), "\xFF\xFE");
}

// The header line is not saved, and LF ends become CRLF. Saving the table read back gives the same
// bytes again.
TEST(SaveTable, RoundTripThroughEveryEncoding) {
    const std::string ascii = "header\n" +
                              npcLine("orc", "1", "level=5\trate=4.2\tdrop={{[adena];1;2;50}}\t") +
                              "\n" + npcLine("wolf", "2", "level=7\trate=1.5\tdrop={}\t") + "\n";
    Table expected;
    LoadTable(lines(ascii), kNpcMarks, expected);
    const auto path = tempFile("roundtrip.txt");
    SaveTable(expected, kNpcMarks, ',', path.string());
    const std::string saved = readFileBytes(path.string());
    EXPECT_EQ(saved, encodeUtf16LE(
                         npcLine("orc", "1", "level=5\trate=4.2\tdrop={{[adena];1;2;50}}\t") +
                             "\r\n" + npcLine("wolf", "2", "level=7\trate=1.5\tdrop={}\t") + "\r\n",
                         true));
    Table again = RecordDocument::read(RecordFormat::Npc, path.string()).table;
    EXPECT_EQ(dumpTable(again), dumpTable(expected));
    SaveTable(again, kNpcMarks, ',', path.string());
    EXPECT_EQ(readFileBytes(path.string()), saved);

    // UTF-16BE, UTF-8 with mark and Windows-1252 inputs load to the same table.
    std::string be = "\xFE\xFF";
    // UTF-16BE input is built by putting a zero byte before each ASCII byte, after the FE FF mark.
    for (char c : ascii) {
        be += '\0';
        be += c;
    }
    for (const std::string& bytes : {be, "\xEF\xBB\xBF" + ascii, ascii}) {
        std::ofstream(path, std::ios::binary) << bytes;
        const Table t = RecordDocument::read(RecordFormat::Npc, path.string()).table;
        EXPECT_EQ(dumpTable(t), dumpTable(expected));
    }
    std::filesystem::remove(path);
}

// A cell holding multibyte UTF-8 text comes back unchanged through an item save and read.
TEST(SaveTable, KeepsUnicodeCells) {
    Table t;
    t.setCell(1, 1, "\xC3\xA9\xE4\xB8\xAD");
    const auto path = tempFile("unicode.txt");
    SaveTable(t, kItemMarks, ',', path.string());
    const Table back = RecordDocument::read(RecordFormat::Item, path.string()).table;
    EXPECT_EQ(back.cell(1, 1), "\xC3\xA9\xE4\xB8\xAD");
    std::filesystem::remove(path);
}

// A line without npc_end still keeps exp=20 as its last value, and the save adds the end mark.
TEST(SaveTable, ARecordWithoutEndMarkerKeepsItsLastValue) {
    Table t;
    LoadTable(lines("npc_begin\tw\t1\t[a]\tlevel=1\texp=20\r\n"), kNpcMarks, t);
    EXPECT_EQ(t.cell(1, 5), "20");
    EXPECT_EQ(EncodeTable(t, kNpcMarks, ','),
              encodeUtf16LE("npc_begin\tw\t1\t[a]\tlevel=1\texp=20\tnpc_end\r\n", true));
}

// The load cases read names n0 onward. The first caption comes right after the 101st record, n100,
// and 201 records are one short of the second. For saves, 2000 rows give no update, 2001 and 4001
// give one, and 4002 gives two, with the skill encoder checked against the same counts.
TEST(BusyCaptions, LoadsAndSavesAdvanceAtTheirIntervals) {
    // The caption advances right after record 101, 202, ... of a load and row 2001, 4002, ... of
    // a save; one record short of an interval gives no further caption.
    struct LoadCase {
        int records;
        std::vector<std::string> captionsAfter; // the name last read when each caption came
    };
    const LoadCase loads[] = {{100, {}},
                              {101, {"n100"}},
                              {201, {"n100"}},
                              {202, {"n100", "n201"}},
                              {250, {"n100", "n201"}}};
    class At : public LoadObserver {
      public:
        bool update(size_t, size_t) override {
            after.push_back(last);
            return true;
        }
        void lastRead(std::string_view name) override { last = name; }
        std::vector<std::string> after;
        std::string last;
    };
    for (const LoadCase& c : loads) {
        std::string npc, skills;
        for (int i = 0; i < c.records; ++i) {
            npc += npcLine("n" + std::to_string(i), std::to_string(i), "level=1\t") + "\r\n";
            skills += "skill_begin\tskill_name=[n" + std::to_string(i) +
                      "]\tskill_id=1\tlevel=1\tskill_end\r\n";
        }
        Table t;
        At npcAt, skillAt;
        LoadTable(lines(npc), kNpcMarks, t, &npcAt);
        EXPECT_EQ(npcAt.after, c.captionsAfter) << c.records << " records";
        LoadSkillTable(lines(skills), t, &skillAt);
        EXPECT_EQ(skillAt.after, c.captionsAfter) << c.records << " skill records";
    }
    for (const auto& [rows, captions] : {std::pair{2000, 0}, {2001, 1}, {4001, 1}, {4002, 2}}) {
        Table t;
        t.setRowCount(static_cast<size_t>(rows) + 1);
        ProgressRecorder npc, skill;
        EncodeTable(t, kNpcMarks, ',', &npc);
        EXPECT_EQ(npc.updates.size(), static_cast<size_t>(captions)) << rows << " rows";
        EncodeSkillTable(t, &skill);
        EXPECT_EQ(skill.updates.size(), static_cast<size_t>(captions)) << rows << " skill rows";
    }
}

// With "," or "." as divider a ";" is kept, as in "{[a];1.5;2}". With ";" every ";" in the cell
// becomes ".", list separators included.
TEST(SaveTable, CommaAndDividerBecomePointInEveryCell) {
    // The saved line is the cells with every "," and every divider character written as "."
    // (so a divider other than "," or "." also reaches names and lists).
    struct Case {
        char divider;
        std::string cell, saved;
    };
    const Case cases[] = {
        {',', "1,5", "1.5"},
        {',', "2.25", "2.25"},
        {'.', "1,5", "1.5"},
        {'.', "2.25", "2.25"},
        {';', "1;5", "1.5"},
        {';', "1,5", "1.5"},
        {';', "{[a];1;2}", "{[a].1.2}"},
        {',', "{[a];1,5;2}", "{[a];1.5;2}"},
    };
    for (const Case& c : cases) {
        Table t;
        // Loading makes rate column 5, which setCell then overwrites with the case's text.
        LoadTable(lines(npcLine("orc", "7", "level=1\trate=0\t")), kNpcMarks, t);
        t.setCell(1, 5, c.cell);
        EXPECT_EQ(
            EncodeTable(t, kNpcMarks, c.divider),
            encodeUtf16LE(npcLine("orc", "7", "level=1\trate=" + c.saved + "\t") + "\r\n", true))
            << c.divider << " " << c.cell;
    }
}

// findColumn matches header cells from the left. The repeated "level" resolves to column 4, and a
// value such as "orc" is no header, so it gives npos.
TEST(LoadTable, ColumnsAreFoundByTheirHeaderFromTheFirstOn) {
    Table t;
    LoadTable(lines(npcLine("orc", "7", "level=1\trate=0\tlevel=2\t")), kNpcMarks, t);
    EXPECT_EQ(t.findColumn("Name"), 1u);
    EXPECT_EQ(t.findColumn("ID"), 3u);
    EXPECT_EQ(t.findColumn("level"), 4u); // the first of two
    EXPECT_EQ(t.findColumn("rate"), 5u);
    EXPECT_EQ(t.findColumn("orc"), Table::npos);
}
