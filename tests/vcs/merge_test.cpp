#include "vcs/merge.h"

#include <gtest/gtest.h>

using namespace aethrian;

namespace {

RecordFile file(const std::string& text) {
    return indexRecordFile(splitRecordLines(text));
}

std::string npc(const std::string& id, const std::string& name, const std::string& exp,
                const std::string& sp, const std::string& type = "warrior") {
    return "npc_begin\t" + type + "\t" + id + "\t[" + name + "]\tlevel=5\tacquire_exp_rate=" + exp +
           "\tacquire_sp=" + sp + "\tnpc_end";
}

// Every line followed by CR LF, as the merge writes.
std::string lines(std::initializer_list<std::string> ls) {
    std::string s;
    for (const auto& l : ls)
        s += l + "\r\n";
    return s;
}

MergeResult merge(const std::string& base, const std::string& ours, const std::string& theirs) {
    return mergeRecordFiles(file(base), file(ours), file(theirs));
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& l : v)
        s += l + "\n";
    return s;
}

} // namespace

TEST(RecordMerge, DifferentCellsOfOneRecordMergeIntoTheSavedLine) {
    const std::string base = lines({npc("1", "a", "4.2", "7"), npc("2", "b", "1", "1")});
    const MergeResult r = merge(base, lines({npc("1", "a", "8.4", "7"), npc("2", "b", "1", "1")}),
                                lines({npc("1", "a", "4.2", "14"), npc("2", "b", "1", "1")}));
    EXPECT_EQ(joined(r.conflicts), "");
    EXPECT_EQ(r.text, lines({npc("1", "a", "8.4", "14"), npc("2", "b", "1", "1")}));
}

TEST(RecordMerge, RecordsOnlyOneSideChangedKeepTheirLinesAsTheyWere) {
    // A comma would become a point if the line were composed again; an untouched record keeps it,
    // and so does a record only one side changed.
    const std::string b1 = npc("1", "a", "1,5", "7"), b2 = npc("2", "b", "2,5", "1");
    const std::string t2 = npc("2", "b", "2,5", "1") + "\ttrailing";
    const MergeResult r = merge(lines({b1, b2}), lines({b1, b2}), lines({b1, t2}));
    EXPECT_EQ(joined(r.conflicts), "");
    EXPECT_EQ(r.text, lines({b1, t2}));
}

TEST(RecordMerge, AddedRecordsKeepTheirPlaceOursFirstAtOnePlace) {
    const std::string a = npc("1", "a", "1", "1"), b = npc("2", "b", "1", "1");
    const MergeResult r = merge(lines({a, b}), lines({a, npc("10", "x", "1", "1"), b}),
                                lines({npc("20", "y", "1", "1"), a, npc("30", "z", "1", "1"), b}));
    EXPECT_EQ(joined(r.conflicts), "");
    EXPECT_EQ(r.text, lines({npc("20", "y", "1", "1"), a, npc("10", "x", "1", "1"),
                             npc("30", "z", "1", "1"), b}));
}

TEST(RecordMerge, TheSameRecordAddedOnBothSidesMergesCellByCell) {
    const std::string a = npc("1", "a", "1", "1");
    const MergeResult same =
        merge(lines({a}), lines({a, npc("9", "n", "2", "2")}), lines({a, npc("9", "n", "2", "2")}));
    EXPECT_EQ(joined(same.conflicts), "");
    EXPECT_EQ(same.text, lines({a, npc("9", "n", "2", "2")}));
    const MergeResult differ =
        merge(lines({a}), lines({a, npc("9", "n", "2", "2")}), lines({a, npc("9", "n", "3", "2")}));
    EXPECT_EQ(joined(differ.conflicts),
              "CONFLICT npc 9 [n] acquire_exp_rate: base (none), ours 2, theirs 3\n");
    EXPECT_EQ(differ.text, lines({a, npc("9", "n", "(2 <> 3)", "2")}));
}

