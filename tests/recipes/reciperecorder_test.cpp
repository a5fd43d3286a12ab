/*
 * Covers the way back from steps to text and the recording of edits as steps. The text printRecipe
 * makes for a recipe with every operation is parsed back and printed again, and must match.
 * recipeNumber turns a number typed with a given decimal separator into its shortest exact form or
 * throws ExpectedProblem. The Recorder fixture opens the example npcdata and itemdata, lets one
 * RecipeRecorder watch both and switches recording on, so each edit applied through the recorder
 * adds a step that the documents' undo and redo take out and put back. recordWhere and
 * recipeColumn name a record and a column in forms that read back to the same row and column.
 */
#include "recipes/recipeprint.h"
#include "recipes/reciperecorder.h"
#include "records/conditions/condition.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <random>

using namespace aethrian;

namespace {

const std::string kExamples = std::string(AETHRIAN_SOURCE_DIR) + "/examples";

// The step's number is left at its default; the listings below show that the recorder numbers
// steps itself, from 1.
RecipeStep stepOf(std::string file, std::vector<std::string> where, RecipeOperation op,
                  std::string note = {}) {
    RecipeStep s;
    s.file = std::move(file);
    s.where = std::move(where);
    s.operation = std::move(op);
    s.note = std::move(note);
    return s;
}

// The steps as one text each, for comparisons that print both sides.
std::string listed(const Recipe& r) {
    std::string out;
    for (const RecipeStep& s : r.steps)
        out += std::to_string(s.number) + " " + s.note + " " + s.file + " " +
               std::string(operationName(s.operation)) + "\n";
    return out;
}

TableEdit fillCell(const Table& t, size_t row, size_t col, std::string text) {
    TableEdit e;
    e.label = "Fill";
    // Each cell entry carries the cell's current text beside the new one, read from the table when
    // the edit is built.
    e.cells.push_back({row, col, t.cell(row, col), std::move(text)});
    return e;
}

} // namespace

TEST(RecipePrint, EveryOperationReadsBackAsWritten) {
    ChangeStep multiply{"acquire_exp_rate", {}};
    multiply.dialog.by = "2.5";
    ChangeStep warp{"21", {}};
    warp.dialog.option = ChangeOption::Warp;
    warp.dialog.from = "1";
    warp.dialog.to = "0.02";
    warp.dialog.smart = true;
    warp.dialog.low = "0.1";
    warp.dialog.high = "100";
    warp.dialog.adenaOnly = true;
    AddDropStep drop;
    // The quotes in this item name, the tab in the find text below, and the brackets, quotes and #
    // in step 1's condition and note must all survive printRecipe's quoting.
    drop.settings.item = "snow \"flake\"";
    drop.settings.min = {"1", "0", "0"};
    drop.settings.max = {"1", "0", "0.001"};
    drop.settings.chance = {"0.01", "0", "1e-05"};
    drop.settings.kind = "warrior";
    drop.settings.minLevel = "20";
    drop.settings.percent = "50";
    drop.seed = 4242;
    AddDropStep spoil = drop;
    spoil.settings.spoil = true;
    ReplaceStep replace;
    replace.find.find = "a\tb";
    replace.find.matchCase = false;
    replace.with = "c";
    Recipe recipe;
    recipe.steps = {
        stepOf("npcdata", {"level > 60", "name is \"[x]\""}, multiply, "x2.5 # not a comment"),
        stepOf("npcdata", {}, warp),
        stepOf("npcdata", {"id = 20004"}, drop),
        stepOf("npcdata", {}, RemoveDropStep{"broken_sword"}),
        stepOf("itemdata", {}, FillStep{"price", "10"}),
        stepOf("skilldata", {}, RoundStep{"4"}),
        stepOf("petdata", {}, replace),
        stepOf("npcdata", {}, SetDropStep{{"sword", std::nullopt, "3", "41.1879", 2}}),
        stepOf("npcdata", {}, CorrectDropsStep{}),
        stepOf("npcdata", {}, spoil),
    };
    const std::string text = printRecipe(recipe);
    const Recipe back = parseRecipe(text, "r.toml");
    ASSERT_EQ(back.steps.size(), recipe.steps.size()) << text;
    // Printed again, the read recipe gives the same text: nothing was lost on the way.
    EXPECT_EQ(printRecipe(back), text);
    EXPECT_EQ(back.steps[0].note, "x2.5 # not a comment");
    EXPECT_EQ(back.steps[0].where, recipe.steps[0].where);
    EXPECT_EQ(std::get<ChangeStep>(back.steps[0].operation).dialog.by, "2.5");
    const ChangeDialog& w = std::get<ChangeStep>(back.steps[1].operation).dialog;
    EXPECT_EQ(w.option, ChangeOption::Warp);
    EXPECT_EQ(w.to, "0.02");
    EXPECT_TRUE(w.smart && w.adenaOnly);
    EXPECT_EQ(std::get<ChangeStep>(back.steps[1].operation).column, "21");
    const AddDropStep& d = std::get<AddDropStep>(back.steps[2].operation);
    EXPECT_EQ(d.settings.item, "snow \"flake\"");
    EXPECT_EQ(d.settings.max.b, "0.001");
    EXPECT_EQ(d.settings.chance.b, "1e-05");
    EXPECT_EQ(d.settings.kind, "warrior");
    EXPECT_EQ(d.seed, 4242u);
    const ReplaceStep& r = std::get<ReplaceStep>(back.steps[6].operation);
    EXPECT_EQ(r.find.find, "a\tb");
    EXPECT_FALSE(r.find.matchCase);
    const DropEntryChange& set = std::get<SetDropStep>(back.steps[7].operation).change;
    EXPECT_EQ(set.item, "sword");
    // The min left as nullopt in the printed step reads back as absent rather than as an empty or
    // zero number.
    EXPECT_FALSE(set.min);
    EXPECT_EQ(set.max, "3");
    EXPECT_EQ(set.chance, "41.1879");
    EXPECT_EQ(set.group, 2u);
    EXPECT_TRUE(std::holds_alternative<CorrectDropsStep>(back.steps[8].operation));
    EXPECT_TRUE(std::get<AddDropStep>(back.steps[9].operation).settings.spoil);
    // The # inside the note stays within a quoted string, so the printed text counts as having no
    // comments.
    EXPECT_FALSE(recipeHasComments(text));
}

