/*
 * Tests the record-file pipeline and the git attribute setup through three small helpers. file()
 * splits text into lines and indexes them into records. textconv() gathers what writeTextconv
 * emits, and diff() joins the lines of diffRecordFiles' report, so each expectation compares a
 * whole output. The tests cover textconv's one line per cell, the diff's per-record and per-cell
 * report, drop lists compared entry by entry, field order, and withAttributeLines adding each
 * missing attribute line once while keeping the file's bytes and encoding. A last test checks that
 * indexing reads a record's ID and name as ParseRecordLine does.
 */
#include "vcs/gitsetup.h"
#include "vcs/recorddiff.h"

#include <gtest/gtest.h>

using namespace aethrian;

namespace {

// Lines are split before they are indexed, so every test drives both steps together, line ends
// included.
RecordFile file(const std::string& text) {
    return indexRecordFile(splitRecordLines(text));
}

std::string textconv(const std::string& text) {
    std::string out;
    // The callback may get the text in chunks of any size; appending them in order rebuilds the
    // whole output.
    writeTextconv(file(text), [&](std::string_view chunk) { out += chunk; });
    return out;
}

std::string diff(const std::string& a, const std::string& b) {
    std::string s;
    // The report lines carry no line end, so each gets "\n". Equal files give "", and a differing
    // pair ends with the summary line.
    for (const auto& l : diffRecordFiles(file(a), file(b)).lines)
        s += l + "\n";
    return s;
}

// Only the ID and the drop list vary, with type, name [orc] and level fixed, so a diff of two such
// lines can show nothing but drop changes.
std::string npcWithDrops(const std::string& id, const std::string& drops) {
    return "npc_begin\twarrior\t" + id + "\t[orc]\tlevel=5\tadditional_make_multi_list=" + drops +
           "\tnpc_end\n";
}

} // namespace

// Lines outside records are copied through. The record's type cell comes out as type=..., and a
// repeated ID is numbered from its second record, so the second 20001 leads as 20001#2.
TEST(Textconv, OneLinePerCellLedByTheRecordWithRepeatedIdsNumbered) {
    EXPECT_EQ(
        textconv("// head\n"
                 "npc_begin\twarrior\t20001\t[orc_grunt]\tlevel=5\tacquire_exp_rate=8.4\tnpc_end\n"
                 "npc_begin\tboss\t20001\t[orc_chief]\tlevel=9\tnpc_end\n"),
        "// head\n"
        "npc 20001 [orc_grunt] type=warrior\n"
        "npc 20001 [orc_grunt] level=5\n"
        "npc 20001 [orc_grunt] acquire_exp_rate=8.4\n"
        "npc 20001#2 [orc_chief] type=boss\n"
        "npc 20001#2 [orc_chief] level=9\n");
    // A skill record leads with skill_id and level joined as 3/2, and its cells keep their spaces
    // around "=" and at the end.
    EXPECT_EQ(
        textconv(
            "skill_begin\tskill_name = [s_power_strike2]\tskill_id = 3 \tlevel = 2 \tskill_end\n"),
        "skill 3/2 [s_power_strike2] skill_name = [s_power_strike2]\n"
        "skill 3/2 [s_power_strike2] skill_id = 3 \n"
        "skill 3/2 [s_power_strike2] level = 2 \n");
    // CR LF becomes LF, the empty line stays, and the last line without an end gets one.
    EXPECT_EQ(textconv("a\tb\r\n\r\nc"), "a\tb\n\nc\n");
}

TEST(Textconv, ControlCharactersAreShownEscapedAndTabsKept) {
    // ESC and BEL (a window title, a clipboard write) and C1 CSI (U+009B) in a name, an ID, a
    // key, a type and a value; the TABs of a line outside the records stay.
    EXPECT_EQ(textconv("\x1b]0;x\x07\tok\n"
                       "npc_begin\tw\x1b"
                       "c\t7\x07\t[evil\xc2\x9b"
                       "1m]\tlevel=1\tk\x1b=v\x07\tnpc_end\n"),
              "\\x1b]0;x\\x07\tok\n"
              "npc 7\\x07 [evil\\xc2\\x9b1m] type=w\\x1bc\n"
              "npc 7\\x07 [evil\\xc2\\x9b1m] level=1\n"
              "npc 7\\x07 [evil\\xc2\\x9b1m] k\\x1b=v\\x07\n");
    // Text without controls, in any script, is copied as it is.
    EXPECT_EQ(textconv("npc_begin\tw\t1\t[\xea\xb0\x80]\tlevel=1\tnpc_end\n"),
              "npc 1 [\xea\xb0\x80] type=w\nnpc 1 [\xea\xb0\x80] level=1\n");
}