TEST(RecordMerge, SameChangeOnBothSidesIsNoConflictDifferentChangesAreMarked) {
    const std::string base = lines({npc("1", "a", "4.2", "7")});
    const MergeResult same =
        merge(base, lines({npc("1", "a", "8.4", "9")}), lines({npc("1", "a", "8.4", "7")}));
    EXPECT_EQ(joined(same.conflicts), "");
    EXPECT_EQ(same.text, lines({npc("1", "a", "8.4", "9")}));

    const MergeResult r = merge(base, lines({npc("1", "a", "8.4", "9", "boss")}),
                                lines({npc("1", "a", "12.6", "7")}));
    EXPECT_EQ(joined(r.conflicts),
              "CONFLICT npc 1 [a] acquire_exp_rate: base 4.2, ours 8.4, theirs 12.6\n");
    EXPECT_EQ(r.text, lines({npc("1", "a", "(8.4 <> 12.6)", "9", "boss")}));
}

TEST(RecordMerge, DeletionsTakeEffectUnlessTheOtherSideChangedTheRecord) {
    const std::string a = npc("1", "a", "1", "1"), b = npc("2", "b", "1", "1"),
                      c = npc("3", "c", "1", "1");
    const MergeResult clean = merge(lines({a, b, c}), lines({a, c}), lines({a, b}));
    EXPECT_EQ(joined(clean.conflicts), "");
    EXPECT_EQ(clean.text, lines({a}));

    // Theirs deleted b, ours changed it: b stays with the changed cell marked against nothing.
    const MergeResult r1 = merge(lines({a, b}), lines({a, npc("2", "b", "5", "1")}), lines({a}));
    EXPECT_EQ(joined(r1.conflicts), "CONFLICT npc 2 [b]: deleted on their side, changed on ours\n");
    EXPECT_EQ(r1.text, lines({a, npc("2", "b", "(5 <> )", "1")}));
    // Ours deleted b, theirs changed it: kept where theirs has it.
    const MergeResult r2 = merge(lines({b, a}), lines({a}), lines({npc("2", "b", "1", "6"), a}));
    EXPECT_EQ(joined(r2.conflicts), "CONFLICT npc 2 [b]: deleted on our side, changed on theirs\n");
    EXPECT_EQ(r2.text, lines({npc("2", "b", "1", "( <> 6)"), a}));
}

TEST(RecordMerge, RepeatedIdsPairByOccurrence) {
    const std::string base =
        lines({npc("7", "x", "1", "1"), npc("7", "y", "2", "2"), npc("7", "z", "3", "3")});
    const MergeResult r = merge(
        base, lines({npc("7", "x", "1", "1"), npc("7", "y", "20", "2"), npc("7", "z", "3", "3")}),
        lines({npc("7", "x", "1", "1"), npc("7", "y", "2", "2"), npc("7", "z", "3", "30")}));
    EXPECT_EQ(joined(r.conflicts), "");
    EXPECT_EQ(r.text,
              lines({npc("7", "x", "1", "1"), npc("7", "y", "20", "2"), npc("7", "z", "3", "30")}));
}

TEST(RecordMerge, ManyRecordsOfOneIdStayInOrder) {
    std::string base, theirs, expected;
    for (int i = 0; i < 3000; ++i) {
        base += npc("1", "n" + std::to_string(i), "1", "1") + "\n";
        theirs += npc("1", "n" + std::to_string(i), i == 2999 ? "2" : "1", "1") + "\n";
        expected += npc("1", "n" + std::to_string(i), i == 2999 ? "2" : "1", "1") + "\r\n";
    }
    const MergeResult r = merge(base, base, theirs);
    EXPECT_EQ(joined(r.conflicts), "");
    EXPECT_EQ(r.text, expected);
}

