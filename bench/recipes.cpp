// Recipes at full size: a 10-step tuning over the generated 20,000-record npcdata and itemdata,
// against reading, decoding, encoding and writing the same two files; and the reading of a
// 1,000-step recipe.
#include "datagen.h"
#include "harness.h"
#include "suites.h"

#include "recipes/recipe.h"
#include "recipes/reciperun.h"
#include "records/document/recorddocument.h"
#include "records/document/recordline.h"

#include <chrono>
#include <cstdio>
#include <filesystem>

namespace aethrian::bench {

namespace {

// The text must open with exactly "recipe = 1\n", eleven characters, because the 1,000-step recipe
// below cuts that many off each copy.
const char* const kTenSteps = R"(recipe = 1
[[step]]
file = "npcdata"
where = ["level > 60"]
change = { column = "acquire_exp_rate", multiply = 5 }
[[step]]
file = "npcdata"
change = { column = "acquire_sp", multiply = 3 }
[[step]]
file = "npcdata"
change = { column = "additional_make_multi_list", multiply = 3, adena-only = true }
[[step]]
file = "npcdata"
change = { column = "corpse_make_list", multiply = 2 }
[[step]]
file = "npcdata"
where = ["clan contains orc_clan"]
add-drop = { item = "snowflake", min = [1], max = [1, 0.02], chance = [5], percent = 50, seed = 7 }
[[step]]
file = "npcdata"
remove-drop = { item = "item_5" }
[[step]]
file = "npcdata"
round = { column = "param_7" }
[[step]]
file = "itemdata"
where = ["weight > 100"]
change = { column = "weight", divide = 2 }
[[step]]
file = "itemdata"
where = ["type is weapon"]
fill = { column = "param_1", text = "0" }
[[step]]
file = "itemdata"
replace = { find = "{rhand}", with = "{lrhand}", column = "slot_bit_type", whole-cell = true }
)";

// Every second record of `table` removed by its identity, and after every other one a new record
// (its line with a new name and ID).
Recipe recordMoves(const Table& table) {
    Recipe recipe;
    // A record's identity is the pair of conditions on its ID and its name, taken from the given
    // table.
    const auto identity = [&](size_t row) {
        return std::vector<std::string>{"id = " + table.cell(row, kIdColumn),
                                        "name is " + table.cell(row, kNameColumn)};
    };
    const RecordMarks& marks = marksOf(RecordFormat::Npc);
    // Pairs rows r and r + 1: the second is removed and the first is copied under a new name. With
    // rows 1 to 20,000 this gives 10,000 pairs and 20,000 steps.
    for (size_t r = 1; r + 1 < table.rowCount(); r += 2) {
        RecipeStep remove;
        remove.file = "npcdata";
        remove.where = identity(r + 1);
        remove.operation = RemoveRecordStep{};
        recipe.steps.push_back(std::move(remove));
        std::string line = WriteRecordLine(table, r, marks, ',');
        const std::string name = "[" + table.cell(r, kNameColumn) + "]";
        // Only the first bracketed occurrence of the record's name is renamed, to added_<r>.
        line.replace(line.find(name), name.size(), "[added_" + std::to_string(r) + "]");
        RecipeStep add;
        add.file = "npcdata";
        // The added line carries row r's identity, the record that stays.
        add.operation = AddRecordStep{line, identity(r)};
        recipe.steps.push_back(std::move(add));
    }
    // Steps are numbered from 1 in list order, with removals and additions interleaved.
    for (size_t i = 0; i < recipe.steps.size(); ++i)
        recipe.steps[i].number = i + 1;
    return recipe;
}

} // namespace

void runRecipeSuite(const std::string& dir) {
    namespace fs = std::filesystem;
    const size_t records = 20000;
    const fs::path in = fs::path(dir) / "recipe-in";
    const fs::path out = fs::path(dir) / "recipe-out";
    // Inputs and outputs sit in separate folders, so each apply reads the unchanged generated
    // files.
    fs::create_directories(in);
    const std::string npc =
        writeGenerated(in.string(), "npcdata.txt", generateNpcData(records, records, 42));
    const std::string item =
        writeGenerated(in.string(), "itemdata.txt", generateItemData(records, 42));
    // MB here is the size of the files on disk, in UTF-16LE, not of their UTF-8 text.
    const double mb = static_cast<double>(fs::file_size(npc) + fs::file_size(item)) / 1e6;
    // The floor opens each file and saves it unchanged to the output folder: the same reading and
    // writing that apply does.
    const Measurement floor = measure([&] {
        fs::create_directories(out);
        for (const auto& [path, format] :
             {std::pair{npc, RecordFormat::Npc}, std::pair{item, RecordFormat::Item}}) {
            RecordDocument document(format);
            document.open(path);
            document.saveAs((out / fs::path(path).filename()).string(), ',');
        }
    });
    // Both files' records count, 40,000 at this size.
    printRow("floor: read, decode, encode, write npcdata + itemdata", 2 * records, mb, floor,
             floor.ms);
    // Parsed once, outside the timing.
    const Recipe recipe = parseRecipe(kTenSteps, "bench.toml");
    printRow("apply: a 10-step recipe over npcdata + itemdata", 2 * records, mb,
             measure([&] { writeRecipeRun(runRecipe(recipe, in.string(), ','), out.string()); }),
             floor.ms);
    std::printf("  (target: apply within 3x the floor)\n");
    // The editor's preview: the same steps planned on the open tables, nothing written.
    RecordDocument npcDocument(RecordFormat::Npc);
    RecordDocument itemDocument(RecordFormat::Item);
    npcDocument.open(npc);
    itemDocument.open(item);
    // Maps a step's file kind to its open document; any other kind gets null.
    const auto open = [&](const std::string& kind) -> const RecordDocument* {
        return kind == "npcdata" ? &npcDocument : kind == "itemdata" ? &itemDocument : nullptr;
    };
    printRow("preview: plan a 10-step recipe on the open tables", 2 * records, mb,
             measure([&] { planRecipe(recipe, open, ','); }), floor.ms);
    std::printf("  (target: under 1 s)\n");
    // Records by the thousand, as a capture writes them: every second record removed by its
    // identity, as many added, each after a record that stays. One undo step in the window.
    const Recipe moves = recordMoves(npcDocument.table());
    // Without writeRecipeRun, this row times only the run, and nothing is written.
    printRow("apply: 10,000 records removed, 10,000 added (one step each)", records, mb,
             measure([&] { runRecipe(moves, in.string(), ','); }), floor.ms);
    printRow("preview: the same planned on the open npcdata, applied and undone", records, mb,
             measure([&] {
                 RecipePlan plan = planRecipe(moves, open, ',');
                 // at throws if the plan has no npcdata edits. Undo puts the table back, so the
                 // document ends as it was opened.
                 npcDocument.apply(std::move(plan.edits.at("npcdata")));
                 npcDocument.undo();
             }),
             floor.ms);
    std::printf("  (target: within the apply's time)\n");
    std::string thousand = "recipe = 1\n";
    // One hundred copies of the ten steps give 1,000 steps under one header.
    for (int i = 0; i < 100; ++i)
        thousand += std::string(kTenSteps).substr(11);
    // No floor here, so 0 is passed.
    printRow("read a 1,000-step recipe", 1000, static_cast<double>(thousand.size()) / 1e6,
             measure([&] { parseRecipe(thousand, "bench.toml"); }), 0);
    std::printf("  (target: under 5 ms)\n");
}

} // namespace aethrian::bench
