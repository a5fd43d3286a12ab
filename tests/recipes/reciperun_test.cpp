#include "cli/command.h"
#include "recipes/recipe.h"
#include "recipes/reciperun.h"
#include "records/document/recorddocument.h"
#include "records/document/recordline.h"
#include "records/foldertree.h"
#include "records/text/filebatch.h"
#include "records/text/textfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace aethrian;
using aethrian::tests::treeOf;
namespace fs = std::filesystem;

namespace {

const std::string kExamples = std::string(AETHRIAN_SOURCE_DIR) + "/examples";

// An npcdata of `count` records made from the examples' records, with levels, experience and
// drop chances spread by a fixed rule, so the operations meet many different numbers.
std::string generatedNpcData(size_t count) {
    std::ifstream in(kExamples + "/npcdata.txt");
    std::vector<std::string> records;
    for (std::string line; std::getline(in, line);)
        if (line.find("npc_begin") != std::string::npos)
            records.push_back(line);
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        std::string line = records[i % records.size()];
        line = std::regex_replace(line, std::regex("level=[0-9]+"),
                                  "level=" + std::to_string(1 + i * 7 % 85));
        line = std::regex_replace(line, std::regex("acquire_exp_rate=[0-9.]+"),
                                  "acquire_exp_rate=" + std::to_string(i % 13) + "." +
                                      std::to_string(i % 97));
        line = std::regex_replace(line, std::regex("\t20+([0-9])\t"),
                                  "\t" + std::to_string(30000 + i) + "\t");
        out += line + "\r\n";
    }
    return out;
}

// What a recipe must write, worked out apart from its writer: the input (ASCII, as the examples
// are) with each record line the command changed taken from the command's save; comments, blank
// lines, line ends and unchanged records as the input has them.
std::string withChangedRecordsOf(const std::string& input, const std::string& commandOutput) {
    std::vector<std::string> saved;
    std::istringstream savedText(decodeText(commandOutput).text);
    for (std::string line; std::getline(savedText, line);)
        if (line.find("_begin") != std::string::npos)
            saved.push_back(line.substr(0, line.size() - (line.ends_with('\r') ? 1 : 0)));
    std::string out;
    size_t next = 0;
    for (size_t at = 0; at < input.size();) {
        const size_t end = std::min(input.find('\n', at), input.size());
        std::string line = input.substr(at, end - at);
        const bool cr = line.ends_with('\r');
        if (cr)
            line.pop_back();
        if (line.find("_begin") != std::string::npos && next < saved.size())
            line = saved[next++];
        out += line + (cr ? "\r" : "") + (end < input.size() ? "\n" : "");
        at = end + 1;
    }
    return out;
}

struct SameAsCommand {
    const char* file;                 // in/<file>.txt
    const char* step;                 // the step's lines after file =
    std::vector<std::string> command; // the CLI's words between the file and -o
};

class RecipeFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("aeth-recipe-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir / "in");
        for (const char* name : {"npcdata.txt", "itemdata.txt", "petdata.txt", "skilldata.txt"})
            fs::copy_file(kExamples + "/" + name, dir / "in" / name);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& rel) const { return (dir / rel).generic_string(); }
    void write(const std::string& rel, const std::string& text) const {
        fs::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel, std::ios::binary) << text;
    }
    // Runs one command line in-process; its exit code, with stderr kept for the failures.
    int cli(std::vector<std::string> args) {
        std::ostringstream out, err;
        const int rc = cli::run(args, out, err);
        lastErr = err.str();
        return rc;
    }

    // Each operation of a recipe changes the records its command changes, with the same --where,
    // and writes them as its save does; everything else keeps the input's bytes, and the output
    // folder holds that file alone, only when it changed.
    void expectSameFiles(const std::vector<SameAsCommand>& cases) {
        int n = 0;
        for (const SameAsCommand& c : cases) {
            const std::string tag = std::to_string(++n);
            const std::string name = std::string(c.file) + ".txt";
            std::vector<std::string> words{c.command[0], path("in/" + name)};
            words.insert(words.end(), c.command.begin() + 1, c.command.end());
            words.insert(words.end(), {"-o", path("cmd" + tag + "/" + name)});
            fs::create_directories(path("cmd" + tag));
            ASSERT_EQ(cli(words), 0) << c.step << "\n" << lastErr;
            write("r" + tag + ".toml",
                  std::string("recipe = 1\n[[step]]\nfile = \"") + c.file + "\"\n" + c.step + "\n");
            ASSERT_EQ(cli({"apply", path("r" + tag + ".toml"), "--in", path("in"), "--out",
                           path("rec" + tag)}),
                      0)
                << c.step << "\n"
                << lastErr;
            // A recipe leaves a file it did not change unwritten; the command writes it all the
            // same.
            const std::string input = readFileBytes(path("in/" + name));
            const std::string expected =
                withChangedRecordsOf(input, readFileBytes(path("cmd" + tag + "/" + name)));
            using Tree = std::map<std::string, std::string>;
            const Tree wanted = expected == input ? Tree{} : Tree{{name, expected}};
            EXPECT_EQ(treeOf(dir / ("rec" + tag)), wanted) << c.step;
        }
    }

    fs::path dir;
    std::string lastErr;
};

