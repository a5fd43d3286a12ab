#include "records/document/celllaw.h"

#include "app/errors.h"
#include "app/log.h"
#include "app/numbers.h"
#include "editing/adddrop.h"
#include "editing/cleanup.h"
#include "editing/findreplace.h"
#include "editing/recordedits.h"
#include "editing/removedrop.h"
#include "editing/valuechange.h"
#include "generators/duals.h"
#include "recipes/reciperun.h"
#include "records/conditions/condition.h"
#include "records/document/recorddocument.h"
#include "records/document/skilltable.h"
#include "records/table/droplist.h"
#include "records/table/recordplace.h"
#include "records/text/textdecode.h"
#include "records/text/textlines.h"
#include "vcs/merge.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>

using namespace aethrian;

namespace {

const std::string kExamples = std::string(AETHRIAN_SOURCE_DIR) + "/examples";

std::string exampleText(const std::string& name) {
    std::ifstream in(kExamples + "/" + name, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// The examples' records, with a blank-separated skill record and a drop list that does not read
// as one (a file's own fault, which edits must be able to live with).
Table exampleTable(RecordFormat format) {
    Table table;
    if (format == RecordFormat::Skill) {
        LoadSkillTable(splitRecordLines(exampleText("skilldata.txt") +
                                        "skill_begin skill_name = [s_blank] skill_id = 11 level = "
                                        "1 operate_type = A1 mp_consume2 = 5 skill_end\r\n"),
                       table);
        return table;
    }
    const bool npc = format == RecordFormat::Npc;
    LoadTable(splitRecordLines(exampleText(npc ? "npcdata.txt" : "itemdata.txt")),
              npc ? kNpcMarks : kItemMarks, table);
    if (npc)
        table.setCell(2, kFlatDropColumn, "{{[broken];1;1}");
    return table;
}

std::string problemOf(RecordFormat format, size_t col, std::string_view before,
                      std::string_view text, CellWrites writes = CellWrites::WholeCells,
                      char separator = '\t') {
    return cellProblem(exampleTable(format), format, col, before, text, writes, separator);
}

} // namespace

// What a cell of each column may hold: "" where the law lets the text in, otherwise a part of
// the reason it gives.
TEST(CellLaw, EachColumnTakesWhatASaveAndALoadGiveBack) {
    using enum RecordFormat;
    using enum CellWrites;
    const std::string nul("a\0b", 3);
    struct Case {
        RecordFormat format;
        size_t col;
        std::string before, text;
        CellWrites writes;
        char separator;
        std::string refused; // "" when accepted
    };
    const Case cases[] = {
        {Npc, 1, "orc", "orc_chief", WholeCells, '\t', ""},
        {Npc, 1, "orc", "]_grunt", WholeCells, '\t', "A name cannot hold [ or ]"},
        {Npc, 1, "orc", "a[b", Parts, '\t', "A name cannot hold [ or ]"},
        {Npc, 2, "warrior", "war[", Parts, '\t', "A type cannot hold [ or ]"},
        {Npc, 3, "1", "2]", WholeCells, '\t', "An ID cannot hold [ or ]"},
        {Npc, 1, "orc", "maxlevel=9", WholeCells, '\t', "cannot hold \"level=\""},
        {Item, 2, "weapon", "item_type=x", WholeCells, '\t', "cannot hold \"item_type=\""},
        {Item, 2, "weapon", "level=x", WholeCells, '\t', ""},
        {Skill, 5, " A1", " npc_begin", WholeCells, '\t', "\"npc_begin\": a line holding it"},
        {Item, 7, "0", "x item_begin", WholeCells, '\t', "\"item_begin\""},
        {Npc, 7, "1", "level=2 [a] {x}", WholeCells, '\t', ""},
        {Npc, 7, "1", " 1, 5 ", WholeCells, '\t', ""}, // blanks stay; the comma is saved as "."
        {Npc, 7, "1", "1\t2", WholeCells, '\t', "TAB or a line break"},
        {Npc, 7, "1", "1\r", WholeCells, '\t', "TAB or a line break"},
        {Npc, 7, "1", "1\u2029", WholeCells, '\t', "(U+2029)"},
        {Npc, 7, "1", nul, WholeCells, '\t', "NUL character"},
        {Npc, 7, "1", "\xff", WholeCells, '\t', "not UTF-8"},
        {Npc, 7, "1", "\u0085\uFEFF\U0001D11E", WholeCells, '\t', ""},
        {Npc, 0, "", "x", WholeCells, '\t', "margin"},
        {Skill, 1, "s_a", "s_b", WholeCells, '\t', "skill_name"},
        {Skill, 3, " 1", " 2", WholeCells, ' ', ""},
        {Skill, 3, " 1", " 2 x=3", WholeCells, '\t', ""},
        {Skill, 3, " 1", " 2 x=3", WholeCells, ' ', "\"x\" followed by \"=\""},
        {Skill, 3, " 1", " 2 x =3", Parts, ' ', "\"x\" followed by \"=\""},
        {Skill, 3, " 1", " 2=3", WholeCells, ' ', "\"2\" followed by \"=\""},
        {Skill, 3, " 1", "=3 =4 x", WholeCells, ' ', ""},
        {Skill, 3, " 1", " 2 skill_end", WholeCells, ' ', "\"skill_end\""},
        {Skill, 3, " 1", " skill_ends", WholeCells, ' ', ""},
        // Drop lists: a write of parts keeps the groups and entries, a whole-cell write must
        // leave a list; what did not read as a list before is the file's own.
        {Npc, 19, "{{[orc];1;1;5}}", "{{[ogre];1;1;50}}", Parts, '\t', ""},
        {Npc, 19, "{{[orc];1;1;5}}", "{{[orc]};{1};{1};{5}}", Parts, '\t', "no longer read as one"},
        {Npc, 19, "{{[a];1;1;5};{[b];1;1;5}}", "{{[a];1;1;5}}", Parts, '\t',
         "1 entry instead of 2"},
        {Npc, 19, "{{[a];1;1;5};{[b];1;1;5}}", "{{[a];1;1;5}}", WholeCells, '\t', ""},
        {Npc, 21, "{{{{[a];1;1;100}};70}}", "{{{{[a];1;1;100};{[b];2;3;1E-5}};7,5}}", Parts, '\t',
         "2 entries in 1 group instead of 1 entry in 1 group"},
        {Npc, 21, "{}", "{{{{[a];1;1;100}};x}", WholeCells, '\t', "no longer read as one"},
        {Npc, 21, "", "{}", Parts, '\t', ""},
        {Npc, 19, "{{[a];1;1}", "{{[a]};{", Parts, '\t', ""},
        {Item, 19, "{}", "{{", Parts, '\t', ""}, // item records hold no drop lists
        {Npc, 19, "{}", "{{", Copies, '\t', ""},
    };
    for (const Case& c : cases) {
        const std::string problem =
            problemOf(c.format, c.col, c.before, c.text, c.writes, c.separator);
        if (c.refused.empty())
            EXPECT_EQ(problem, "") << c.text;
        else
            EXPECT_NE(problem.find(c.refused), std::string::npos)
                << c.text << " -> \"" << problem << "\"";
    }
}

TEST(CellLaw, DropListShapesFollowTheSyntax) {
    const std::pair<const char*, std::optional<DropListShape>> cases[] = {
        {"", DropListShape{}},
        {"{}", DropListShape{}},
        {"{{[adena];40;44;70};{[small_shield];1;1;58.8121}}", DropListShape{0, 2}},
        {"{{{{[adena];42;42;100}};70};{{{[a];1;1;50};{[b];1;1;50}};2.2263}}", DropListShape{2, 3}},
        {"{{[a[b}];1;1;1E-5}}", DropListShape{0, 1}}, // a name holds anything but "]"
        {"{{[a];1;1;1}", std::nullopt},
        {"{{[a];1;1;1}};", std::nullopt},
        {"{{[a];1;x;}}", DropListShape{0, 1}}, // a typo in an amount is the checks' to report
        {"{{[a];1;{x;1}}", std::nullopt},
        {"{{[a];1;1;1};{{{[b];1;1;1}};5}}", std::nullopt}, // entries and groups mixed
        {"{{{{[a];1;1;1}}}}", std::nullopt},
        {"{{[a];1;1;1} }", std::nullopt},
    };
    for (const auto& [list, shape] : cases)
        EXPECT_EQ(dropListShape(list), shape) << list;
}

// A refused edit changes nothing, and its message and place name the first refused cell.
TEST(CellLaw, ARefusedEditChangesNothingAndNamesItsCell) {
    RecordDocument doc(RecordFormat::Npc);
    doc.reset(exampleTable(RecordFormat::Npc));
    const std::string before = dumpTable(doc.table());
    FindOptions find;
    find.find = "orc";
    try {
        doc.apply(planReplaceAll(doc.table(), find, "]"));
        ADD_FAILURE() << "a name holding ] was written";
    } catch (const ExpectedProblem& e) {
        ASSERT_TRUE(e.cell.has_value());
        EXPECT_EQ(e.cell->row, 1u);
        EXPECT_EQ(e.cell->column, kNameColumn);
        EXPECT_STREQ(e.what(), "A name cannot hold [ or ]: the record's name is read between the "
                               "line's first [ and ]\nat row 1, record \"orc_grunt\", ID 20001, "
                               "column Name");
    }
    EXPECT_EQ(dumpTable(doc.table()), before);
    EXPECT_FALSE(doc.canUndo());

    // Fill on the margin, which no save writes.
    VectorLog log;
    EXPECT_THROW(doc.apply(fillColumn(doc.table(), 0, "x", {}, log)), ExpectedProblem);
    // A replacement that splits a drop list, in a row after one it leaves whole.
    find.find = ";";
    EXPECT_THROW(doc.apply(planReplaceAll(doc.table(), find, "};{")), ExpectedProblem);
    EXPECT_EQ(dumpTable(doc.table()), before);

    // An added skill row (a recipe's add-record): its Name is not written, so it may hold only
    // the name its line shows.
    RecordDocument skill(RecordFormat::Skill);
    skill.reset(exampleTable(RecordFormat::Skill));
    TableEdit add;
    add.writes = CellWrites::WholeCells;
    add.appended.push_back(skill.table().row(1));
    EXPECT_NO_THROW(skill.apply(add));
    add.appended.back()[kNameColumn] = "other";
    EXPECT_THROW(skill.apply(add), ExpectedProblem);
}

// Writers meant to write whole lists may change a list's entries; Find and replace and the value
// change may not; a recipe's preview judges each step as its operation writes.
TEST(CellLaw, WholeListWritersReshapeListsPartWritersKeepThem) {
    RecordDocument doc(RecordFormat::Npc);
    doc.reset(exampleTable(RecordFormat::Npc));
    VectorLog log;
    AddDropSettings sword;
    sword.item = "sword";
    doc.apply(addDropToRow(doc.table(), 1, sword, ',', log));
    doc.apply(removeDropFromDatabase(doc.table(), "adena", log));
    doc.apply(fillColumn(doc.table(), kFlatDropColumn, "{}", {}, log));
    doc.apply(planPasteBlock(doc.table(), {{"{{[a];1;1;1};{[b];1;1;1}}"}}, {1}, kFlatDropColumn));
    doc.apply(planTypedCell(doc.table(), 2, kGroupedDropColumn, "{}"));
    doc.apply(planClearCells(doc.table(), {3}, {kGroupedDropColumn}));
    doc.apply(planDuplicateRecords(doc.table(), {2}));
    EXPECT_EQ(doc.table().cell(1, kFlatDropColumn), "{{[a];1;1;1};{[b];1;1;1}}");
    FindOptions find;
    find.find = "};{";
    EXPECT_THROW(doc.apply(planReplaceAll(doc.table(), find, ";")), ExpectedProblem);

    Recipe recipe;
    RecipeStep add;
    add.file = "npcdata";
    add.operation = AddDropStep{sword, 0};
    RecipeStep split = add;
    split.operation = ReplaceStep{"", FindOptions{"};{"}, ";"};
    recipe.steps = {add};
    const auto documentOf = [&](const std::string&) -> const RecordDocument* { return &doc; };
    RecipePlan plan = planRecipe(recipe, documentOf, ',');
    doc.apply(std::move(plan.edits.at("npcdata")));
    recipe.steps = {add, split};
    EXPECT_THROW(planRecipe(recipe, documentOf, ','), OperationError);
}

// Results the game's readers cannot hold are refused with the cell named, as an infinite one.
TEST(CellLaw, NumbersPastWhatAReaderHoldsAreRefusedAtTheirCell) {
    EXPECT_EQ(readableNumber("1,797693134862E308", ','), "1,797693134862E308");
    EXPECT_EQ(readableNumber("4,9E-324", ','), "4,9E-324");
    EXPECT_THROW(readableNumber("4.2E616", '.'), OperationError);
    EXPECT_THROW(readableNumber("1.797693135E308", '.'), OperationError);
    EXPECT_THROW(readableNumber("-1E-400", '.'), OperationError);

    const Table npc = exampleTable(RecordFormat::Npc);
    ChangeDialog huge;
    huge.by = "1e308";
    prepareChange(huge, ',');
    VectorLog log;
    try {
        runValueChange(npc, huge, ChangeScope::wholeColumn(), 5, ',', log);
        ADD_FAILURE() << "4.2E308 was written";
    } catch (const OperationError& e) {
        EXPECT_STREQ(e.what(), "The computed value 4,2E308 is too large to be written");
        ASSERT_TRUE(e.cell.has_value());
        EXPECT_EQ(e.cell->row, 1u);
        EXPECT_EQ(e.cell->column, 5u);
    }
    ChangeDialog large = huge;
    large.by = "1e300";
    Table big = npc;
    applyEdit(big, runValueChange(big, large, ChangeScope::wholeColumn(), 5, ',', log));
    EXPECT_EQ(big.cell(1, 5), "4.2E300");
    // Below what a reader holds; a drop list's chance; the round.
    ChangeDialog tiny;
    tiny.option = ChangeOption::Divide;
    tiny.by = "1e308";
    prepareChange(tiny, ',');
    Table small = npc;
    applyEdit(small, runValueChange(small, tiny, ChangeScope::record(1), 5, ',', log));
    EXPECT_EQ(small.cell(1, 5), "4.2E-308");
    EXPECT_THROW(runValueChange(small, tiny, ChangeScope::record(1), 5, ',', log), OperationError);
    EXPECT_THROW(runValueChange(npc, huge, ChangeScope::record(1), kFlatDropColumn, ',', log),
                 OperationError);
    big.setCell(1, 6, "1E400");
    try {
        roundColumn(big, 6, ',', log);
        ADD_FAILURE() << "1E400 was written";
    } catch (const OperationError& e) {
        EXPECT_TRUE(e.cell.has_value());
    }
}

namespace {

// The pieces random cell texts are made of: what the record line, the drop lists, the skill
// records and the encodings give meaning to, and plain text.
const std::vector<std::string> kPieces = {"a",
                                          "orc",
                                          "1",
                                          "0,5",
                                          "-3",
                                          "1E5",
                                          " ",
                                          "  ",
                                          "[",
                                          "]",
                                          "{",
                                          "}",
                                          ";",
                                          "=",
                                          "level=",
                                          "item_type=",
                                          "skill_end",
                                          "npc_end",
                                          "npc_begin",
                                          "\t",
                                          "\r",
                                          "\n",
                                          "\r\n",
                                          "\u2028",
                                          "\u2029",
                                          std::string(1, '\0'),
                                          "\xff",
                                          "\xC3",
                                          ",",
                                          ".",
                                          "\"",
                                          "\u00e9",
                                          "\U0001D11E",
                                          "\u0085",
                                          "\uFEFF",
                                          "{[adena];1;2;50}",
                                          "{{[a];1;1;1}}",
                                          "};{",
                                          "{}",
                                          "x=1",
                                          " y=2",
                                          "adena",
                                          "{{{{[a];1;1;100}};5}}",
                                          " skill_end ",
                                          "[orc]",
                                          "=1"};

struct Random {
    std::mt19937 engine{20240611}; // the engine's output is fixed by the standard
    size_t below(size_t n) { return n == 0 ? 0 : engine() % n; }
    std::string text() {
        std::string out;
        for (size_t k = below(5); k > 0; --k)
            out += kPieces[below(kPieces.size())];
        return out;
    }
};

// The table a save of `table` loads back as.
Table reloaded(const Table& table, RecordFormat format) {
    RecordDocument doc(format);
    doc.reset(table);
    Table back;
    const TextLines lines = splitRecordLines(decodeText(doc.encode(',')).text);
    if (format == RecordFormat::Skill)
        LoadSkillTable(lines, back);
    else
        LoadTable(lines, format == RecordFormat::Npc ? kNpcMarks : kItemMarks, back);
    return back;
}

// The table as a save writes it: every comma as ".", a skill's Name left out (the load builds it
// from skill_name), and each row's separator.
std::string saved(const Table& table, RecordFormat format) {
    std::string out;
    for (size_t r = 0; r < table.rowCount(); ++r) {
        for (size_t c = 1; c < table.colCount(); ++c)
            if (r == 0 || format != RecordFormat::Skill || c != kNameColumn)
                out += dotAdd(table.cell(r, c), ',') + "|";
        out += table.fieldSeparator(r);
        out += '\n';
    }
    return out;
}

// Why a refusal is in order: it names a cell, or its operand is a text no cell may hold or one
// the operation refuses for its own syntax.
bool refusedRightly(const std::exception& e, const std::optional<CellPlace>& cell,
                    const std::string& operand) {
    const std::string what = e.what();
    if (cell)
        return true; // the front ends name and select it
    return !fitsInCell(operand) || what == kItemNameSyntaxMessage ||
           what.find("of the clipboard; nothing was pasted") != std::string::npos ||
           what.find("nothing was pasted") != std::string::npos;
}

} // namespace

// Every writer, driven with random texts on the examples' tables: either the edit is refused with
// its cell (or its operand) named, or a save and a load give back exactly the table it made.
TEST(CellLaw, EveryWriterSavesWhatItWritesOrRefusesNamingTheCell) {
    Random rnd;
    RecordDocument npc(RecordFormat::Npc), item(RecordFormat::Item), skill(RecordFormat::Skill);
    npc.reset(exampleTable(RecordFormat::Npc));
    item.reset(exampleTable(RecordFormat::Item));
    skill.reset(exampleTable(RecordFormat::Skill));
    RecordDocument* const docs[] = {&npc, &item, &skill};
    VectorLog log;
    size_t applied = 0, refused = 0;
    std::map<std::string, size_t> wrote; // edits planned with cells, by writer

    using Writer = std::function<TableEdit(const Table&, RecordFormat, std::string&)>;
    const auto anyRow = [&](const Table& t) { return 1 + rnd.below(t.recordCount()); };
    const auto anyCol = [&](const Table& t) { return rnd.below(t.colCount()); };
    const std::vector<std::pair<const char*, Writer>> writers = {
        {"typing",
         [&](const Table& t, RecordFormat, std::string& text) {
             return planTypedCell(t, anyRow(t), anyCol(t), text = rnd.text());
         }},
        {"paste",
         [&](const Table& t, RecordFormat, std::string& text) {
             for (size_t k = 1 + rnd.below(6); k > 0; --k)
                 text += rnd.text() + (rnd.below(2) ? "\t" : "\n");
             const CellBlock block = parseTsv(text);
             std::vector<size_t> rows;
             for (size_t r = anyRow(t); r < t.rowCount(); ++r)
                 rows.push_back(r);
             return planPasteBlock(t, block, rows, anyCol(t));
         }},
        {"replace",
         [&](const Table& t, RecordFormat, std::string& text) {
             // Mostly a piece of a cell the table holds, so the replacement lands.
             const std::string_view cell = t.text(anyRow(t), anyCol(t));
             const size_t from = rnd.below(cell.size());
             FindOptions find;
             find.find = cell.empty() || rnd.below(4) == 0
                             ? kPieces[rnd.below(kPieces.size())]
                             : std::string(cell.substr(from, 1 + rnd.below(3)));
             find.wholeCell = rnd.below(4) == 0;
             find.column = rnd.below(3) == 0 ? Table::npos : anyCol(t);
             text = rnd.text();
             if (rnd.below(2))
                 return planReplaceCell(t, find, text, {anyRow(t), anyCol(t)});
             return planReplaceAll(t, find, text);
         }},
        {"fill",
         [&](const Table& t, RecordFormat, std::string& text) {
             return fillColumn(t, anyCol(t), text = rnd.text(), {}, log);
         }},
        {"value change",
         [&](const Table& t, RecordFormat format, std::string& text) {
             const char* factors[] = {"2", "1e308", "0,5", "1e-300", "-3"};
             ChangeDialog d;
             d.option = rnd.below(2) ? ChangeOption::Multiply : ChangeOption::Divide;
             d.by = text = factors[rnd.below(5)];
             d.adenaOnly = rnd.below(3) == 0;
             prepareChange(d, ',');
             return runValueChange(t, d, ChangeScope::wholeColumn(), anyCol(t), ',', log, {},
                                   format);
         }},
        {"round", [&](const Table& t, RecordFormat,
                      std::string&) { return roundColumn(t, anyCol(t), ',', log); }},
        {"add drop",
         [&](const Table& t, RecordFormat format, std::string& text) {
             if (format != RecordFormat::Npc)
                 return TableEdit{};
             AddDropSettings s;
             s.item = text = rnd.text();
             return addDropToDatabase(t, s, ',', log, percentDraw(7));
         }},
        {"remove drop",
         [&](const Table& t, RecordFormat format, std::string& text) {
             if (format != RecordFormat::Npc)
                 return TableEdit{};
             const std::vector<DropEntry> named =
                 scanDropEntries(t.text(anyRow(t), kFirstDropListColumn + rnd.below(4)));
             text = named.empty() || rnd.below(4) == 0
                        ? rnd.text()
                        : std::string(named[rnd.below(named.size())].name);
             return removeDropFromDatabase(t, text, log);
         }},
        {"duals",
         [&](const Table& t, RecordFormat format, std::string& text) {
             if (format != RecordFormat::Item)
                 return TableEdit{};
             const DualValues v{"c", "1", "1", rnd.text()};
             const std::string id = rnd.below(2) ? "900" : rnd.text();
             text = fitsInCell(v.name) ? id : v.name;
             return addDual(t, anyRow(t), anyRow(t), id, v, log);
         }},
        {"recipe",
         [&](const Table& t, RecordFormat format, std::string& text) {
             RecipeStep step;
             step.file = "npcdata";
             text = rnd.text();
             if (rnd.below(2))
                 step.operation = FillStep{std::to_string(anyCol(t)), text};
             else
                 step.operation =
                     ReplaceStep{"", FindOptions{kPieces[rnd.below(kPieces.size())]}, text};
             RecipeStepReport report;
             return planRecipeStep(step, t, format, ',', report);
         }},
    };

    for (int round = 0; round < 3000; ++round) {
        // Fresh tables now and then, so the numbers and lists the operations read stay about.
        if (round % 50 == 0)
            for (RecordDocument* d : docs)
                d->reset(exampleTable(d->format()));
        RecordDocument& doc = *docs[rnd.below(3)];
        const auto& [name, write] = writers[rnd.below(writers.size())];
        const std::string before = dumpTable(doc.table());
        std::string operand;
        try {
            TableEdit edit = write(doc.table(), doc.format(), operand);
            wrote[name] += edit.empty() ? 0 : 1;
            doc.apply(std::move(edit));
            ++applied;
        } catch (const ExpectedProblem& e) {
            ++refused;
            EXPECT_TRUE(refusedRightly(e, e.cell, operand)) << name << ": " << e.what();
            EXPECT_EQ(dumpTable(doc.table()), before) << name;
            continue;
        } catch (const OperationError& e) {
            ++refused;
            EXPECT_TRUE(refusedRightly(e, e.cell, operand)) << name << ": " << e.what();
            EXPECT_EQ(dumpTable(doc.table()), before) << name;
            continue;
        }
        ASSERT_EQ(saved(reloaded(doc.table(), doc.format()), doc.format()),
                  saved(doc.table(), doc.format()))
            << name << " wrote \"" << operand << "\"";
    }
    // The merge of two sides that each typed random texts into fields (identities left alone):
    // every cell only one side changed is that side's, a cell both changed is marked or ours's,
    // and the merged file reads back record for record.
    size_t conflicts = 0;
    for (int round = 0; round < 300; ++round) {
        RecordDocument& base = round % 2 ? skill : npc;
        base.reset(exampleTable(base.format()));
        const size_t firstField = base.format() == RecordFormat::Skill ? 5 : 4;
        const auto side = [&] {
            RecordDocument doc(base.format());
            doc.reset(base.table());
            for (size_t k = 1 + rnd.below(4); k > 0; --k) {
                const size_t col = firstField + rnd.below(doc.table().colCount() - firstField);
                try {
                    doc.apply(planTypedCell(doc.table(), anyRow(doc.table()), col, rnd.text()));
                } catch (const ExpectedProblem&) {
                }
            }
            return reloaded(doc.table(), doc.format());
        };
        const Table b = reloaded(base.table(), base.format()), o = side(), t = side();
        const auto file = [&](const Table& table) {
            RecordDocument doc(base.format());
            doc.reset(table);
            return indexRecordFile(splitRecordLines(decodeText(doc.encode(',')).text));
        };
        const MergeResult merged = mergeRecordFiles(file(b), file(o), file(t));
        conflicts += merged.conflicts.size();
        Table m;
        const TextLines lines = splitRecordLines(merged.text);
        if (base.format() == RecordFormat::Skill)
            LoadSkillTable(lines, m);
        else
            LoadTable(lines, kNpcMarks, m);
        ASSERT_EQ(m.rowCount(), b.rowCount()) << merged.text;
        ASSERT_EQ(m.colCount(), b.colCount());
        for (size_t r = 1; r < b.rowCount(); ++r)
            for (size_t c = firstField; c < b.colCount(); ++c) {
                const std::string &bc = b.cell(r, c), &oc = o.cell(r, c), &tc = t.cell(r, c);
                if (oc == bc || oc == tc || tc == bc)
                    EXPECT_EQ(m.cell(r, c), oc == bc ? tc : oc) << r << "," << c;
                else
                    EXPECT_TRUE(m.cell(r, c) == oc || m.cell(r, c) == "(" + oc + " <> " + tc + ")")
                        << m.cell(r, c);
            }
    }
    EXPECT_GT(conflicts, 10u);

    // Both outcomes were met often: the texts are neither all harmless nor all refused, and every
    // writer wrote.
    EXPECT_GT(applied, 500u);
    EXPECT_GT(refused, 500u);
    for (const auto& [name, write] : writers)
        EXPECT_GT(wrote[name], 5u) << name;
}

// The merge composes a conflicting cell from both sides' values; marks the law refuses there
// leave ours's cell, and the record still reads back field for field.
TEST(CellLaw, TheMergeWritesOnlyMarksACellMayHold) {
    const auto file = [](const std::string& first, const std::string& second) {
        return indexRecordFile(splitRecordLines(
            "skill_begin skill_name = [s_a] skill_id = 1 level = 1 operate_type =" + first +
            " skill_end\r\n"
            "skill_begin\tskill_name = [s_b]\tskill_id = 2\tlevel = 1\toperate_type =" +
            second + "\tskill_end\r\n"));
    };
    // Ours and theirs change both records' operate_type differently; in the blank-separated
    // record the marks "( A2 <> =A3)" would start a field at "<>".
    const MergeResult merged =
        mergeRecordFiles(file(" A1", " A1"), file(" A2", " A2"), file("=A3", "=A3"));
    EXPECT_EQ(merged.conflicts.size(), 2u);
    Table table;
    LoadSkillTable(splitRecordLines(merged.text), table);
    ASSERT_EQ(table.colCount(), 6u);
    EXPECT_EQ(table.cell(1, 4), " 1");
    EXPECT_EQ(table.cell(1, 5), " A2");
    EXPECT_EQ(table.cell(2, 5), " A2");
}