TEST(RecordMerge, ARecordWhoseIdChangedIsMatchedByName) {
    const MergeResult r = merge(lines({npc("1", "a", "1", "1"), npc("2", "b", "1", "1")}),
                                lines({npc("100", "a", "1", "1"), npc("2", "b", "1", "1")}),
                                lines({npc("1", "a", "1", "9"), npc("2", "b", "1", "1")}));
    EXPECT_EQ(joined(r.conflicts), "");
    EXPECT_EQ(r.text, lines({npc("100", "a", "1", "9"), npc("2", "b", "1", "1")}));
    // A conflict names the record as ours has it.
    const MergeResult clash =
        merge(lines({npc("1", "a", "1", "1")}), lines({npc("100", "a", "2", "1")}),
              lines({npc("1", "a", "3", "1")}));
    EXPECT_EQ(joined(clash.conflicts),
              "CONFLICT npc 100 [a] acquire_exp_rate: base 1, ours 2, theirs 3\n");
}

TEST(RecordMerge, OnlyTheirsReorderedTakesTheirOrder) {
    const std::string a = npc("1", "a", "1", "1"), b = npc("2", "b", "1", "1");
    const MergeResult r = merge(lines({a, b}), lines({npc("1", "a", "5", "1"), b}), lines({b, a}));
    EXPECT_EQ(joined(r.conflicts), "");
    EXPECT_EQ(r.text, lines({b, npc("1", "a", "5", "1")}));
}

TEST(RecordMerge, FieldsAddedByTheirsFollowTheirPredecessor) {
    const std::string base = "npc_begin\tw\t1\t[a]\tlevel=1\tp=1\tq=1\tnpc_end";
    const MergeResult r = merge(base, "npc_begin\tw\t1\t[a]\tlevel=2\tp=1\tq=1\tnpc_end",
                                "npc_begin\tw\t1\t[a]\tlevel=1\tp=1\tnew=5\tq=1\tnpc_end");
    EXPECT_EQ(joined(r.conflicts), "");
    EXPECT_EQ(r.text, "npc_begin\tw\t1\t[a]\tlevel=2\tp=1\tnew=5\tq=1\tnpc_end\r\n");
}

TEST(RecordMerge, SkillsAreIdentifiedBySkillIdAndLevel) {
    const auto skill = [](const std::string& id, const std::string& level, const std::string& mp,
                          const std::string& op) {
        return "skill_begin\tskill_name = [s" + id + "]\tskill_id = " + id + " \tlevel = " + level +
               " \toperate_type = " + op + " \tmp_consume2 = " + mp + " \tskill_end";
    };
    const std::string base = lines({skill("3", "1", "11", "A1"), skill("3", "2", "12", "A1")});
    const MergeResult r =
        merge(base, lines({skill("3", "1", "11", "A1"), skill("3", "2", "13", "A1")}),
              lines({skill("3", "1", "11", "A1"), skill("3", "2", "12", "P")}));
    EXPECT_EQ(joined(r.conflicts), "");
    EXPECT_EQ(r.text, lines({skill("3", "1", "11", "A1"), skill("3", "2", "13", "P")}));
}

TEST(RecordMerge, LinesOutsideRecordsMergeWithTheRecordTheyLead) {
    const std::string a = npc("1", "a", "1", "1"), b = npc("2", "b", "1", "1");
    const std::string base = lines({"// head", a, "// about b", b, "// tail"});
    const MergeResult theirs =
        merge(base, base, lines({"// new head", a, "// about b", b, "// tail"}));
    EXPECT_EQ(joined(theirs.conflicts), "");
    EXPECT_EQ(theirs.text, lines({"// new head", a, "// about b", b, "// tail"}));
    // One side's comment change and the other's record change both survive.
    const MergeResult both =
        merge(base, lines({"// head", a, "// about b", b, "// new tail"}),
              lines({"// head", a, "// b, boss", npc("2", "b", "9", "1"), "// tail"}));
    EXPECT_EQ(joined(both.conflicts), "");
    EXPECT_EQ(both.text,
              lines({"// head", a, "// b, boss", npc("2", "b", "9", "1"), "// new tail"}));
    // The same change on both sides is taken once.
    const std::string same = lines({"// head", a, "", b, "// tail"});
    EXPECT_EQ(joined(merge(base, same, same).conflicts), "");
    EXPECT_EQ(merge(base, same, same).text, same);
    // Different changes: both versions between markers, where the record follows.
    const MergeResult r = merge(base, lines({"// head", a, "// ours", b, "// tail"}),
                                lines({"// head", a, "// theirs", "// more", b, "// tail"}));
    EXPECT_EQ(joined(r.conflicts), "CONFLICT lines outside records before npc 2 [b] changed on "
                                   "both sides: both kept between conflict markers\n");
    EXPECT_EQ(r.text, lines({"// head", a, "<<<<<<< ours", "// ours", "=======", "// theirs",
                             "// more", ">>>>>>> theirs", b, "// tail"}));
}