const std::vector<SameAsCommand>& operationCases() {
    static const std::vector<SameAsCommand> cases{
        {"npcdata",
         "where = [\"level > 10\"]\nchange = { column = \"acquire_exp_rate\", multiply = 5 }",
         {"change", "--column", "acquire_exp_rate", "--multiply", "5", "--where", "level > 10"}},
        {"npcdata",
         "change = { column = \"additional_make_multi_list\", multiply = 3, adena-only = true }",
         {"change", "--column", "additional_make_multi_list", "--multiply", "3", "--adena-only"}},
        {"npcdata",
         "change = { column = 21, warp = [1, 2.5], smart = [0.5, 60] }",
         {"change", "--column", "21", "--warp", "1", "2.5", "--smart", "0.5", "60"}},
        {"npcdata",
         "change = { column = \"corpse_make_list\", divide = 4 }",
         {"change", "--column", "corpse_make_list", "--divide", "4"}},
        {"npcdata",
         "where = [\"level >= 5\"]\nadd-drop = { item = \"snowflake\", min = [1], max = [1, "
         "0.02], chance = [5, 0, 0.001], percent = 50, seed = 7, min-level = 3 }",
         {"add-drop", "--item",      "snowflake", "--min",     "1",         "0",
          "0",        "--max",       "1",         "0.02",      "0",         "--chance",
          "5",        "0",           "0.001",     "--percent", "50",        "--seed",
          "7",        "--min-level", "3",         "--where",   "level >= 5"}},
        {"npcdata",
         "where = [\"level >= 5\"]\nadd-spoil = { item = \"snowflake\", min = [1, 0.1], chance = "
         "[5, 0, 0.001], percent = 50, seed = 7 }",
         {"add-spoil", "--item", "snowflake", "--min", "1", "0.1", "0", "--chance", "5", "0",
          "0.001", "--percent", "50", "--seed", "7", "--where", "level >= 5"}},
        {"npcdata",
         "where = [\"level > 10\"]\ncorrect-drops = {}",
         {"correct-drops", "--where", "level > 10"}},
        {"npcdata",
         "add-drop = { item = \"gift\", kind = \"warrior\", clan = \"orc\" }",
         {"add-drop", "--item", "gift", "--kind", "warrior", "--clan", "orc"}},
        {"npcdata",
         "where = [\"drops small_shield\"]\nremove-drop = { item = \"small_shield\" }",
         {"remove-drop", "--item", "small_shield", "--where", "drops small_shield"}},
        {"npcdata",
         "where = [\"type is warrior\"]\nfill = { column = \"param_7\", text = \"x y\" }",
         {"fill", "--column", "param_7", "--text", "x y", "--where", "type is warrior"}},
        {"npcdata",
         "round = { column = \"acquire_exp_rate\" }",
         {"round", "--column", "acquire_exp_rate"}},
        {"itemdata",
         "where = [\"price > 50\"]\nchange = { column = \"price\", divide = 3 }",
         {"change", "--kind", "item", "--column", "price", "--divide", "3", "--where",
          "price > 50"}},
        {"itemdata",
         "round = { column = \"weight\" }",
         {"round", "--kind", "item", "--column", "weight"}},
        {"petdata",
         "fill = { column = \"hp\", text = \"500\" }",
         {"fill", "--kind", "pet", "--column", "hp", "--text", "500"}},
        {"petdata",
         "change = { column = \"hp\", add = 0.5 }",
         {"change", "--kind", "pet", "--column", "hp", "--add", "0.5"}},
        {"skilldata",
         "change = { column = 6, multiply = 2 }",
         {"change", "--kind", "skill", "--column", "6", "--multiply", "2"}},
    };
    return cases;
}

} // namespace