TEST(RecipePrint, NumbersAndComments) {
    // The second argument is the decimal separator typed: with ',' the comma of 0,5 becomes a
    // point, a whole value loses its .0, and surrounding spaces are dropped.
    EXPECT_EQ(recipeNumber("0,5", ',', "by"), "0.5");
    EXPECT_EQ(recipeNumber("5.0", '.', "by"), "5");
    EXPECT_EQ(recipeNumber(" 12 ", ',', "by"), "12");
    EXPECT_THROW(recipeNumber("five", ',', "by"), ExpectedProblem);
    EXPECT_TRUE(recipeHasComments("recipe = 1 # the first\n"));
    EXPECT_TRUE(recipeHasComments("# head\nrecipe = 1\n"));
    // A # inside double or single quotes is text, not a comment.
    EXPECT_FALSE(recipeHasComments("note = \"a # b\"\nnote2 = 'c # d'\n"));
}

// A recorded number is written in the shortest text that reads back as the same double, alike
// on every run and library; a number no double holds (inf, past the range, below its least
// fraction) is refused rather than written as another.
TEST(RecipePrint, NumbersTakeTheirShortestExactForm) {
    // Runs a typed value through recipeNumber and printOperation, so each form below checks the
    // number as a change step would write it.
    const auto printed = [](const std::string& box) {
        ChangeStep c{"level", {}};
        c.dialog.by = recipeNumber(box, '.', "by");
        return printOperation(c);
    };
    // Negative zero prints as 0, and 4.9e-324 prints as 5e-324, the shortest text that reads back
    // as the least positive double.
    const std::pair<const char*, const char*> forms[] = {
        {"0.00025", "multiply = 0.00025 }"},
        {"0.1", "multiply = 0.1 }"},
        {"1e-05", "multiply = 1e-05 }"},
        {"-0", "multiply = 0 }"},
        {"-0.0", "multiply = 0 }"},
        {"-2.5", "multiply = -2.5 }"},
        {"1e300", "multiply = 1e+300 }"},
        {"4.9e-324", "multiply = 5e-324 }"},
        // Past int64: written whole (its exact value is the shortest form), still a float.
        {"12345678901234567890", "multiply = 12345678901234567168.0 }"},
    };
    for (const auto& [box, tail] : forms)
        EXPECT_TRUE(printed(box).ends_with(tail)) << box << ": " << printed(box);
    // NaN, the infinities, values past the double range and 1e-400, which would read as zero, are
    // all refused.
    for (const char* bad : {"nan", "inf", "-inf", "1e400", "-1e400", "1e-400"})
        EXPECT_THROW(recipeNumber(bad, '.', "by"), ExpectedProblem) << bad;

    // Any finite double, given with seventeen digits, reads back from the recipe as itself and
    // is written no longer than its shortest form.
    std::mt19937_64 bits(41);
    for (int i = 0; i < 3000; ++i) {
        // Random bits taken as a double reach every exponent, subnormals included; only infinities
        // and NaNs are skipped.
        const double v = std::bit_cast<double>(bits());
        if (!std::isfinite(v))
            continue;
        char box[64];
        // Seventeen significant digits always suffice to tell a double from its neighbours, so the
        // typed text names v exactly.
        const auto end = std::to_chars(box, box + sizeof box, v, std::chars_format::general, 17);
        AddDropStep d;
        d.settings.item = "x";
        d.settings.min = {"1", "0", "0"};
        d.settings.max = {"1", "0", "0"};
        d.settings.chance = {recipeNumber(std::string(box, end.ptr), '.', "chance"), "0", "0"};
        d.settings.minLevel = "0";
        // With percent 100 the add-drop needs no seed, and every other term is a fixed valid
        // value, so only the chance varies.
        d.settings.percent = "100";
        Recipe r;
        r.steps = {stepOf("npcdata", {}, d)};
        const std::string text = printRecipe(r);
        const std::string back =
            std::get<AddDropStep>(parseRecipe(text, "r.toml").steps[0].operation).settings.chance.v;
        double read = 0;
        std::from_chars(back.data(), back.data() + back.size(), read);
        // The comparison is bit for bit; since negative zero is written as 0, a drawn -0.0 is
        // expected back as +0.0.
        ASSERT_EQ(std::bit_cast<std::uint64_t>(read),
                  std::bit_cast<std::uint64_t>(v == 0 ? 0.0 : v))
            << box << " -> " << text;
        char shortest[64];
        const auto s = std::to_chars(shortest, shortest + sizeof shortest, v);
        // The slack of two characters allows for additions such as the .0 that marks a whole value
        // as a float.
        EXPECT_LE(back.size(), static_cast<size_t>(s.ptr - shortest) + 2) << text;
    }
}