TEST(RecordMerge, AnIdSpelledLikeARepeatIsItsOwnRecord) {
    // IDs 5, 5 and "5#2": the second 5 and "5#2" are different records.
    const std::string base =
        lines({npc("5", "a", "1", "1"), npc("5", "b", "2", "2"), npc("5#2", "c", "3", "3")});
    const MergeResult same = merge(base, base, base);
    EXPECT_EQ(joined(same.conflicts), "");
    EXPECT_EQ(same.text, base);
    const MergeResult r = merge(
        base, lines({npc("5", "a", "1", "1"), npc("5", "b", "20", "2"), npc("5#2", "c", "3", "3")}),
        lines({npc("5", "a", "1", "1"), npc("5", "b", "2", "2"), npc("5#2", "c", "3", "30")}));
    EXPECT_EQ(joined(r.conflicts), "");
    EXPECT_EQ(r.text, lines({npc("5", "a", "1", "1"), npc("5", "b", "20", "2"),
                             npc("5#2", "c", "3", "30")}));
}

TEST(RecordMerge, RepeatedIdsAndNamesKeepChangesOnTheirRecord) {
    const std::string x = npc("5", "orc", "1", "1"), y = npc("5", "orc", "2", "2"),
                      z = npc("5", "elf", "3", "3");
    // Ours swaps the two orcs, theirs changes the second: the change follows its record.
    const MergeResult swapped =
        merge(lines({x, y, z}), lines({y, x, z}), lines({x, npc("5", "orc", "2", "20"), z}));
    EXPECT_EQ(joined(swapped.conflicts), "");
    EXPECT_EQ(swapped.text, lines({npc("5", "orc", "2", "20"), x, z}));
    // Ours deletes the first orc, theirs changes the second.
    const MergeResult deleted =
        merge(lines({x, y, z}), lines({y, z}), lines({x, npc("5", "orc", "2", "20"), z}));
    EXPECT_EQ(joined(deleted.conflicts), "");
    EXPECT_EQ(deleted.text, lines({npc("5", "orc", "2", "20"), z}));
    // Ours renumbers the elf, theirs changes it.
    const MergeResult renumbered = merge(lines({x, y, z}), lines({x, y, npc("8", "elf", "3", "3")}),
                                         lines({x, y, npc("5", "elf", "3", "30")}));
    EXPECT_EQ(joined(renumbered.conflicts), "");
    EXPECT_EQ(renumbered.text, lines({x, y, npc("8", "elf", "3", "30")}));
    // Ours deletes one orc and changes the other; which is which cannot be told, and theirs
    // changed the first: a conflict that keeps every version.
    const MergeResult unclear = merge(lines({x, y, z}), lines({npc("5", "orc", "2", "9"), z}),
                                      lines({npc("5", "orc", "1", "7"), y, z}));
    EXPECT_EQ(joined(unclear.conflicts),
              "CONFLICT npc 5 [orc]: deleted on our side, changed on theirs\n");
    EXPECT_EQ(unclear.text, lines({npc("5", "orc", "2", "9"), npc("5", "orc", "1", "( <> 7)"), z}));
    // The same with a new record of that ID beside them: none of the three pairs by ID alone.
    const MergeResult added =
        merge(lines({x, y, z}), lines({npc("5", "orc", "2", "9"), npc("5", "goblin", "4", "4"), z}),
              lines({npc("5", "orc", "1", "7"), y, z}));
    EXPECT_EQ(joined(added.conflicts),
              "CONFLICT npc 5 [orc]: deleted on our side, changed on theirs\n"
              "CONFLICT npc ID 5 is carried by 4 records after the merge, by 3 in ours and 3 in "
              "theirs\n");
    EXPECT_EQ(added.text, lines({npc("5", "orc", "2", "9"), npc("5", "goblin", "4", "4"),
                                 npc("5", "orc", "1", "( <> 7)"), z}));
    // A deletion on one side against a change on the other of a repeated name.
    const std::string u = npc("6", "orc", "1", "1");
    const MergeResult kept =
        merge(lines({x, u}), lines({x}), lines({x, npc("6", "orc", "4", "1")}));
    EXPECT_EQ(joined(kept.conflicts),
              "CONFLICT npc 6 [orc]: deleted on our side, changed on theirs\n");
}