// textconv and the record diff read itemdata and petdata as they read npcdata: the record's type
// is a cell like any other, and the ID and name lead each line.
TEST(RecordKinds, ItemAndPetDataConvertAndDiffWithTheirTypes) {
    const std::string items =
        "// itemdata\r\n"
        "item_begin\tarmor\t20\t[small_shield]\titem_type=armor\tweight=1200\t"
        "item_end\r\n"
        "item_begin\tweapon\t21\t[doom_sword]\titem_type=weapon\tweight=900\t"
        "item_end\r\n";
    EXPECT_EQ(textconv(items), "// itemdata\n"
                               "item 20 [small_shield] type=armor\n"
                               "item 20 [small_shield] item_type=armor\n"
                               "item 20 [small_shield] weight=1200\n"
                               "item 21 [doom_sword] type=weapon\n"
                               "item 21 [doom_sword] item_type=weapon\n"
                               "item 21 [doom_sword] weight=900\n");
    std::string retyped = items;
    // Six characters cover "weapon" in the second record's type cell only; its item_type cell
    // stays weapon, so the diff names just type.
    retyped.replace(retyped.find("weapon\t21"), 6, "armor");
    retyped.replace(retyped.find("weight=1200"), 11, "weight=1300");
    EXPECT_EQ(diff(items, retyped), "changed item 20 [small_shield]\n"
                                    "  weight: 1200 -> 1300\n"
                                    "changed item 21 [doom_sword]\n"
                                    "  type: weapon -> armor\n"
                                    "2 changed, 0 added, 0 removed records\n");

    const std::string pets = "item_begin\tpet\t1\t[wolf_pet]\titem_type=pet\tlevel=15\titem_end\r\n"
                             "item_begin\tpet\t2\t[hatchling_pet]\titem_type=pet\tlevel=35\t"
                             "item_end\r\n";
    const std::string petLines = textconv(pets);
    // The prefix up to "level=15" holds the first two lines and the lead of the third, which shows
    // the pet record reads like any item.
    EXPECT_EQ(petLines.substr(0, petLines.find("level=15")),
              "item 1 [wolf_pet] type=pet\nitem 1 [wolf_pet] item_type=pet\nitem 1 [wolf_pet] ");
    EXPECT_NE(petLines.find("\nitem 2 [hatchling_pet] type=pet\n"), std::string::npos);
    std::string grown = pets;
    grown.replace(grown.find("level=35"), 8, "level=36");
    EXPECT_EQ(diff(pets, grown), "changed item 2 [hatchling_pet]\n"
                                 "  level: 35 -> 36\n"
                                 "1 changed, 0 added, 0 removed records\n");
}

TEST(RecordDiff, AFileAgainstItselfDiffersNowhere) {
    // "5#2" is an ID of its own, not the second record of ID 5.
    const std::string f = "npc_begin\tw\t5\t[a]\tlevel=1\tnpc_end\n"
                          "npc_begin\tw\t5\t[b]\tlevel=2\tnpc_end\n"
                          "npc_begin\tw\t5#2\t[c]\tlevel=3\tnpc_end\n"
                          "npc_begin\tw\t5\t[b]\tlevel=2\tnpc_end\n";
    // Identical input reports nothing, not even a summary line.
    EXPECT_EQ(diff(f, f), "");
    // Only the literal 5#2 record's level changes, and the report names [c], not either of the
    // repeated 5 records.
    EXPECT_EQ(diff(f, "npc_begin\tw\t5\t[a]\tlevel=1\tnpc_end\n"
                      "npc_begin\tw\t5\t[b]\tlevel=2\tnpc_end\n"
                      "npc_begin\tw\t5#2\t[c]\tlevel=4\tnpc_end\n"
                      "npc_begin\tw\t5\t[b]\tlevel=2\tnpc_end\n"),
              "changed npc 5#2 [c]\n  level: 3 -> 4\n1 changed, 0 added, 0 removed records\n");
}

