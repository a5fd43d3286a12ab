#include "recipes/capture.h"
#include "recipes/recipe.h"
#include "recipes/recipeprint.h"
#include "recipes/reciperun.h"
#include "recipes/recipewrite.h"
#include "records/document/recorddocument.h"
#include "records/document/recordline.h"
#include "records/document/skilltable.h"
#include "records/text/textdecode.h"
#include "records/text/textfile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <regex>
#include <unistd.h>

using namespace aethrian;
namespace fs = std::filesystem;

namespace {

const std::string kExamples = std::string(AETHRIAN_SOURCE_DIR) + "/examples";

// A fixed engine and a fixed mapping to a range: the same draws on every standard library.
class Draw {
  public:
    explicit Draw(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    size_t below(size_t n) { return static_cast<size_t>(next() % n); }

  private:
    std::uint64_t state_;
};

std::vector<std::string> exampleRecords(const std::string& file, const char* begin) {
    std::ifstream in(kExamples + "/" + file);
    std::vector<std::string> records;
    for (std::string line; std::getline(in, line);)
        if (line.find(begin) != std::string::npos)
            records.push_back(line);
    return records;
}

// A reference npcdata of `count` records made from the examples', levels, experience and IDs
// spread by the draw, now and then a comment or a blank line between them; ends its lines with
// CR LF or LF, its last line with or without one.
std::string referenceNpcData(Draw& draw, size_t count) {
    static const std::vector<std::string> records = exampleRecords("npcdata.txt", "npc_begin");
    const std::string end = draw.below(2) ? "\r\n" : "\n";
    std::string out = "// npcdata" + end;
    for (size_t i = 0; i < count; ++i) {
        std::string line = records[draw.below(records.size())];
        line = std::regex_replace(line, std::regex("level=[0-9]+"),
                                  "level=" + std::to_string(1 + draw.below(85)));
        line = std::regex_replace(line, std::regex("acquire_exp_rate=[0-9.]+"),
                                  "acquire_exp_rate=" + std::to_string(draw.below(13)) + "." +
                                      std::to_string(draw.below(97)));
        line = std::regex_replace(line, std::regex("\t20+([0-9])\t\\[([a-z_]+)\\]"),
                                  "\t" + std::to_string(30000 + i) + "\t[$2_" + std::to_string(i) +
                                      "]");
        out += line + end;
        if (draw.below(20) == 0)
            out += (draw.below(2) ? "// group " + std::to_string(i) : std::string()) + end;
    }
    if (draw.below(4) == 0)
        out.resize(out.size() - end.size());
    return out;
}

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

RecipeStep step(std::vector<std::string> where, RecipeOperation operation) {
    RecipeStep s;
    s.file = "npcdata";
    s.where = std::move(where);
    s.operation = std::move(operation);
    return s;
}

ChangeStep change(const char* column, ChangeOption option, const char* by) {
    ChangeStep c;
    c.column = column;
    c.dialog.option = option;
    c.dialog.by = by;
    return c;
}

// A random tuning: a few steps of every kind a tuning is made of.
Recipe randomTuning(Draw& draw, size_t count) {
    const auto level = [&] { return "level > " + std::to_string(draw.below(80)); };
    const auto id = [&] { return "id = " + std::to_string(30000 + draw.below(count)); };
    const auto anyWhere = [&]() -> std::vector<std::string> {
        switch (draw.below(4)) {
        case 0:
            return {};
        case 1:
            return {level()};
        case 2:
            return {"type is warrior"};
        default:
            return {"type is warrior", level()};
        }
    };
    static const char* kNumbers[] = {"acquire_exp_rate", "acquire_sp", "param_7", "level"};
    Recipe recipe;
    const size_t steps = 1 + draw.below(5);
    for (size_t i = 0; i < steps; ++i) {
        const char* column = kNumbers[draw.below(4)];
        switch (draw.below(8)) {
        case 0:
            recipe.steps.push_back(step(
                anyWhere(), change(column, ChangeOption::Multiply, draw.below(2) ? "5" : "1.5")));
            break;
        case 1:
            recipe.steps.push_back(
                step(anyWhere(), change(column, ChangeOption::Add, draw.below(2) ? "100" : "-2")));
            break;
        case 2:
            recipe.steps.push_back(step(anyWhere(), RoundStep{"acquire_exp_rate"}));
            break;
        case 3: {
            AddDropStep add;
            add.settings.item = draw.below(2) ? "snowflake" : "ice_shard";
            add.settings.min = {"1", "0", "0"};
            add.settings.max = {"3", "0", "0"};
            add.settings.chance = {"12.5", "0", "0"};
            add.settings.minLevel = "0";
            add.settings.spoil = draw.below(2);
            recipe.steps.push_back(step(anyWhere(), add));
            break;
        }
        case 4:
            recipe.steps.push_back(step(anyWhere(), RemoveDropStep{"adena"}));
            break;
        case 5:
            recipe.steps.push_back(
                step({id()}, SetStep{column, std::to_string(draw.below(1000)), ""}));
            break;
        case 6:
            recipe.steps.push_back(step({id()}, RemoveRecordStep{}));
            break;
        default: {
            static const std::vector<std::string> records =
                exampleRecords("npcdata.txt", "npc_begin");
            const std::string n = std::to_string(40000 + i);
            const std::string text = std::regex_replace(records[draw.below(records.size())],
                                                        std::regex("\t20+([0-9])\t\\[([a-z_]+)\\]"),
                                                        "\t" + n + "\t[added_" + n + "]");
            recipe.steps.push_back(step({}, AddRecordStep{text, {id()}}));
            recipe.steps.push_back(step({}, SetLinesStep{{id()}, {}, {"// added " + n}}));
        }
        }
    }
    for (size_t i = 0; i < recipe.steps.size(); ++i)
        recipe.steps[i].number = i + 1;
    return recipe;
}

class Capture : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("aeth-capture-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string at(const std::string& rel) const { return (dir / rel).string(); }

    // The tuned folder: `tuning` applied to the reference (conflicts and all: a set's `from`
    // here is whatever the cell holds, so a set conflicts and writes its value).
    void tune(const Recipe& tuning) {
        fs::remove_all(dir / "tuned");
        fs::create_directories(dir / "tuned");
        const RecipeRun run = runRecipe(tuning, at("ref"), '.', ConflictChoice::KeepTuned);
        for (const char* name : {"npcdata.txt", "itemdata.txt"})
            fs::copy_file(dir / "ref" / name, dir / "tuned" / name);
        for (const RecipeFile& file : run.files)
            if (file.changed)
                writeFile(dir / "tuned" / file.relative, file.bytes);
    }

    fs::path dir;
};

// The property the capture promises: whatever the tuning, capture then apply gives the tuned
// files byte for byte, across line ends, byte-order marks and encodings.
TEST_F(Capture, RandomTuningsCaptureAndReapplyByteForByte) {
    Draw draw(20261214);
    const std::string items = readFileBytes(kExamples + "/itemdata.txt");
    for (int round = 0; round < 150; ++round) {
        const size_t count = 50 + draw.below(250);
        std::string npc = referenceNpcData(draw, count);
        if (draw.below(3) == 0)
            npc = encodeUtf16LE(npc, true);
        fs::remove_all(dir / "ref");
        writeFile(dir / "ref" / "npcdata.txt", npc);
        writeFile(dir / "ref" / "itemdata.txt", items);
        const Recipe tuning = randomTuning(draw, count);
        tune(tuning);
        CapturedRecipe captured;
        try {
            captured = captureTuning(at("ref"), at("tuned"), '.');
        } catch (const std::exception& e) {
            FAIL() << "round " << round << ": " << e.what() << "\n" << printRecipe(tuning);
        }
        const RecipeRun again = runRecipe(captured.recipe, at("ref"), '.');
        for (const RecipeFile& file : again.files)
            ASSERT_EQ(file.changed ? file.bytes : file.original,
                      readFileBytes(at("tuned/" + file.relative)))
                << "round " << round << "\n"
                << captured.text;
        // What is written reads back as the steps that were proved.
        ASSERT_EQ(printRecipe(parseRecipe(captured.text, "captured.toml")), captured.text);
    }
}

// A recipe is applied two ways: on the files (the command line's apply) and planned on an open
// table as one edit (the editor's Apply). On a file as a save writes it, the edit applied and saved
// gives apply's bytes, whatever records the steps add, remove or replace and whatever later steps
// do to them; one undo gives the table back, one redo the tuned table again.
TEST_F(Capture, PlannedOnAnOpenTableItWritesWhatApplyWrites) {
    Draw draw(45);
    for (int round = 0; round < 80; ++round) {
        const size_t count = 20 + draw.below(120);
        fs::remove_all(dir / "ref");
        writeFile(dir / "ref" / "npcdata.txt", referenceNpcData(draw, count));
        RecordDocument document(RecordFormat::Npc);
        document.open(at("ref/npcdata.txt"));
        const std::string reference = document.encode('.');
        writeFile(dir / "ref" / "npcdata.txt", reference);
        document.open(at("ref/npcdata.txt"));
        const Table& table = document.table();
        // What a save writes of a record line, for records the steps add.
        const auto saved = [&](const std::string& line) {
            Table one = table;
            one.appendRow(recordRow(RecordFormat::Npc, line, one.colCount()));
            return WriteRecordLine(one, one.rowCount() - 1, marksOf(RecordFormat::Npc), '.');
        };
        Recipe tuning = randomTuning(draw, count);
        // The lines that are no records: a table does not hold them.
        std::erase_if(tuning.steps, [](const RecipeStep& s) {
            return std::holds_alternative<SetLinesStep>(s.operation);
        });
        // Many records at once, and a record that is already there (the same, or tuned).
        // Now and then every record (the levels start at 1).
        const std::string level =
            "level > " + std::to_string(draw.below(4) == 0 ? 0 : draw.below(90));
        if (draw.below(2))
            tuning.steps.push_back(step({level}, RemoveRecordStep{}));
        const size_t there = 1 + draw.below(table.recordCount());
        std::string text = WriteRecordLine(table, there, marksOf(RecordFormat::Npc), '.');
        if (draw.below(2))
            text = std::regex_replace(text, std::regex("level=[0-9]+"), "level=99");
        tuning.steps.insert(tuning.steps.begin() + static_cast<long>(draw.below(2)),
                            step({}, AddRecordStep{text, {}}));
        tuning.steps.push_back(step({level}, change("level", ChangeOption::Add, "1")));
        for (size_t i = 0; i < tuning.steps.size(); ++i) {
            tuning.steps[i].number = i + 1;
            if (auto* add = std::get_if<AddRecordStep>(&tuning.steps[i].operation))
                add->text = saved(add->text);
        }
        const RecipeRun run = runRecipe(tuning, at("ref"), '.', ConflictChoice::KeepTuned);
        const std::string expected = run.files.at(0).changed ? run.files[0].bytes : reference;
        // Planned with lines of its own, which a table does not hold: that step is skipped.
        Recipe planned = tuning;
        const size_t lines = draw.below(planned.steps.size() + 1);
        planned.steps.insert(planned.steps.begin() + static_cast<long>(lines),
                             step({}, SetLinesStep{{}, {}, {"// planned"}}));
        RecipePlan plan = planRecipe(
            planned,
            [&](const std::string& kind) { return kind == "npcdata" ? &document : nullptr; }, '.',
            ConflictChoice::KeepTuned);
        ASSERT_TRUE(plan.steps.at(lines).skipped && plan.steps[lines].linesKept);
        for (auto& entry : plan.edits)
            document.apply(std::move(entry.second));
        ASSERT_EQ(document.encode('.'), expected) << "round " << round << "\n"
                                                  << printRecipe(tuning);
        if (!document.canUndo())
            continue;
        document.undo();
        EXPECT_FALSE(document.canUndo()) << "round " << round;
        ASSERT_EQ(document.encode('.'), reference) << "round " << round;
        document.redo();
        ASSERT_EQ(document.encode('.'), expected) << "round " << round;
    }
}

// The record steps' odd orders, planned on an open table of each record file: an add after a
// record an earlier step removed, a remove of a record an earlier step added, two adds after one
// record, the same add twice, an add of a record already there, a set on an added record, every
// record removed and one added. The window's Apply saves what apply writes, and undo, redo, undo
// walk between the two tables.
TEST_F(Capture, RecordStepsInOddOrdersPlanAsApplyWritesInEveryRecordFile) {
    const std::pair<const char*, RecordFormat> kinds[] = {{"npcdata", RecordFormat::Npc},
                                                          {"itemdata", RecordFormat::Item},
                                                          {"skilldata", RecordFormat::Skill}};
    for (const auto& kindFormat : kinds) {
        const char* kind = kindFormat.first;
        const RecordFormat format = kindFormat.second;
        const std::string file = std::string(kind) + ".txt";
        fs::remove_all(dir / "ref");
        writeFile(dir / "ref" / file, readFileBytes(kExamples + "/" + file));
        RecordDocument document(format);
        document.open(at("ref/" + file));
        const std::string reference = document.encode('.');
        writeFile(dir / "ref" / file, reference);
        const Table& t = document.table();
        const auto line = [&](size_t r) {
            if (format != RecordFormat::Skill)
                return WriteRecordLine(t, r, marksOf(format), '.');
            std::string text;
            composeSkillLine(t, r, [&](std::string_view token) { text += token; });
            return text;
        };
        const auto renamed = [&](const std::string& name) {
            return std::regex_replace(line(1), std::regex("\\[" + t.cell(1, kNameColumn) + "\\]"),
                                      "[" + name + "]");
        };
        const std::string a = "name is " + t.cell(1, kNameColumn);
        const std::string b = "name is " + t.cell(2, kNameColumn);
        const std::string last = t.cell(0, t.colCount() - 1);
        const AddRecordStep fresh{renamed("fresh"), {a}}, other{renamed("other"), {a}};
        const std::vector<std::vector<RecipeStep>> recipes = {
            {step({b}, RemoveRecordStep{}), step({}, AddRecordStep{renamed("fresh"), {b}})},
            {step({}, fresh), step({"name is fresh"}, RemoveRecordStep{})},
            {step({}, fresh), step({}, other)},
            {step({}, fresh), step({}, fresh)},
            {step({}, AddRecordStep{line(2), {a}})},
            {step({}, fresh),
             step({"name is fresh"}, SetStep{last, "77", t.cell(1, t.colCount() - 1)})},
            {step({"name is not nobody"}, RemoveRecordStep{}),
             step({}, AddRecordStep{line(1), {}})},
        };
        for (size_t i = 0; i < recipes.size(); ++i) {
            Recipe recipe;
            recipe.steps = recipes[i];
            for (size_t n = 0; n < recipe.steps.size(); ++n)
                recipe.steps[n].file = kind, recipe.steps[n].number = n + 1;
            const RecipeRun run = runRecipe(recipe, at("ref"), '.', ConflictChoice::KeepTuned);
            const std::string expected = run.files.at(0).changed ? run.files[0].bytes : reference;
            document.open(at("ref/" + file));
            RecipePlan plan = planRecipe(
                recipe, [&](const std::string& k) { return k == kind ? &document : nullptr; }, '.',
                ConflictChoice::KeepTuned);
            for (auto& entry : plan.edits)
                document.apply(std::move(entry.second));
            ASSERT_TRUE(document.encode('.') == expected) << kind << " recipe " << i;
            if (!document.canUndo())
                continue;
            for (const std::string* bytes : {&reference, &expected, &reference}) {
                ASSERT_TRUE(bytes == &expected ? document.redo() : document.undo());
                ASSERT_TRUE(document.encode('.') == *bytes) << kind << " recipe " << i;
            }
        }
    }
}

// One reference, one tuning of two cells, and releases that changed what was tuned, what was not,
// or dropped the record: the conflict names its three texts, the untouched change comes through,
// the missing record is the step that matched nothing.
TEST_F(Capture, CarryingOntoANewRelease) {
    const std::string reference = readFileBytes(kExamples + "/npcdata.txt");
    writeFile(dir / "ref" / "npcdata.txt", reference);
    writeFile(dir / "tuned" / "npcdata.txt",
              std::regex_replace(reference, std::regex("acquire_exp_rate=4.2\t"),
                                 "acquire_exp_rate=9.9\t"));
    const CapturedRecipe captured = captureTuning(at("ref"), at("tuned"), '.');
    ASSERT_EQ(captured.counts.stepsByKind, (std::map<std::string, size_t>{{"set", 1}}));

    struct Release {
        const char* name;
        const char* from; // a text of the reference the release replaced
        const char* to;
        ConflictChoice choice;
        size_t conflicts;
        const char* written; // a text the written file holds; "" when nothing may be written
    };
    const Release releases[] = {
        {"tuned cell changed, fail", "acquire_exp_rate=4.2\t", "acquire_exp_rate=5.0\t",
         ConflictChoice::Fail, 1, ""},
        {"tuned cell changed, keep tuned", "acquire_exp_rate=4.2\t", "acquire_exp_rate=5.0\t",
         ConflictChoice::KeepTuned, 1, "acquire_exp_rate=9.9\t"},
        {"tuned cell changed, keep release", "acquire_exp_rate=4.2\t", "acquire_exp_rate=5.0\t",
         ConflictChoice::KeepRelease, 1, "acquire_exp_rate=5.0\t"},
        {"untouched cell changed", "acquire_sp=7\t", "acquire_sp=8\t", ConflictChoice::Fail, 0,
         "acquire_exp_rate=9.9\tacquire_sp=8\t"},
    };
    for (const Release& r : releases) {
        fs::remove_all(dir / "new");
        writeFile(dir / "new" / "npcdata.txt",
                  std::regex_replace(reference, std::regex(r.from), r.to));
        const RecipeRun run = runRecipe(captured.recipe, at("new"), '.', r.choice);
        ASSERT_EQ(run.conflictCount(), r.conflicts) << r.name;
        if (r.conflicts) {
            const RecipeConflict& c = run.steps[0].conflicts[0];
            EXPECT_EQ(c.line(run.steps[0].file),
                      "npcdata.txt [orc_grunt] (id 20001) acquire_exp_rate: reference \"4.2\", "
                      "tuned \"9.9\", this release \"5.0\"")
                << r.name;
        }
        if (std::string(r.written).empty()) {
            EXPECT_TRUE(run.blocked()) << r.name;
            EXPECT_THROW(writeRecipeRun(run, at("out")), ExpectedProblem) << r.name;
            EXPECT_FALSE(fs::exists(dir / "out")) << r.name;
            continue;
        }
        ASSERT_EQ(run.files.size(), 1u);
        const std::string& written =
            run.files[0].changed ? run.files[0].bytes : run.files[0].original;
        EXPECT_NE(written.find(r.written), std::string::npos) << r.name;
    }
    // A release without the record: the step matched nothing, the run's warning.
    fs::remove_all(dir / "new");
    writeFile(dir / "new" / "npcdata.txt",
              std::regex_replace(reference, std::regex("npc_begin\twarrior\t20001[^\n]*\n"), ""));
    const RecipeRun run = runRecipe(captured.recipe, at("new"), '.');
    EXPECT_TRUE(run.steps[0].didNothing());
    EXPECT_EQ(run.conflictCount(), 0u);
}

// What cannot be said as a recipe is refused with the first difference named, never written as
// a recipe that does something else: records told apart by nothing, a file only one side holds.
TEST_F(Capture, RefusesWhatItCannotProve) {
    const std::string twin = "npc_begin\twarrior\t1\t[twin]\tlevel=1\tnpc_end\n";
    struct Case {
        const char* name;
        std::string reference, tuned;
        bool tunedItems;
    };
    const Case cases[] = {
        // Two records of one identity, only the second changed: no where names it alone.
        {"equal identities", twin + twin,
         twin + "npc_begin\twarrior\t1\t[twin]\tlevel=2\tnpc_end\n", false},
        {"a file only the tuned folder holds", twin, twin, true},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir);
        writeFile(dir / "ref" / "npcdata.txt", c.reference);
        writeFile(dir / "tuned" / "npcdata.txt", c.tuned);
        if (c.tunedItems)
            writeFile(dir / "tuned" / "itemdata.txt", readFileBytes(kExamples + "/itemdata.txt"));
        EXPECT_THROW(captureTuning(at("ref"), at("tuned"), '.'), OperationError) << c.name;
    }
}

// Identities that are hard to name: records sharing one, tuned alike (one set reaches them all,
// and no step is left that changes nothing), and a record whose type and name both changed (each
// set names it as it stands by then). Each is captured, proved and re-applied without a warning.
TEST_F(Capture, RecordsSharingOrChangingTheirIdentity) {
    const std::string twin = "npc_begin\twarrior\t1\t[twin]\tlevel=1\tnpc_end\n";
    const std::string tunedTwin = "npc_begin\twarrior\t1\t[twin]\tlevel=2\tnpc_end\n";
    struct Case {
        const char* name;
        std::string reference, tuned;
    };
    const Case cases[] = {
        {"equal identities tuned alike", twin + twin, tunedTwin + tunedTwin},
        {"type and name changed", twin, "npc_begin\tboss\t1\t[twin_king]\tlevel=1\tnpc_end\n"},
        // A sibling of the same ID and name: each set names the record by its type too.
        {"type and name changed beside a sibling",
         twin + "npc_begin\tboss\t1\t[twin]\tlevel=1\tnpc_end\n",
         "npc_begin\tmage\t1\t[twin_x]\tlevel=1\tnpc_end\n"
         "npc_begin\tboss\t1\t[twin]\tlevel=1\tnpc_end\n"},
        {"ID and type changed", twin, "npc_begin\tboss\t7\t[twin]\tlevel=1\tnpc_end\n"},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir);
        writeFile(dir / "ref" / "npcdata.txt", c.reference);
        writeFile(dir / "tuned" / "npcdata.txt", c.tuned);
        const CapturedRecipe captured = captureTuning(at("ref"), at("tuned"), '.');
        const RecipeRun run = runRecipe(captured.recipe, at("ref"), '.');
        for (const RecipeStepReport& step : run.steps)
            EXPECT_FALSE(step.didNothing()) << c.name << ": " << step.line();
        ASSERT_EQ(run.files.size(), 1u) << c.name;
        EXPECT_EQ(run.files[0].bytes, c.tuned) << c.name << "\n" << captured.text;
    }
}