TEST_F(RecipeFolder, EachOperationWritesWhatItsCommandWrites) {
    expectSameFiles(operationCases());
}

TEST_F(RecipeFolder, EachOperationWritesWhatItsCommandWritesOnGeneratedData) {
    write("in/npcdata.txt", generatedNpcData(400));
    std::vector<SameAsCommand> npcOnly;
    for (const SameAsCommand& c : operationCases())
        if (std::string(c.file) == "npcdata")
            npcOnly.push_back(c);
    expectSameFiles(npcOnly);
}

TEST_F(RecipeFolder, AFailingLastStepWritesNothing) {
    write("r.toml", R"(recipe = 1
[[step]]
note = "exp"
file = "npcdata"
change = { column = "acquire_exp_rate", multiply = 5 }
[[step]]
file = "itemdata"
change = { column = "price", multiply = 2 }
[[step]]
note = "names are no numbers"
file = "itemdata"
round = { column = "item_type" }
)");
    const auto before = treeOf(dir);
    EXPECT_EQ(cli({"apply", path("r.toml"), "--in", path("in"), "--in-place"}), 2);
    EXPECT_NE(lastErr.find("step 3 (names are no numbers): itemdata.txt: Not a number: etcitem"),
              std::string::npos)
        << lastErr;
    EXPECT_NE(lastErr.find("column item_type"), std::string::npos) << lastErr;
    EXPECT_EQ(treeOf(dir), before);
    EXPECT_EQ(cli({"apply", path("r.toml"), "--in", path("in"), "--out", path("out")}), 2);
    EXPECT_EQ(treeOf(dir), before);
}

TEST_F(RecipeFolder, RunningTwiceGivesTheSameBytesAndOnlyChangedFilesAreWritten) {
    write("in/npcdata.txt", generatedNpcData(200));
    write("r.toml", "recipe = 1\n[[step]]\nfile = \"npcdata\"\nadd-drop = { item = \"x\", "
                    "percent = 30, seed = 99 }\n[[step]]\nfile = \"itemdata\"\nwhere = "
                    "[\"price > 1000000\"]\nfill = { column = \"price\", text = \"1\" }\n");
    ASSERT_EQ(cli({"apply", path("r.toml"), "--in", path("in"), "--out", path("a")}), 0);
    ASSERT_EQ(cli({"apply", path("r.toml"), "--in", path("in"), "--out", path("b")}), 0);
    const auto a = treeOf(dir / "a");
    EXPECT_EQ(a, treeOf(dir / "b"));
    ASSERT_EQ(a.size(), 1u);
    EXPECT_TRUE(a.count("npcdata.txt"));
    EXPECT_NE(lastErr.find("warning: step 2: itemdata.txt, matched no record (of 13)"),
              std::string::npos)
        << lastErr;
}

TEST_F(RecipeFolder, ReplaceUnderAWhereTouchesOnlyThePassingRecords) {
    Recipe recipe = parseRecipe("recipe = 1\n[[step]]\nfile = \"npcdata\"\nwhere = [\"level > "
                                "10\"]\nreplace = { find = \"0\", with = \"zero\", column = "
                                "\"param_22\", whole-cell = true }\n",
                                "r.toml");
    const RecipeRun run = runRecipe(recipe, path("in"), ',');
    ASSERT_EQ(run.steps.size(), 1u);
    EXPECT_EQ(run.steps[0].line(), "step 1: npcdata.txt, 4 of 6 records, 4 cells changed");
}