TEST(RecordDiff, RecordsAddedRemovedAndChangedCellByCell) {
    const std::string old = "item_begin\tweapon\t1\t[a]\titem_type=weapon\tweight=10\titem_end\n"
                            "item_begin\tweapon\t2\t[b]\titem_type=weapon\tweight=20\titem_end\n";
    const std::string now =
        "item_begin\tarmor\t1\t[a]\titem_type=weapon\tweight=12\tprice=5\titem_end\n"
        "item_begin\tweapon\t3\t[c]\titem_type=weapon\tweight=20\titem_end\n";
    // Changed records list one line per changed cell, and "+ key=value" marks a cell that only the
    // new record has. Record 2 is gone and 3 is new, so the summary counts 1, 1 and 1.
    EXPECT_EQ(diff(old, now), "changed item 1 [a]\n"
                              "  type: weapon -> armor\n"
                              "  weight: 10 -> 12\n"
                              "  + price=5\n"
                              "removed item 2 [b]\n"
                              "added item 3 [c]\n"
                              "1 changed, 1 added, 1 removed records\n");
    // differ is false for equal files, matching the empty report below.
    EXPECT_FALSE(diffRecordFiles(file(old), file(old)).differ);
    EXPECT_EQ(diff(old, old), "");
}

TEST(RecordDiff, DropListsEntryByEntry) {
    // Entries are matched by item: adena's max goes 84 -> 90, sword is new, and shield's chance
    // goes 58.8 -> 60, each on its own line.
    EXPECT_EQ(
        diff(npcWithDrops("1", "{{{{[adena];42;84;100}};70};{{{[shield];1;1;58.8}};30}}"),
             npcWithDrops("1",
                          "{{{{[adena];42;90;100};{[sword];1;1;5}};70};{{{[shield];1;1;60}};30}}")),
        "changed npc 1 [orc]\n"
        "  additional_make_multi_list: [adena] max 84 -> 90\n"
        "  additional_make_multi_list: + [sword];1;1;5\n"
        "  additional_make_multi_list: [shield] chance 58.8 -> 60\n"
        "1 changed, 0 added, 0 removed records\n");
    // A group chance is no entry: the whole values are shown.
    EXPECT_EQ(
        diff(npcWithDrops("1", "{{{{[adena];1;2;100}};70}}"),
             npcWithDrops("1", "{{{{[adena];1;2;100}};60}}")),
        "changed npc 1 [orc]\n"
        "  additional_make_multi_list: {{{{[adena];1;2;100}};70}} -> {{{{[adena];1;2;100}};60}}\n"
        "1 changed, 0 added, 0 removed records\n");
}

TEST(RecordDiff, FieldOrderIsADifferenceTheLoadersSee) {
    // The same cells in another order are reported as a change of order rather than as no
    // difference.
    EXPECT_EQ(diff("npc_begin\tw\t1\t[a]\tlevel=1\tp=2\tq=3\tnpc_end\n",
                   "npc_begin\tw\t1\t[a]\tlevel=1\tq=3\tp=2\tnpc_end\n"),
              "changed npc 1 [a]\n  field order changed\n1 changed, 0 added, 0 removed records\n");
}

TEST(GitSetup, AttributeLinesAreAddedOnce) {
    std::vector<std::string> added;
    // The input lacks a final line end, so one is added before the three missing lines, and each
    // added line is reported in `added`.
    const std::string first = withAttributeLines("*.png binary", added);
    EXPECT_EQ(first, "*.png binary\n"
                     "npcdata*.txt diff=aethrian merge=aethrian\n"
                     "itemdata*.txt diff=aethrian merge=aethrian\n"
                     "skilldata*.txt diff=aethrian merge=aethrian\n");
    EXPECT_EQ(added.size(), 3u);
    added.clear();
    // A second run on its own output adds nothing and returns it unchanged.
    EXPECT_EQ(withAttributeLines(first, added), first);
    EXPECT_TRUE(added.empty());
    // A file with CR LF line ends gets them too; a line already there is not repeated.
    EXPECT_EQ(withAttributeLines("npcdata*.txt diff=aethrian merge=aethrian\r\n", added),
              "npcdata*.txt diff=aethrian merge=aethrian\r\n"
              "itemdata*.txt diff=aethrian merge=aethrian\r\n"
              "skilldata*.txt diff=aethrian merge=aethrian\r\n");
    // An embedded quote is written as '\'' (close, escaped quote, reopen) inside one single-quoted
    // word.
    EXPECT_EQ(shellQuoted("/opt/it's here/aethrian-cli"), "'/opt/it'\\''s here/aethrian-cli'");
}