// A step after one that renamed or renumbered a record finds it by its new identity only.
TEST_F(Capture, StepsFindARecordByTheIdentityItHasNow) {
    writeFile(dir / "ref" / "npcdata.txt", "npc_begin\twarrior\t1\t[twin]\tlevel=1\tnpc_end\n"
                                           "npc_begin\twarrior\t2\t[other]\tlevel=1\tnpc_end\n");
    const Recipe recipe = parseRecipe(R"(recipe = 1
[[step]]
file = "npcdata"
where = ["id = 1", "name is twin"]
set = { column = "name", value = "twin_king", from = "twin" }
[[step]]
file = "npcdata"
where = ["id = 1", "name is twin_king"]
set = { column = "id", value = "7", from = "1" }
[[step]]
file = "npcdata"
where = ["id = 7", "name is twin_king"]
set = { column = "level", value = "9", from = "1" }
[[step]]
file = "npcdata"
where = ["id = 1", "name is twin"]
set = { column = "level", value = "5", from = "1" }
)",
                                      "r.toml");
    const RecipeRun run = runRecipe(recipe, at("ref"), '.');
    std::vector<size_t> matched;
    for (const RecipeStepReport& step : run.steps)
        matched.push_back(step.matched);
    EXPECT_EQ(matched, (std::vector<size_t>{1, 1, 1, 0}));
    EXPECT_EQ(run.files[0].bytes, "npc_begin\twarrior\t7\t[twin_king]\tlevel=9\tnpc_end\n"
                                  "npc_begin\twarrior\t2\t[other]\tlevel=1\tnpc_end\n");
}