TEST_F(RecipeFolder, AStepThatCannotDoWhatItSaysFails) {
    // A change of a text column, which the command would write back unchanged.
    write("text.toml", "recipe = 1\n[[step]]\nfile = \"npcdata\"\nchange = { column = \"clan\", "
                       "multiply = 2 }\n");
    EXPECT_EQ(cli({"apply", path("text.toml"), "--in", path("in"), "--out", path("out")}), 2);
    EXPECT_EQ(lastErr, "step 1: npcdata.txt: column clan holds no numbers a change changes\n");
    // A file the folder lacks.
    fs::remove(path("in/petdata.txt"));
    write("pet.toml", "recipe = 1\n[[step]]\nnote = \"pets\"\nfile = \"petdata\"\nround = { "
                      "column = \"hp\" }\n");
    EXPECT_EQ(cli({"apply", path("pet.toml"), "--in", path("in"), "--out", path("out")}), 2);
    EXPECT_EQ(lastErr, "step 1 (pets): petdata: no petdata file in " + path("in") + "\n");
    EXPECT_FALSE(fs::exists(path("out")));
}

TEST_F(RecipeFolder, AnUnknownColumnFailsEvenWhereNoRecordPasses) {
    write("r.toml", "recipe = 1\n[[step]]\nfile = \"itemdata\"\nwhere = [\"price > 1000000\"]\n"
                    "round = { column = \"prize\" }\n");
    EXPECT_EQ(cli({"apply", path("r.toml"), "--in", path("in"), "--out", path("out")}), 2);
    EXPECT_EQ(lastErr, "step 1: itemdata.txt: No such column: prize\n");
}

TEST_F(RecipeFolder, APlanOnOpenTablesMakesWhatTheRunWrites) {
    const Recipe recipe = parseRecipe(R"(recipe = 1
[[step]]
file = "npcdata"
where = ["level > 20"]
change = { column = "acquire_exp_rate", multiply = 3 }
[[step]]
file = "npcdata"
where = ["level > 20"]
change = { column = "acquire_exp_rate", add = 1 }
[[step]]
file = "itemdata"
where = ["name is nothing_at_all"]
fill = { column = "price", text = "1" }
[[step]]
file = "skilldata"
round = { column = 4 }
)",
                                      "r.toml");
    const RecipeRun run = runRecipe(recipe, (dir / "in").string(), ',');
    RecordDocument npc(RecordFormat::Npc), item(RecordFormat::Item);
    npc.open((dir / "in" / "npcdata.txt").string());
    item.open((dir / "in" / "itemdata.txt").string());
    const RecipePlan plan = planRecipe(
        recipe,
        [&](const std::string& kind) -> const RecordDocument* {
            return kind == "npcdata" ? &npc : kind == "itemdata" ? &item : nullptr;
        },
        ',');
    ASSERT_EQ(plan.steps.size(), 4u);
    EXPECT_FALSE(plan.steps[0].cells.empty());
    EXPECT_EQ(plan.steps[2].report.matched, 0u);
    EXPECT_TRUE(plan.steps[3].skipped);
    // Planning changed nothing; the whole edit of a file then gives the run's bytes.
    EXPECT_FALSE(npc.modified());
    npc.apply(plan.edits.at("npcdata"));
    RecordDocument written(RecordFormat::Npc);
    writeFileAtomic(path("written.txt"), run.files.at(0).bytes);
    written.open(path("written.txt"));
    EXPECT_EQ(dumpTable(written.table()), dumpTable(npc.table()));
    EXPECT_TRUE(npc.undo());
    EXPECT_FALSE(npc.modified());
}