TEST(GitSetup, ExistingBytesStayAndAddedLinesFollowTheFilesEncoding) {
    using namespace std::string_literals;
    // Widens each ASCII byte into a two-byte unit, with the zero byte first for big-endian.
    const auto utf16 = [](std::string_view ascii, bool bigEndian) {
        std::string units;
        for (char c : ascii)
            units += bigEndian ? "\0"s + c : std::string(1, c) + '\0';
        return units;
    };
    const std::string item = "itemdata*.txt diff=aethrian merge=aethrian";
    const std::string skill = "skilldata*.txt diff=aethrian merge=aethrian";
    // UTF-16LE with its mark and CR LF: one line there already, the other two appended as
    // UTF-16LE CR LF lines after the untouched bytes.
    const std::string le =
        "\xFF\xFE"s + utf16("*.png binary\r\nnpcdata*.txt diff=aethrian merge=aethrian\r\n", false);
    std::vector<std::string> added;
    // The LE input already holds the npcdata line, so only item and skill are appended, as
    // UTF-16LE CR LF after the original bytes.
    EXPECT_EQ(withAttributeLines(le, added), le + utf16(item + "\r\n" + skill + "\r\n", false));
    EXPECT_EQ(added, (std::vector<std::string>{item, skill}));
    // UTF-16BE whose last line has no line end: it gets one first, big-endian.
    const std::string be = "\xFE\xFF"s + utf16("*.png binary", true);
    added.clear();
    const std::string beOut = withAttributeLines(be, added);
    // be ends without a line end, so the output starts with be and one big-endian "\n" of two
    // bytes.
    EXPECT_EQ(beOut.substr(0, be.size() + 2), be + utf16("\n", true));
    EXPECT_EQ(added.size(), 3u);
    added.clear();
    EXPECT_EQ(withAttributeLines(beOut, added), beOut);
    EXPECT_TRUE(added.empty());
    // Windows-1252 and a UTF-8 mark: the bytes before the added lines are the file's own.
    for (const std::string& eight : {"# caf\xe9\n"s, "\xEF\xBB\xBF# caf\xc3\xa9\n"s}) {
        added.clear();
        const std::string out = withAttributeLines(eight, added);
        EXPECT_EQ(out.substr(0, eight.size()), eight);
        EXPECT_EQ(out.substr(eight.size()),
                  "npcdata*.txt diff=aethrian merge=aethrian\n" + item + "\n" + skill + "\n");
    }
    // git splits attribute lines at any run of blanks: such lines already say it.
    const std::string spaced = "npcdata*.txt\tdiff=aethrian  merge=aethrian\n"
                               "  itemdata*.txt diff=aethrian merge=aethrian \n"
                               "skilldata*.txt\t diff=aethrian\tmerge=aethrian\r\n";
    added.clear();
    // Tabs, doubled spaces and blanks at either end still count as the line being there, so
    // nothing is added.
    EXPECT_EQ(withAttributeLines(spaced, added), spaced);
    EXPECT_TRUE(added.empty());
}

TEST(RecordIdentity, NameAndIdAsTheParserReadsThem) {
    // Odd lines: no brackets, one TAB, a "]" before the "[": the identity parts are the parser's.
    for (const std::string line :
         {"npc_begin\tw\t5\t[a]\tlevel=1\tnpc_end", "npc_begin\tw", "npc_begin]x[y]\tw\t7\t",
          "  npc_begin\t\t\t[]\tnpc_end", "npc_begin\tw\t5[b]\tlevel=1"}) {
        // Each odd line must still give exactly one record, whose ID and name then equal what
        // ParseRecordLine with kNpcMarks reads from it.
        const RecordFile f = file(line);
        ASSERT_EQ(f.records.size(), 1u) << line;
        const ParsedRecord p = ParseRecordLine(line, kNpcMarks);
        EXPECT_EQ(f.records[0].id, p.id) << line;
        EXPECT_EQ(f.records[0].name, p.name) << line;
    }
}
