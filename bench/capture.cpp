// Capturing a tuning at full size: the generated 20,000-record npcdata and itemdata tuned by five
// column-wide steps, captured again (its proof included) against reading both folders; and the
// check that the capture finds those rules (at most ten steps, exact on re-applying, three hand
// edits on top adding exactly three sets), which `ctest -L long` runs without the timings.
#include "datagen.h"
#include "harness.h"
#include "suites.h"

#include "recipes/capture.h"
#include "recipes/recipe.h"
#include "recipes/reciperun.h"
#include "records/document/recorddocument.h"
#include "records/text/textdecode.h"
#include "records/text/textfile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

namespace aethrian::bench {

namespace {

namespace fs = std::filesystem;

// Recipe text, parsed under the name "five.toml": four steps on npcdata and one on itemdata. A
// warrior above level 60 matches the first two steps' conditions and the add-drop's, so the
// capture must recover changes to different columns of the same records.
const char* const kFiveSteps = R"(recipe = 1
[[step]]
file = "npcdata"
where = ["type is warrior", "level > 60"]
change = { column = "acquire_exp_rate", multiply = 5 }
[[step]]
file = "npcdata"
where = ["level >= 40"]
change = { column = "acquire_sp", add = 100 }
[[step]]
file = "npcdata"
where = ["type is boss"]
change = { column = "param_7", multiply = 2 }
[[step]]
file = "npcdata"
where = ["type is warrior"]
add-drop = { item = "snowflake", min = [1], max = [2], chance = [5], min-level = 0, percent = 100, seed = 0 }
[[step]]
file = "itemdata"
where = ["type is weapon"]
change = { column = "weight", multiply = 2 }
)";

// Both folders of one run. mb is the size in megabytes (bytes / 1e6) of the two generated
// reference files, used as the size column of the rows.
struct Server {
    fs::path reference, tuned;
    double mb = 0;
};

// The reference folder and the folder the five steps make of it.
Server makeServer(const std::string& dir, size_t records) {
    // Only the reference folder is created here; the tuned path is handed to writeRecipeRun as it
    // is.
    Server s{fs::path(dir) / "capture-reference", fs::path(dir) / "capture-tuned"};
    fs::create_directories(s.reference);
    // Both generators get seed 42 and take `records` as their counts.
    const std::string npc =
        writeGenerated(s.reference.string(), "npcdata.txt", generateNpcData(records, records, 42));
    const std::string item =
        writeGenerated(s.reference.string(), "itemdata.txt", generateItemData(records, 42));
    // Sizes the files as written, from the paths writeGenerated returned. For example, 30,000,000
    // + 10,000,000 bytes gives 40.0.
    s.mb = static_cast<double>(fs::file_size(npc) + fs::file_size(item)) / 1e6;
    // The tuned folder is kFiveSteps run against the reference folder; the capture later has to
    // recover these steps from the two folders alone.
    writeRecipeRun(runRecipe(parseRecipe(kFiveSteps, "five.toml"), s.reference.string(), '.'),
                   s.tuned.string());
    return s;
}

// Three cells of the tuned npcdata edited by hand: a set each, in a column a rule changed too.
void editThreeCells(const fs::path& tuned) {
    const std::string path = (tuned / "npcdata.txt").string();
    // Works on the decoded text and writes it back with encodeUtf16LE(text, true), the same
    // encoding call cli.cpp uses for its written floor.
    std::string text = decodeText(readFileBytes(path)).text;
    for (const char* name : {"[npc_10]", "[npc_500]", "[npc_9000]"}) {
        // The closing bracket keeps "[npc_10]" from matching "[npc_100]", and the name must be
        // followed directly by "\tlevel=".
        const size_t at = text.find(std::string(name) + "\tlevel=");
        // Searches from the record's start, so the first "acquire_sp=" after it is taken; 11 is
        // the length of "acquire_sp=", leaving value on the first digit.
        const size_t value = text.find("acquire_sp=", at) + 11;
        // The old value runs up to the next tab and is replaced whole, so "acquire_sp=150\t"
        // becomes "acquire_sp=777777\t".
        text.replace(value, text.find('\t', value) - value, "777777");
    }
    // Binary mode keeps the encoded bytes from any newline translation.
    std::ofstream(path, std::ios::binary) << encodeUtf16LE(text, true);
}

// Prints one PASS or FAIL line and returns ok unchanged, so callers can chain results.
bool check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "PASS" : "FAIL", what.c_str());
    return ok;
}