// A planned step that fails names itself, after steps that changed cells or records, and leaves
// the table as it was: an add-record whose place is two records, or whose fields would land in
// other columns of the table (its save would write another record than the line).
TEST_F(RecipeFolder, AFailingPlannedStepNamesItselfAndChangesNothing) {
    const std::string head = R"(recipe = 1
[[step]]
file = "npcdata"
fill = { column = "acquire_exp_rate", text = "1" }
[[step]]
file = "npcdata"
where = ["level > 20"]
remove-record = {}
[[step]]
file = "npcdata"
add-record = { text = "ADDED" }
[[step]]
note = "bad"
file = "npcdata"
)";
    RecordDocument npc(RecordFormat::Npc);
    npc.open((dir / "in" / "npcdata.txt").string());
    const std::string before = dumpTable(npc.table());
    // A record that lines up with the table: orc_grunt's line under another name and ID.
    std::string added = WriteRecordLine(npc.table(), 1, marksOf(RecordFormat::Npc), ',');
    added.replace(added.find("20001\t[orc_grunt]"), 17, "7\t[new]");
    added = std::regex_replace(added, std::regex("\t"), "\\t");
    const std::string steps = std::regex_replace(head, std::regex("ADDED"), added);
    const std::pair<std::string, std::string> all[] = {
        {"round = { column = \"no_such_column\" }", "No "},
        {"add-record = { text = \"npc_begin\\twarrior\\t8\\t[x]\\tlevel=1\\tnpc_end\", "
         "after = [\"level > 1\"] }",
         "after names "},
        {"add-record = { text = "
         "\"npc_begin\\twarrior\\t8\\t[x]\\tlevel=1\\tacquire_sp=1\\tnpc_end\" "
         "}",
         "the added record's field 2 is acquire_sp where the table's column is acquire_exp_rate"},
        {"add-record = { text = \"" +
             std::regex_replace(added, std::regex("2.2263\\}\\}"), "2.2263}") + "\" }",
         "The drop list would no longer read as one"},
    };
    for (const auto& c : all) {
        SCOPED_TRACE(c.first);
        const Recipe recipe = parseRecipe(steps + c.first + "\n", "r.toml");
        try {
            planRecipe(
                recipe, [&](const std::string&) { return &npc; }, ',');
            FAIL() << "the fourth step should fail";
        } catch (const OperationError& e) {
            const std::string message = "step 4 (bad): npcdata.txt: " + c.second;
            EXPECT_EQ(std::string(e.what()).substr(0, message.size()), message) << e.what();
        }
        EXPECT_FALSE(npc.modified());
        EXPECT_EQ(dumpTable(npc.table()), before);
    }
}

// Planned on the open tables, a recipe whose steps meet what the earlier ones changed (the same
// column again, another column of the same records, another file between) makes what the run
// writes: each step sees every earlier change of its file, however the plan holds them.
TEST_F(RecipeFolder, PlannedStepsMeetEveryEarlierChangeOfTheirFile) {
    const char* const steps[] = {
        // multiply, then fill other records' cells, then add to what the multiply changed
        "[[step]]\nfile = \"npcdata\"\nwhere = [\"level > 20\"]\n"
        "change = { column = \"acquire_exp_rate\", multiply = 3 }\n"
        "[[step]]\nfile = \"npcdata\"\nwhere = [\"level <= 20\"]\n"
        "fill = { column = \"acquire_sp\", text = \"5\" }\n"
        "[[step]]\nfile = \"itemdata\"\nfill = { column = \"price\", text = \"1\" }\n"
        "[[step]]\nfile = \"npcdata\"\nchange = { column = \"acquire_exp_rate\", add = 1 }\n",
        // a round of a column the first step filled only in part
        "[[step]]\nfile = \"npcdata\"\nwhere = [\"level > 20\"]\n"
        "fill = { column = \"acquire_exp_rate\", text = \"2,5\" }\n"
        "[[step]]\nfile = \"npcdata\"\nround = { column = \"acquire_exp_rate\" }\n",
    };
    for (const char* text : steps) {
        SCOPED_TRACE(text);
        const Recipe recipe = parseRecipe(std::string("recipe = 1\n") + text, "r.toml");
        const RecipeRun run = runRecipe(recipe, (dir / "in").string(), ',');
        std::map<std::string, std::unique_ptr<RecordDocument>> open;
        for (const RecipeFile& file : run.files) {
            open[file.kind] = std::make_unique<RecordDocument>(recipeFileFormat(file.kind));
            open[file.kind]->open(file.path);
        }
        const RecipePlan plan = planRecipe(
            recipe,
            [&](const std::string& kind) -> const RecordDocument* {
                return open.count(kind) ? open.at(kind).get() : nullptr;
            },
            ',');
        for (const RecipeFile& file : run.files) {
            SCOPED_TRACE(file.kind);
            RecordDocument& document = *open.at(file.kind);
            document.apply(plan.edits.at(file.kind));
            writeFileAtomic(path("written.txt"), file.bytes);
            RecordDocument written(document.format());
            written.open(path("written.txt"));
            EXPECT_EQ(dumpTable(written.table()), dumpTable(document.table()));
        }
    }
}