// Each step meets the file as the steps before it left it: a removed record is gone for the next
// step, and lines a step replaced are the new lines for the next (the same step again changes
// nothing and is no conflict).
TEST_F(Capture, LaterStepsMeetTheFileAsEarlierStepsLeftIt) {
    writeFile(dir / "in" / "npcdata.txt", "// old\nnpc_begin\twarrior\t1\t[a]\tlevel=1\tnpc_end\n"
                                          "npc_begin\twarrior\t2\t[b]\tlevel=1\tnpc_end\n");
    const std::string head = "recipe = 1\n[[step]]\nfile = \"npcdata\"\n";
    struct Case {
        const char* name;
        std::string steps;
        std::vector<size_t> matched;
        size_t conflicts;
    };
    const Case cases[] = {
        {"a removed record",
         "where = [\"id = 1\"]\nremove-record = {}\n[[step]]\nfile = \"npcdata\"\n"
         "where = [\"id = 1\"]\nset = { column = \"level\", value = \"2\", from = \"1\" }\n",
         {1, 0},
         0},
        {"replaced lines",
         "set-lines = { from = [\"// old\"], to = [\"// new\"] }\n[[step]]\nfile = \"npcdata\"\n"
         "set-lines = { from = [\"// old\"], to = [\"// new\"] }\n",
         {1, 1},
         0},
    };
    for (const Case& c : cases) {
        const RecipeRun run = runRecipe(parseRecipe(head + c.steps, "r.toml"), at("in"), '.');
        std::vector<size_t> matched;
        for (const RecipeStepReport& step : run.steps)
            matched.push_back(step.matched);
        EXPECT_EQ(matched, c.matched) << c.name;
        EXPECT_EQ(run.conflictCount(), c.conflicts) << c.name;
    }
}