class Recorder : public ::testing::Test {
  protected:
    void SetUp() override {
        npc.open(kExamples + "/npcdata.txt");
        item.open(kExamples + "/itemdata.txt");
        recorder.watch(npc);
        recorder.watch(item);
        // Recording starts on, so each test's first fill already becomes a step.
        recorder.setRecording(true);
    }
    // Every fill writes column 4 of the given row. The step's file is left empty, yet the listings
    // show npcdata or itemdata, so the recorder takes the file from the document the edit is
    // applied to.
    void fill(RecordDocument& doc, size_t row, const std::string& text, const std::string& note) {
        recorder.apply(doc, fillCell(doc.table(), row, 4, text),
                       stepOf("", {}, FillStep{"4", text}, note));
    }
    RecordDocument npc{RecordFormat::Npc};
    RecordDocument item{RecordFormat::Item};
    RecipeRecorder recorder;
};

TEST_F(Recorder, UndoTakesTheStepOutAndRedoPutsItBack) {
    fill(npc, 1, "a", "one");
    fill(item, 1, "b", "two");
    fill(npc, 2, "c", "three");
    EXPECT_EQ(listed(recorder.recipe()),
              "1 one npcdata fill\n2 two itemdata fill\n3 three npcdata fill\n");
    // The two undos on npc take out its steps three and one; itemdata's step is untouched and
    // renumbered 1.
    ASSERT_TRUE(npc.undo());
    ASSERT_TRUE(npc.undo());
    EXPECT_EQ(listed(recorder.recipe()), "1 two itemdata fill\n");
    // Redo puts step one back at its old place, before the itemdata step.
    ASSERT_TRUE(npc.redo());
    EXPECT_EQ(listed(recorder.recipe()), "1 one npcdata fill\n2 two itemdata fill\n");
    // A new edit after an undo drops the undone step for good: redo has nothing left.
    fill(npc, 3, "d", "four");
    EXPECT_FALSE(npc.redo());
    EXPECT_EQ(listed(recorder.recipe()),
              "1 one npcdata fill\n2 two itemdata fill\n3 four npcdata fill\n");
    // changedRecords holds one count per step; here the first fill changed one record.
    EXPECT_EQ(recorder.changedRecords()[0], 1u);
    // The panel counts records: two cells of one record are one record changed.
    TableEdit twoCells = fillCell(npc.table(), 4, 4, "x");
    twoCells.cells.push_back({4, 5, npc.table().cell(4, 5), "y"});
    recorder.apply(npc, twoCells, stepOf("", {}, FillStep{"4", "x"}, "two cells"));
    EXPECT_EQ(recorder.changedRecords()[3], 1u);
}