TEST(RecordMerge, ARecordBothSidesChangedKeepsEveryUntouchedByte) {
    // No level=, a field before it that ends in "level", a bare key, commas, text after the end
    // marker: each stays as it was; only the two changed values move.
    const auto rec = [](const std::string& ai, const std::string& sp) {
        return "npc_begin\twarrior\t7\t[odd]\tnpc_ai_level=" + ai +
               "\tflag\trate=1,5\tacquire_sp=" + sp + "\tnpc_end\t// note";
    };
    const MergeResult r = merge(rec("1", "2"), rec("3", "2"), rec("1", "4"));
    EXPECT_EQ(joined(r.conflicts), "");
    EXPECT_EQ(r.text, rec("3", "4") + "\r\n");
    // A record without the first field's key: its head is read as bare keys and stays as it was.
    const auto bare = [](const std::string& x, const std::string& y) {
        return "npc_begin\tw\t1\t[a]\tx=" + x + "\ty=" + y + "\tnpc_end";
    };
    const MergeResult noLevel = merge(bare("1", "2"), bare("3", "2"), bare("1", "4"));
    EXPECT_EQ(joined(noLevel.conflicts), "");
    EXPECT_EQ(noLevel.text, bare("3", "4") + "\r\n");
    const auto item = [](const std::string& w, const std::string& p) {
        return "item_begin\tweapon\t1\t[a]\titem_type=weapon\tweight=" + w + "\tprice=" + p +
               "\titem_end";
    };
    const MergeResult clash = merge(item("1,5", "2"), item("2,5", "3"), item("3,5", "3"));
    EXPECT_EQ(joined(clash.conflicts),
              "CONFLICT item 1 [a] weight: base 1,5, ours 2,5, theirs 3,5\n");
    EXPECT_EQ(clash.text, item("(2,5 <> 3,5)", "3") + "\r\n");
    // Both sides moved fields differently: nothing to place them by, both versions kept.
    const std::string base = "npc_begin\tw\t1\t[a]\tlevel=1\tp=1\tq=1\tr=1\tnpc_end";
    const std::string ours = "npc_begin\tw\t1\t[a]\tlevel=2\tq=1\tp=1\tr=1\tnpc_end";
    const std::string theirs = "npc_begin\tw\t1\t[a]\tlevel=1\tr=1\tp=3\tq=1\tnpc_end";
    const MergeResult moved = merge(base, ours, theirs);
    EXPECT_EQ(joined(moved.conflicts), "CONFLICT npc 1 [a]: both sides moved its fields "
                                       "differently: both kept between conflict markers\n");
    EXPECT_EQ(moved.text, lines({"<<<<<<< ours", ours, "=======", theirs, ">>>>>>> theirs"}));
    // One side moved them: the other side's change lands in the moved field.
    const MergeResult one =
        merge(base, ours, "npc_begin\tw\t1\t[a]\tlevel=1\tp=3\tq=1\tr=1\tnpc_end");
    EXPECT_EQ(joined(one.conflicts), "");
    EXPECT_EQ(one.text, "npc_begin\tw\t1\t[a]\tlevel=2\tq=1\tp=3\tr=1\tnpc_end\r\n");
}