// A run finds records named by identity through an index; it must pass exactly the records the
// condition matcher passes (the editor's preview plans without the index), whatever the IDs and
// names look like.
TEST_F(Capture, IdentityLookupsPassWhatTheMatcherPasses) {
    std::string npc;
    for (const char* id : {"20001", "020001", " 20001", "20001.0", "2e4", "abc", ""})
        for (const char* name : {"orc", "Orc", "orc ", "or"})
            npc +=
                std::string("npc_begin\twarrior\t") + id + "\t[" + name + "]\tlevel=1\tnpc_end\n";
    writeFile(dir / "in" / "npcdata.txt", npc);
    Table table;
    recordSourceOf(RecordFormat::Npc, npc, table);
    const std::vector<std::vector<std::string>> wheres{
        {"id = 20001", "name is orc"},    {"name is orc", "id = 20001"},
        {"id is 020001", "name is orc"},  {"id = 2e4", "name is Orc"},
        {"id is abc", "name is or"},      {"id = 1", "name is orc"},
        {"name is orc ", "id is  20001"}, {"name is orc", "type is warrior"}};
    for (const auto& where : wheres) {
        RecipeStep set = step(where, SetStep{"level", "2", "1"});
        set.number = 1;
        RecipeStepReport planned;
        planRecipeStep(set, table, RecordFormat::Npc, '.', planned);
        const RecipeRun run = runRecipe(Recipe{{set}}, at("in"), '.');
        EXPECT_EQ(run.steps[0].matched, planned.matched) << where[0] << ", " << where[1];
        EXPECT_EQ(run.steps[0].cells, planned.cells) << where[0] << ", " << where[1];
    }
}