TEST_F(Recorder, UnrecordedEditsAndRecordingOffLeaveTheListAlone) {
    fill(npc, 1, "a", "one");
    // Applied to the document directly, this edit enters npc's undo history but adds no step.
    npc.apply(fillCell(npc.table(), 2, 4, "sorted"));
    recorder.setRecording(false);
    fill(npc, 3, "b", "off");
    recorder.setRecording(true);
    // Nothing changed: no step.
    recorder.apply(npc, {}, stepOf("", {}, RoundStep{"4"}));
    EXPECT_EQ(listed(recorder.recipe()), "1 one npcdata fill\n");
    // Undoing the unrecorded edits reaches the recorded one only at the third undo.
    npc.undo();
    npc.undo();
    EXPECT_EQ(recorder.size(), 1u);
    npc.undo();
    EXPECT_EQ(recorder.size(), 0u);
}

TEST_F(Recorder, StepsAreDeletedMovedAndNoted) {
    fill(npc, 1, "a", "one");
    fill(npc, 2, "b", "two");
    fill(item, 1, "c", "three");
    // Moves the third step one place earlier, so the listing becomes one, three, two.
    recorder.move(2, true);
    recorder.setNote(0, "first");
    EXPECT_EQ(listed(recorder.recipe()),
              "1 first npcdata fill\n2 three itemdata fill\n3 two npcdata fill\n");
    recorder.remove(1);
    EXPECT_EQ(listed(recorder.recipe()), "1 first npcdata fill\n2 two npcdata fill\n");
    // The deleted step's edit undoes and redoes without bringing it back.
    item.undo();
    item.redo();
    EXPECT_EQ(recorder.size(), 2u);
    // A reopened file keeps the recorded steps; its undo no longer reaches them.
    npc.open(kExamples + "/npcdata.txt");
    EXPECT_EQ(recorder.size(), 2u);
}

TEST(RecipeRecordIdentity, WhereNamesTheRecordByIdAndName) {
    RecordDocument npc(RecordFormat::Npc);
    npc.open(kExamples + "/npcdata.txt");
    const Table& t = npc.table();
    // recordWhere names row 1 by two conditions, the id first. Each one, parsed against the same
    // table, gives back the text of the cell it names.
    const std::vector<std::string> where = recordWhere(t, 1);
    ASSERT_EQ(where.size(), 2u);
    EXPECT_EQ(where[0].substr(0, 3), "id ");
    for (const std::string& c : where)
        EXPECT_EQ(parseCondition(c, t).text,
                  c[0] == 'i' ? t.cell(1, kIdColumn) : t.cell(1, kNameColumn));
    // recipeColumn and columnNamed undo each other here, both for a plain column index and for the
    // name column.
    EXPECT_EQ(columnNamed(t, recipeColumn(t, 10)), 10u);
    EXPECT_EQ(columnNamed(t, recipeColumn(t, kNameColumn)), kNameColumn);
}