// A plan fits the tables it was made on. Every change of one of its documents since makes it no
// longer current, whatever the change left in the cells and whatever its views were told (the
// undo of an appended record removes rows and changes no cell); planning itself changes nothing.
TEST_F(RecipeFolder, APlanIsCurrentUntilOneOfItsDocumentsChanges) {
    const Recipe recipe = parseRecipe(R"(recipe = 1
[[step]]
file = "npcdata"
fill = { column = "acquire_sp", text = "5" }
)",
                                      "r.toml");
    using Change = std::function<void(RecordDocument&)>;
    const Change none = [](RecordDocument&) {};
    const Change edit = [](RecordDocument& d) {
        TableEdit e;
        e.cells.push_back({1, 4, d.table().cell(1, 4), "99"});
        d.apply(std::move(e));
    };
    const Change append = [](RecordDocument& d) {
        TableEdit e;
        e.writes = CellWrites::Copies; // a record copied whole, as a paste of records is
        e.appended.push_back(d.table().row(1));
        d.apply(std::move(e));
    };
    const Change undo = [](RecordDocument& d) { ASSERT_TRUE(d.undo()); };
    const Change redo = [](RecordDocument& d) { ASSERT_TRUE(d.redo()); };
    const std::string file = (dir / "in" / "npcdata.txt").string();
    const struct {
        const char* what;
        std::vector<Change> before; // what the document went through before the plan
        Change change;
    } rows[] = {
        {"an edit", {}, edit},
        {"an undo", {edit}, undo},
        {"a redo", {edit, undo}, redo},
        {"the undo of an appended record", {append}, undo},
        {"a load of the same file", {}, [&](RecordDocument& d) { d.open(file); }},
        {"a table put in place", {}, [](RecordDocument& d) { d.reset(d.table()); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RecordDocument npc(RecordFormat::Npc);
        npc.open(file);
        for (const Change& c : row.before)
            c(npc);
        bool closed = false;
        const DocumentOf documentOf = [&](const std::string& kind) -> const RecordDocument* {
            return kind == "npcdata" && !closed ? &npc : nullptr;
        };
        const RecipePlan plan = planRecipe(recipe, documentOf, ',');
        EXPECT_TRUE(planIsCurrent(plan, documentOf));
        row.change(npc);
        EXPECT_FALSE(planIsCurrent(plan, documentOf));
        // A file closed since is no table to apply to either.
        const RecipePlan again = planRecipe(recipe, documentOf, ',');
        closed = true;
        EXPECT_FALSE(planIsCurrent(again, documentOf));
    }
}

namespace {

// Three files in three places, each changed by its own step.
const char* const kThreeFiles = R"(recipe = 1
[[step]]
file = "npcdata"
change = { column = "acquire_exp_rate", multiply = 2 }
[[step]]
file = "itemdata"
change = { column = "price", multiply = 2 }
[[step]]
file = "skilldata"
change = { column = 4, multiply = 2 }
)";

} // namespace

// A write that fails at the second of three files leaves all three as they were (under --out: no
// file and no folder made), says nothing was changed, and once the cause is gone the run gives
// what a run into a clean folder gives: the first file's change is not made twice.
TEST_F(RecipeFolder, AWriteFailureAtTheSecondFileChangesNoFile) {
    fs::create_directories(dir / "in/items");
    fs::rename(dir / "in/itemdata.txt", dir / "in/items/itemdata.txt");
    fs::remove(dir / "in/petdata.txt");
    write("r.toml", kThreeFiles);
    ASSERT_EQ(cli({"apply", path("r.toml"), "--in", path("in"), "--out", path("clean")}), 0);
    const auto clean = treeOf(dir / "clean");
    ASSERT_EQ(clean.size(), 4u); // three files and the sub-folder
    fs::create_directories(dir / "secret");
    write("secret/x", "secret");
    struct Case {
        const char* name;
        std::function<void()> spoil, mend;
    };
    const Case cases[] = {
        {"a folder where the second file goes",
         [&] { fs::create_directories(dir / "out/items/itemdata.txt"); },
         [&] { fs::remove(dir / "out/items/itemdata.txt"); }},
        {"a FIFO where the second file goes",
         [&] {
             fs::create_directories(dir / "out/items");
             ASSERT_EQ(::mkfifo(path("out/items/itemdata.txt").c_str(), 0600), 0);
         },
         [&] { fs::remove(dir / "out/items/itemdata.txt"); }},
        {"the second file's folder a link out of the output folder",
         [&] {
             fs::create_directories(dir / "out");
             fs::create_symlink("../secret", dir / "out/items");
         },
         [&] { fs::remove(dir / "out/items"); }},
        {"the first file a link out of the output folder",
         [&] {
             fs::create_directories(dir / "out");
             fs::create_symlink("../secret/x", dir / "out/npcdata.txt");
         },
         [&] { fs::remove(dir / "out/npcdata.txt"); }},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir / "out");
        c.spoil();
        const auto before = treeOf(dir);
        EXPECT_EQ(cli({"apply", path("r.toml"), "--in", path("in"), "--out", path("out")}), 2)
            << c.name;
        EXPECT_NE(lastErr.find("Nothing was changed."), std::string::npos) << c.name << lastErr;
        EXPECT_EQ(treeOf(dir), before) << c.name;
        c.mend();
        ASSERT_EQ(cli({"apply", path("r.toml"), "--in", path("in"), "--out", path("out")}), 0)
            << c.name << lastErr;
        auto mended = treeOf(dir / "out");
        EXPECT_EQ(mended, clean) << c.name;
    }
}