TEST(RecordMerge, AnIdBothSidesGaveARecordIsAConflict) {
    const std::string a = npc("1", "a", "1", "1"), b = npc("2", "b", "1", "1");
    const MergeResult r = merge(lines({a, b}), lines({a, npc("3", "b", "1", "1")}),
                                lines({a, b, npc("3", "c", "1", "1")}));
    EXPECT_EQ(joined(r.conflicts), "CONFLICT npc ID 3 is carried by 2 records after the merge, by "
                                   "1 in ours and 1 in theirs\n");
    EXPECT_EQ(r.text, lines({a, npc("3", "b", "1", "1"), npc("3", "c", "1", "1")}));
    // A repeat one side made on purpose is no conflict.
    const MergeResult kept = merge(lines({a, b}), lines({a, b, npc("2", "d", "1", "1")}),
                                   lines({a, npc("2", "b", "5", "1")}));
    EXPECT_EQ(joined(kept.conflicts), "");
}

namespace {

MergeResult mergeText(const std::string& base, const std::string& ours, const std::string& theirs) {
    return mergeLines(splitRecordLines(base), splitRecordLines(ours), splitRecordLines(theirs));
}

} // namespace

TEST(LineMerge, EachSidesChangeIsKeptAndDifferentChangesGoBetweenMarkers) {
    const std::string base = lines({"// head", "a", "b", "c", "d", "e", "f", "// tail"});
    // Ours changes b and deletes e; theirs changes the head, adds after c and changes the tail.
    const std::string ours = lines({"// head", "a", "b2", "c", "d", "f", "// tail"});
    const std::string theirs =
        lines({"// head v2", "a", "b", "c", "c+", "d", "e", "f", "// tail!"});
    const MergeResult clean = mergeText(base, ours, theirs);
    EXPECT_EQ(joined(clean.conflicts), "");
    EXPECT_EQ(clean.text, lines({"// head v2", "a", "b2", "c", "c+", "d", "f", "// tail!"}));
    // The same change on both sides is taken once; different changes to one stretch keep both
    // versions where they were, and the report says at which line of the merged file.
    const MergeResult both =
        mergeText(base, lines({"// head", "a", "X", "c", "d", "e", "f", "// end"}),
                  lines({"// head", "a", "X", "c", "d", "e", "f", "// fin", "+"}));
    EXPECT_EQ(joined(both.conflicts), "CONFLICT the lines at line 8 of the merged file changed on "
                                      "both sides: both kept between conflict markers\n");
    EXPECT_EQ(both.text, lines({"// head", "a", "X", "c", "d", "e", "f", "<<<<<<< ours", "// end",
                                "=======", "// fin", "+", ">>>>>>> theirs"}));
    // A line changed on one side and deleted on the other is a conflict, not a silent deletion.
    const MergeResult gone =
        mergeText(base, lines({"// head", "a", "b", "c", "D", "e", "f", "// tail"}),
                  lines({"// head", "a", "b", "c", "e", "f", "// tail"}));
    EXPECT_EQ(gone.conflicts.size(), 1u);
    EXPECT_EQ(gone.text, lines({"// head", "a", "b", "c", "<<<<<<< ours", "D",
                                "=======", ">>>>>>> theirs", "e", "f", "// tail"}));
}

TEST(LineMerge, FilesBothSidesAddedConflictUnlessTheyAgree) {
    const MergeResult added = mergeText("", lines({"x"}), lines({"y", "z"}));
    EXPECT_EQ(added.conflicts.size(), 1u);
    EXPECT_EQ(added.text, lines({"<<<<<<< ours", "x", "=======", "y", "z", ">>>>>>> theirs"}));
    const MergeResult agreed = mergeText("", lines({"x"}), lines({"x"}));
    EXPECT_EQ(joined(agreed.conflicts), "");
    EXPECT_EQ(agreed.text, lines({"x"}));
    // Both sides emptied the file: nothing is left.
    const MergeResult emptied = mergeText(lines({"a", "b"}), "", "");
    EXPECT_EQ(joined(emptied.conflicts), "");
    EXPECT_EQ(emptied.text, "");
}