// The new steps from hostile or careless TOML: each mistake named at its place, nothing guessed.
TEST(RecipeLineSteps, RefusesWhatWouldActOnTheWrongRecordsOrLines) {
    struct Case {
        const char* step;
        const char* message;
    };
    const Case cases[] = {
        {"set = { column = \"level\", value = \"1\", from = \"2\" }",
         "set needs a where naming its record"},
        {"where = []\nremove-record = {}", "remove-record needs a where naming its records"},
        {"where = [\"id = 1\"]\nadd-record = { text = \"npc_begin\\tnpc_end\" }",
         "add-record names its place with after, not where"},
        {"add-record = { text = \"npc_begin\\r\\nnpc_end\" }", "text must be one record line"},
        {"add-record = { text = \"\" }", "text must be one record line"},
        {"set-lines = { from = [], to = [\"a\\u2028b\"] }", "each text of to must be one line"},
        {"set-lines = { from = [] }", "set-lines needs from and to"},
        {"set-lines = { after = \"id = 1\", from = [], to = [] }",
         "after must be a list of texts in brackets"},
        {"where = [\"id = 1\"]\nset = { column = \"level\", value = 1, from = \"2\" }",
         "value must be a text in quotes"},
    };
    for (const Case& c : cases) {
        const std::string text = std::string("recipe = 1\n[[step]]\nfile = \"npcdata\"\n") + c.step;
        try {
            parseRecipe(text, "r.toml");
            ADD_FAILURE() << c.step;
        } catch (const RecipeError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.step << "\n"
                                                                                << e.what();
        }
    }
}

} // namespace