// In place, a file another program saved (or removed) after the run read it is not written over:
// the run refuses, and no file is changed, the others included.
TEST_F(RecipeFolder, InPlaceRefusesAFileChangedSinceItWasRead) {
    fs::remove(path("in/petdata.txt"));
    write("r.toml", kThreeFiles);
    const Recipe recipe = readRecipeFile(path("r.toml"));
    const struct {
        const char* name;
        std::function<void()> meanwhile;
    } cases[] = {
        {"saved again",
         [&] { writeFileAtomic(path("in/itemdata.txt"), "item_begin\tx\t1\t[x]\n"); }},
        {"written in place",
         [&] { std::ofstream(path("in/itemdata.txt"), std::ios::app) << "// more\n"; }},
        {"removed", [&] { fs::remove(path("in/itemdata.txt")); }},
    };
    for (const auto& c : cases) {
        fs::copy_file(kExamples + "/itemdata.txt", dir / "in/itemdata.txt",
                      fs::copy_options::overwrite_existing);
        const RecipeRun run = runRecipe(recipe, path("in"), ',');
        c.meanwhile();
        const auto before = treeOf(dir / "in");
        try {
            writeRecipeRun(run, "");
            ADD_FAILURE() << c.name << ": written";
        } catch (const ExpectedProblem& e) {
            EXPECT_EQ(std::string(e.what()),
                      "\"" + path("in/itemdata.txt") +
                          "\" changed since the recipe read it; nothing was changed. Apply the "
                          "recipe again to the file as it is now.")
                << c.name;
        }
        EXPECT_EQ(treeOf(dir / "in"), before) << c.name;
    }
}

// While another run holds the folder, an in-place run refuses before it reads anything; once
// the folder is free it runs.
TEST_F(RecipeFolder, ASecondInPlaceRunOnTheFolderIsRefused) {
    write("r.toml", kThreeFiles);
    const auto before = treeOf(dir / "in");
    {
        const FolderLock other(path("in"));
        EXPECT_EQ(cli({"apply", path("r.toml"), "--in", path("in"), "--in-place"}), 1);
        EXPECT_EQ(lastErr, "\"" + path("in") +
                               "\" is being changed by another run; nothing was changed. Try "
                               "again once it has finished.\n");
        EXPECT_EQ(treeOf(dir / "in"), before);
    }
    EXPECT_EQ(cli({"apply", path("r.toml"), "--in", path("in"), "--in-place"}), 0) << lastErr;
    EXPECT_NE(treeOf(dir / "in"), before);
}

// A record file of the folder that is a link out of it is neither read nor written in place;
// the step says where the link leads.
TEST_F(RecipeFolder, InPlaceNeverGoesThroughALinkOutOfTheFolder) {
    fs::create_directories(dir / "secret");
    fs::rename(dir / "in/npcdata.txt", dir / "secret/npcdata.txt");
    fs::create_symlink("../secret/npcdata.txt", dir / "in/npcdata.txt");
    write("r.toml", kThreeFiles);
    const auto before = treeOf(dir);
    EXPECT_EQ(cli({"apply", path("r.toml"), "--in", path("in"), "--in-place"}), 2);
    EXPECT_EQ(lastErr, "step 1: npcdata: " + path("in") + "/npcdata.txt leads to " +
                           fs::canonical(dir / "secret/npcdata.txt").string() +
                           ", outside the folder; not read\n");
    EXPECT_EQ(treeOf(dir), before);
}
