#include "recipes/recipewrite.h"

#include "records/document/skilltable.h"
#include "records/document/tableio.h"
#include "records/text/textscan.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace aethrian;

namespace {

std::string encoded(const std::string& text, TextEncoding encoding) {
    std::string bytes = encoding == TextEncoding::Utf16LE   ? "\xFF\xFE"
                        : encoding == TextEncoding::Utf16BE ? "\xFE\xFF"
                        : encoding == TextEncoding::Utf8Bom ? "\xEF\xBB\xBF"
                                                            : "";
    EXPECT_TRUE(appendEncoded(bytes, text, encoding));
    return bytes;
}

// The table a load reads from `bytes` as a file of `format`.
Table loaded(const std::string& bytes, RecordFormat format) {
    const TextLines lines = splitRecordLines(decodeText(bytes).text);
    Table table;
    if (format == RecordFormat::Skill)
        LoadSkillTable(lines, table);
    else
        LoadTable(lines, format == RecordFormat::Item ? kItemMarks : kNpcMarks, table);
    return table;
}

struct Opened {
    RecordSource source;
    Table table;
};

Opened open(const std::string& bytes, RecordFormat format) {
    Opened o;
    o.source = recordSourceOf(format, bytes, o.table);
    return o;
}

// A random record file: records between comments and blank lines, line ends of every kind, a
// last line with or without one; names and values with commas and letters of other scripts.
std::string randomFile(std::mt19937& rng, RecordFormat format, bool western) {
    const std::vector<std::string> words =
        western ? std::vector<std::string>{"a",   "b,c", "1.5",         "caf\xC3\xA9",
                                           "x y", "{}",  "\xE2\x82\xAC"}
                : std::vector<std::string>{
                      "a", "b,c", "1.5", "\xD0\xB4", "x y", "{}", "\xF0\x9F\x98\x80"};
    const auto word = [&] {
        std::string w = words[rng() % words.size()];
        return format == RecordFormat::Skill ? std::string(w == "x y" ? "xy" : w) : w;
    };
    const char* ends[] = {"\n", "\r\n", "\r"};
    // A Windows-1252 file stays one when every other letter changes (see the cases below).
    std::string text = western ? "// caf\xC3\xA9\r\n" : "";
    const size_t records = 1 + rng() % 6;
    for (size_t r = 0; r < records; ++r) {
        if (rng() % 3 == 0)
            text += std::string(rng() % 2 ? "// note " + word() : "") + ends[rng() % 3];
        if (format == RecordFormat::Skill) {
            const bool blanks = rng() % 2;
            const char sep = blanks ? ' ' : '\t';
            text += std::string("skill_begin") + sep + "skill_name = [s_" + word() + "]" + sep +
                    "skill_id = " + std::to_string(r) + sep + "level = " + word() + sep +
                    "effect = " + word() + sep + "skill_end";
        } else {
            text += "npc_begin\t" + word() + "\t" + std::to_string(20000 + r) + "\t[" + word() +
                    "]\tlevel=" + word() + "\texp=" + word() + "\tdrop=" + word() + "\tnpc_end";
        }
        if (r + 1 < records || rng() % 2)
            text += ends[rng() % 3];
    }
    return text;
}

} // namespace

// Whatever the file and whichever cells change: the file keeps its encoding and every line no
// change touched byte for byte (comments, blank lines, line ends, unchanged records), the changed
// lines keep their line ends, and a load of the result gives the changed table, its new values as
// a save writes them (',' to '.', not in skill files) and the untouched ones as they were.
TEST(RecipeWrite, EveryByteNoChangeTouchedIsKept) {
    std::mt19937 rng(5);
    const TextEncoding encodings[] = {TextEncoding::Utf16LE, TextEncoding::Utf16BE,
                                      TextEncoding::Utf8Bom, TextEncoding::Utf8,
                                      TextEncoding::Windows1252};
    for (int round = 0; round < 400; ++round) {
        const TextEncoding encoding = encodings[round % 5];
        const RecordFormat format = round % 3 == 0 ? RecordFormat::Skill : RecordFormat::Npc;
        const bool western = encoding == TextEncoding::Windows1252;
        const std::string bytes = encoded(randomFile(rng, format, western), encoding);
        Opened o = open(bytes, format);
        if (decodeText(bytes).encoding != encoding)
            continue; // an 8-bit file of ASCII alone reads as UTF-8
        Table expected = o.table;
        std::set<size_t> rows;
        for (size_t n = rng() % 4; n > 0; --n) {
            const size_t row = 1 + rng() % o.table.recordCount();
            const size_t first = format == RecordFormat::Skill ? 2 : 1;
            const size_t column = first + rng() % (o.table.colCount() - first);
            std::string text = rng() % 2 ? "7,25" : western ? "\xC3\xA9t\xC3\xA9" : "\xD0\xB6";
            o.table.setCell(row, column, text);
            if (format != RecordFormat::Skill)
                for (char& c : text)
                    c = c == ',' ? '.' : c;
            expected.setCell(row, column, text);
            // A skill's Name is shown from its skill_name, as a load reads it.
            if (format == RecordFormat::Skill && column == 2)
                expected.setCell(row, kNameColumn, std::string(bracketName(text)));
            rows.insert(row);
        }
        const RewrittenFile out =
            rewriteRecords(o.source, o.table, format, {rows.begin(), rows.end()}, ',', "f.txt");
        const std::string result = out.changed ? out.bytes : bytes;
        EXPECT_EQ(decodeText(result).encoding, encoding) << round;
        EXPECT_EQ(dumpTable(loaded(result, format)), dumpTable(expected)) << round;
        EXPECT_TRUE(out.notes.empty()) << round;
        const auto before = splitEncodedRecordLines(bytes, encoding);
        const auto after = splitEncodedRecordLines(result, encoding);
        ASSERT_EQ(after.size(), before.size()) << round;
        std::set<size_t> touched;
        for (const size_t row : rows)
            touched.insert(o.source.rowLines[row - 1]);
        for (size_t i = 0; i < before.size(); ++i) {
            const auto end = [&](const std::string& b, const EncodedLine& l) {
                return b.substr(l.begin + l.text, l.end);
            };
            EXPECT_EQ(end(result, after[i]), end(bytes, before[i])) << round << " line " << i;
            if (!touched.count(i)) {
                EXPECT_EQ(result.substr(after[i].begin, after[i].text),
                          bytes.substr(before[i].begin, before[i].text))
                    << round << " line " << i;
            }
        }
    }
}