TEST(LineMerge, RepeatedLinesKeepEachChangeOnItsOwnLine) {
    // Blank and separator lines repeat throughout comment files: a change must land on the copy
    // the side changed, not on the first one that matches.
    const std::string base = lines({"//--", "", "one", "//--", "", "two", "//--", "", "three"});
    const MergeResult r =
        mergeText(base, lines({"//--", "", "one", "//--", "", "TWO", "//--", "", "three"}),
                  lines({"//--", "", "one", "//--", "", "two", "//--", "// new", "", "three"}));
    EXPECT_EQ(joined(r.conflicts), "");
    EXPECT_EQ(r.text, lines({"//--", "", "one", "//--", "", "TWO", "//--", "// new", "", "three"}));
}

TEST(RecordMerge, AnUnrelatedRecordReusingANameOrIdIsNoPartner) {
    // Ours deletes record 5 [x] and adds an unrelated one under its name or its ID; theirs edits
    // record 5. Its edit must not land on the new record: both are kept and the merge conflicts.
    const std::string x = npc("5", "x", "1", "2"), s = npc("6", "s", "1", "1");
    const std::string edited = npc("5", "x", "7", "2");
    for (const std::string& unrelated :
         {npc("9", "x", "40", "50", "boss"), npc("5", "y", "40", "50", "boss")}) {
        const MergeResult r = merge(lines({x, s}), lines({unrelated, s}), lines({edited, s}));
        EXPECT_EQ(r.text, lines({unrelated, npc("5", "x", "( <> 7)", "2"), s})) << unrelated;
        EXPECT_NE(joined(r.conflicts)
                      .find("CONFLICT npc 5 [x]: deleted on our side, changed on "
                            "theirs\n"),
                  std::string::npos)
            << joined(r.conflicts);
    }
}

TEST(RecordPairing, ANameOrIdAlonePairsOnlyWhenTypeAndMostFieldsAgree) {
    const auto rec = [](const std::string& id, const std::string& name, const std::string& type,
                        const std::string& fields) {
        return "npc_begin\t" + type + "\t" + id + "\t[" + name + "]\t" + fields + "\tnpc_end";
    };
    const std::string fields = "level=5\ta=1\tb=2\tc=3";
    struct Case {
        std::string side;
        bool paired;
    } cases[] = {
        {rec("9", "x", "warrior", fields), true},                    // renumbered
        {rec("5", "y", "warrior", "level=6\ta=1\tb=2\tc=3"), true},  // renamed, one field changed
        {rec("9", "x", "boss", fields), false},                      // another type
        {rec("5", "y", "warrior", "level=6\ta=7\tb=2\tc=3"), false}, // half the fields changed
        {rec("5", "x", "boss", "level=6\ta=7\tb=8\tc=9"), true},     // ID and name: an edit
    };
    const RecordFile base = file(rec("5", "x", "warrior", fields));
    for (const Case& c : cases) {
        const std::vector<size_t> pairs = pairRecords(base, file(c.side));
        EXPECT_EQ(pairs[0] == 0, c.paired) << c.side;
    }
}

TEST(RecordMerge, LinesADeletingSideLeftStandingAreWrittenOnce) {
    // Theirs deletes x but leaves the blank line and the comment above it; ours removes the blank
    // line and changes x. The comment is written once, above x, and the blank line stays gone.
    const std::string x = npc("5", "x", "1", "2"), s = npc("6", "s", "1", "1");
    const MergeResult r =
        merge(lines({"", "// about x", x, s}), lines({"// about x", npc("5", "x", "1", "3"), s}),
              lines({"", "// about x", s}));
    EXPECT_EQ(joined(r.conflicts), "CONFLICT npc 5 [x]: deleted on their side, changed on ours\n");
    EXPECT_EQ(r.text, lines({"// about x", npc("5", "x", "1", "(3 <> )"), s}));
    // Theirs leaves them standing and changes nothing else: x goes, the lines stay as ours has
    // them, where they stood.
    const MergeResult gone = merge(lines({"", "// about x", x, s}), lines({"// about x", x, s}),
                                   lines({"", "// about x", s}));
    EXPECT_EQ(joined(gone.conflicts), "");
    EXPECT_EQ(gone.text, lines({"// about x", s}));
}