// True only when running the captured recipe on the reference folder reproduces, byte for byte,
// every file the run lists. A changed file is compared by its new bytes, an unchanged one by its
// original bytes. An empty file list yields true.
bool reapplies(const Server& s, const CapturedRecipe& captured) {
    const RecipeRun run = runRecipe(captured.recipe, s.reference.string(), '.');
    for (const RecipeFile& file : run.files)
        if ((file.changed ? file.bytes : file.original) !=
            readFileBytes((s.tuned / file.relative).string()))
            return false;
    return true;
}

} // namespace

int runCaptureCheck(const std::string& dir) {
    const Server s = makeServer(dir, 20000);
    // The first capture runs on the tuned folder exactly as the recipe wrote it.
    const CapturedRecipe five = captureTuning(s.reference.string(), s.tuned.string(), '.');
    // Each check is ANDed with ok after it is called, so every check runs and prints even after an
    // earlier one has failed.
    bool ok = check(five.recipe.steps.size() <= 10, "five column-wide steps captured in " +
                                                        std::to_string(five.recipe.steps.size()) +
                                                        " steps (at most 10)");
    ok = check(reapplies(s, five), "the captured recipe re-applies exactly") && ok;
    // The edits come after the first capture and its re-apply check, both of which need the
    // untouched tuned folder.
    editThreeCells(s.tuned);
    const CapturedRecipe edited = captureTuning(s.reference.string(), s.tuned.string(), '.');
    // A kind missing from stepsByKind counts as zero sets.
    const auto sets = [](const CapturedRecipe& c) {
        const auto at = c.counts.stepsByKind.find("set");
        return at == c.counts.stepsByKind.end() ? size_t{0} : at->second;
    };
    // Both the total and the set count must grow by exactly three. For example, 7 steps with 0
    // sets must become 10 steps with 3 sets; a capture that reshaped the rule steps as well would
    // fail.
    ok = check(edited.recipe.steps.size() == five.recipe.steps.size() + 3 &&
                   sets(edited) == sets(five) + 3,
               "three hand-edited cells add exactly three set steps (" +
                   std::to_string(edited.recipe.steps.size()) + " steps)") &&
         ok;
    ok = check(reapplies(s, edited), "with the hand edits, it re-applies exactly") && ok;
    // On failure, only the first 6,000 characters of the edited capture's text are printed.
    if (!ok)
        std::printf("%s", edited.text.substr(0, 6000).c_str());
    // The exit code is 0 only when all four checks passed.
    return ok ? 0 : 1;
}

void runCaptureSuite(const std::string& dir) {
    const size_t records = 20000;
    const Server s = makeServer(dir, records);
    // The floor is four RecordDocument::read calls (both files in each of the two folders), the
    // reading the capture has to do at least.
    const Measurement floor = measure([&] {
        for (const fs::path& folder : {s.reference, s.tuned})
            for (const auto& [name, format] : {std::pair{"npcdata.txt", RecordFormat::Npc},
                                               std::pair{"itemdata.txt", RecordFormat::Item}})
                RecordDocument::read(format, (folder / name).string());
    });
    // 4 * records counts two files of `records` rows in each folder; 2 * s.mb takes the tuned
    // folder to be the size of the reference one.
    printRow("floor: read npcdata + itemdata of both folders", 4 * records, 2 * s.mb, floor,
             floor.ms);
    // The capture is timed against floor.ms, with no checks on its result.
    printRow("capture: five column-wide steps, proof included", 4 * records, 2 * s.mb,
             measure([&] { captureTuning(s.reference.string(), s.tuned.string(), '.'); }),
             floor.ms);
    std::printf("  (target: capture within 5x the floor)\n");
}

} // namespace aethrian::bench