// Where a change cannot go in place, or would not read back: what is written instead, or the
// refusal naming the cell. `text` of the file is UTF-8 unless the case says otherwise.
TEST(RecipeWrite, ChangesThatCannotGoInPlace) {
    const std::string a = "npc_begin\tw\t1\t[a]\tlevel=1\texp=2,5\tdrop={}\tnpc_end";
    const std::string shortB = "npc_begin\tw\t2\t[b]\tlevel=1\texp=3\tnpc_end";
    // A name running over what a record line begins with: the line is a record only through it.
    const std::string odd = "[c npc_begin]\tlevel=1\texp=3\tdrop={}";
    const std::string file = "// two\r\n" + a + "\r\n" + shortB + "\r\n" + odd + "\r\n";
    struct Case {
        const char* name;
        size_t row, column;
        std::string text;
        std::string expected; // the file written, or the start of the refusal
        bool refused = false;
        TextEncoding encoding = TextEncoding::Utf8;
    };
    const Case cases[] = {
        {"a value in place, the comma a dot; the other comma kept", 1, 6, "4,5",
         "// two\r\nnpc_begin\tw\t1\t[a]\tlevel=1\texp=2,5\tdrop=4.5\tnpc_end\r\n" + shortB +
             "\r\n" + odd + "\r\n"},
        {"a field the short record lacks: the record written whole", 2, 6, "{x}",
         "// two\r\n" + a + "\r\nnpc_begin\tw\t2\t[b]\tlevel=1\texp=3\tdrop={x}\tnpc_end\r\n" +
             odd + "\r\n"},
        {"a name that would end early", 1, kNameColumn, "x]y",
         "f.txt: the new value of Name in [a] would not read back as written", true},
        {"a TAB that would split a field", 1, 5, "1\t2",
         "f.txt: the new value of exp in [a] cannot be written: A cell cannot hold a TAB or a line "
         "break",
         true},
        {"a line break that would split the record", 1, 5,
         "1\xE2\x80\xA8"
         "2",
         "f.txt: the new value of exp in [a] cannot be written: A cell cannot hold a line break "
         "(U+2028)",
         true},
        {"a letter Windows-1252 has no form for", 1, kNameColumn, "\xC4\x85",
         "f.txt: the new value of Name in [\xC3\xA9] holds a character a Windows-1252 file "
         "cannot hold",
         true, TextEncoding::Windows1252},
        {"a name that held the begin marker", 3, kNameColumn, "x",
         "f.txt: the new value of Name in [c npc_begin] would leave the line no record", true},
        {"UTF-16BE stays UTF-16BE", 1, 4, "9", "", false, TextEncoding::Utf16BE},
        {"Windows-1252 that would read back as UTF-8", 1, kNameColumn, "e",
         "f.txt: written with its new values, the Windows-1252 file would read back as UTF-8", true,
         TextEncoding::Windows1252},
    };
    for (const Case& c : cases) {
        std::string input = file;
        if (c.encoding == TextEncoding::Windows1252)
            input.replace(input.find("[a]"), 3, "[\xC3\xA9]"); // é: not UTF-8 once encoded
        Opened o = open(encoded(input, c.encoding), RecordFormat::Npc);
        o.table.setCell(c.row, c.column, c.text);
        try {
            const RewrittenFile out =
                rewriteRecords(o.source, o.table, RecordFormat::Npc, {c.row}, ',', "f.txt");
            EXPECT_FALSE(c.refused) << c.name;
            std::string expected = c.expected;
            if (expected.empty()) { // the input with the one value changed
                expected = input;
                expected.replace(expected.find("level=1"), 7, "level=9");
            }
            EXPECT_EQ(out.bytes, encoded(expected, c.encoding)) << c.name;
            EXPECT_EQ(out.notes.size(), c.row == 2 ? 1u : 0u) << c.name;
        } catch (const OperationError& e) {
            EXPECT_TRUE(c.refused) << c.name << ": " << e.what();
            EXPECT_EQ(std::string(e.what()).substr(0, c.expected.size()), c.expected) << c.name;
            if (c.expected.find("in [") != std::string::npos) {
                ASSERT_TRUE(e.cell) << c.name;
                EXPECT_EQ(e.cell->column, c.column) << c.name;
            }
        }
    }
}
