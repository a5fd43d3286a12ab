/*
 * Checks that parseRecipe turns recipe TOML into numbered steps whose operations land in the
 * matching variant alternative, with numbers kept as text. A faulty text throws a RecipeError that
 * carries every mistake at its line and column, not only the first. mistakesOf flattens such an
 * error into one line per mistake, so whole outputs can be compared; a text that parses gives an
 * empty string. The tests cover reading each operation, a table of mistakes of every kind, the
 * file name in what(), and the seed add-drop needs when its percent is below 100.
 */
#include "recipes/recipe.h"

#include <gtest/gtest.h>

using namespace aethrian;

namespace {

// The mistakes a text makes, as "line:column: message" lines.
std::string mistakesOf(const std::string& text) {
    try {
        parseRecipe(text, "r.toml");
    } catch (const RecipeError& e) {
        std::string out;
        // Mistakes are joined in the order the error holds them, each ending in a newline, so a
        // text with two mistakes yields two lines and every expected string below ends in \n.
        for (const auto& m : e.mistakes())
            out += std::to_string(m.at.line) + ":" + std::to_string(m.at.column) + ": " +
                   m.message + "\n";
        return out;
    }
    // Only a text that parsed reaches this, which is why an expected empty string below means the
    // text is accepted.
    return "";
}

const std::string kHead = "recipe = 1\n[[step]]\nfile = \"npcdata\"\n";

} // namespace

TEST(RecipeReader, ReadsEveryOperationWithTheCommandsTexts) {
    const Recipe r = parseRecipe(R"(recipe = 1
[[step]]
note = "x5"
file = "npcdata"
where = ["level > 60", "type is warrior"]
change = { column = "acquire_exp_rate", multiply = 5 }
[[step]]
file = "npcdata"
change = { column = 21, warp = [1, 2.5], smart = [0.1, 100], adena-only = true }
[[step]]
file = "npcdata"
add-drop = { item = "snowflake", min = [1], max = [1, 0.02], chance = [5, 0, 1e-5], percent = 50, seed = 7 }
[[step]]
file = "npcdata"
remove-drop = { item = "broken_sword" }
[[step]]
file = "itemdata"
fill = { column = "price", text = "10" }
[[step]]
file = "skilldata"
round = { column = 4 }
[[step]]
file = "petdata"
replace = { find = "a", with = "b", whole-cell = true, match-case = false }
)",
                                 "r.toml");
    ASSERT_EQ(r.steps.size(), 7u);
    // The title numbers steps from 1 and adds the note in parentheses.
    EXPECT_EQ(r.steps[0].title(), "step 1 (x5)");
    EXPECT_EQ(r.steps[0].where, (std::vector<std::string>{"level > 60", "type is warrior"}));
    const auto& change = std::get<ChangeStep>(r.steps[0].operation);
    EXPECT_EQ(change.column, "acquire_exp_rate");
    EXPECT_EQ(change.dialog.option, ChangeOption::Multiply);
    EXPECT_EQ(change.dialog.by, "5");
    const auto& warp = std::get<ChangeStep>(r.steps[1].operation);
    // A column given as a bare number is kept as its text, so 21 becomes "21".
    EXPECT_EQ(warp.column, "21");
    EXPECT_EQ(warp.dialog.option, ChangeOption::Warp);
    EXPECT_EQ(warp.dialog.from + " " + warp.dialog.to, "1 2.5");
    EXPECT_EQ(warp.dialog.low + " " + warp.dialog.high, "0.1 100");
    EXPECT_TRUE(warp.dialog.smart && warp.dialog.adenaOnly);
    const auto& drop = std::get<AddDropStep>(r.steps[2].operation);
    // [V] is V + 0·L + 0·L², [V, A] is V + A·L + 0·L².
    EXPECT_EQ(drop.settings.min.v + drop.settings.min.a + drop.settings.min.b, "100");
    EXPECT_EQ(drop.settings.max.a + " " + drop.settings.max.b, "0.02 0");
    // The third chance term, given as 1e-5, comes back in the written form "1e-05".
    EXPECT_EQ(drop.settings.chance.b, "1e-05");
    EXPECT_EQ(drop.settings.percent, "50");
    EXPECT_EQ(drop.seed, 7u);
    EXPECT_EQ(std::get<RemoveDropStep>(r.steps[3].operation).item, "broken_sword");
    EXPECT_EQ(std::get<FillStep>(r.steps[4].operation).text, "10");
    EXPECT_EQ(std::get<RoundStep>(r.steps[5].operation).column, "4");
    const auto& replace = std::get<ReplaceStep>(r.steps[6].operation);
    EXPECT_TRUE(replace.find.wholeCell);
    EXPECT_FALSE(replace.find.matchCase);
    EXPECT_EQ(replace.column, "");
    EXPECT_EQ(recipeFileFormat(r.steps[6].file), RecordFormat::Pet);
}

TEST(RecipeReader, EveryKindOfMistakeIsNamedAtItsPlace) {
    struct Case {
        std::string text;
        std::string mistakes;
    };
    // Each case holds a text and the full expected output, and several mistakes in one text are
    // all reported in order. For example, the misspelt chnage gives both the step's missing
    // operation at the step header, 2:1, and the unknown key at 4:1. Columns are 1-based and point
    // at the offending value: in change = { column = 4, multiply = "5" } the quote opening "5"
    // sits at column 35, while a fault of the whole table points at its brace, column 10.
    const Case cases[] = {
        {"recipe = 1\n[[step]\n", "2:8: "}, // a syntax error: toml++'s own words follow
        {"[[step]]\nfile = \"npcdata\"\nround = { column = 4 }\n",
         "1:1: the recipe needs its format version first: recipe = 1\n"},
        {"recipe = 2\n", "1:10: recipe must be 1, the only format version there is\n"},
        {"recipe = 1\nsteps = 3\n",
         "2:1: unknown key 'steps' in the recipe (expected recipe or step)\n"},
        {kHead + "chnage = { column = 4, add = 1 }\n",
         "2:1: step 1 needs exactly one operation (change, add-drop, remove-drop, fill, round, "
         "replace, set-drop, correct-drops, set, add-record, remove-record, set-lines or "
         "add-spoil)\n"
         "4:1: unknown key 'chnage' in a step (expected note, file, where, change, add-drop, "
         "remove-drop, fill, round, replace, set-drop, correct-drops, set, add-record, "
         "remove-record, set-lines or add-spoil)\n"},
        {kHead + "round = { column = 4 }\nfill = { column = 4, text = \"x\" }\n",
         "2:1: step 1 needs exactly one operation (change, add-drop, remove-drop, fill, round, "
         "replace, set-drop, correct-drops, set, add-record, remove-record, set-lines or "
         "add-spoil), not fill or round\n"},
        {kHead + "change = { column = 4, multiply = \"5\" }\n",
         "4:35: multiply must be a number\n"},
        {kHead + "change = { column = 4, multiply = 5, colour = 1 }\n",
         "4:38: unknown key 'colour' in change (expected column, add, subtract, multiply, divide, "
         "warp, smart or adena-only)\n"},
        {kHead + "change = { column = 4, add = 1, divide = 2 }\n",
         "4:10: change needs exactly one of add, subtract, multiply, divide or warp\n"},
        {kHead + "change = { column = 4, warp = [1] }\n",
         "4:31: warp must be a list of 2 numbers in brackets\n"},
        {kHead + "change = { multiply = 2, adena-only = 1 }\n",
         "4:10: change needs a column\n4:39: adena-only must be true or false\n"},
        {"recipe = 1\n[[step]]\nfile = \"npc\"\nround = { column = 4 }\n",
         "3:8: unknown file 'npc' (expected npcdata, itemdata, petdata or skilldata)\n"},
        {"recipe = 1\n[[step]]\nround = { column = 4 }\n",
         "2:1: step 1 needs a file (expected npcdata, itemdata, petdata or skilldata)\n"},
        {kHead + "where = \"level > 1\"\nround = { column = 4 }\n",
         "4:9: where must be a list of conditions in brackets\n"},
        {kHead + "round = 4\n", "4:9: round must be a table: round = { ... }\n"},
        {"recipe = 1\n[[step]]\nfile = \"itemdata\"\nremove-drop = { item = \"x\" }\n",
         "4:15: remove-drop works on npcdata only\n"},
        {kHead + "add-drop = { item = \"x\", min = [1, 2, 3, 4], percent = 101 }\n",
         "4:32: min must be a list of 1 to 3 numbers in brackets\n"
         "4:56: percent must be a whole number from 0 to 100\n"},
        {kHead + "replace = { find = \"\", with = \"b\" }\n", "4:20: find must not be empty\n"},
    };
    for (const Case& c : cases) {
        const std::string got = mistakesOf(c.text);
        // An expectation ending in a space is checked as a prefix of the same length, so the
        // toml++ wording after it is not pinned.
        if (c.mistakes.back() == ' ')
            EXPECT_EQ(got.substr(0, c.mistakes.size()), c.mistakes) << c.text;
        else
            EXPECT_EQ(got, c.mistakes) << c.text;
    }
}

TEST(RecipeReader, MessagesNameTheRecipe) {
    try {
        parseRecipe("recipe = 1\nx = 1\ny = 2\n", "tuning.toml");
        FAIL();
    } catch (const RecipeError& e) {
        // what() prefixes each mistake with the file name given to parseRecipe and joins them with
        // newlines, with none after the last.
        EXPECT_STREQ(e.what(), "tuning.toml:2:1: unknown key 'x' in the recipe (expected recipe or "
                               "step)\ntuning.toml:3:1: unknown key 'y' in the recipe (expected "
                               "recipe or step)");
    }
}

TEST(RecipeReader, ADrawBelowAHundredPercentNeedsASeed) {
    const std::string drop = kHead + "add-drop = { item = \"x\", percent = ";
    // Column 36 is where the value 50 starts, so the mistake points at the percent, not at the
    // missing seed.
    EXPECT_EQ(mistakesOf(drop + "50 }\n"),
              "4:36: percent below 100 draws at random: add-drop needs a seed so every run gives "
              "the same files\n");
    // Any seed passes, 0 included: what counts is that one is given.
    EXPECT_EQ(mistakesOf(drop + "50, seed = 0 }\n"), "");
    EXPECT_EQ(mistakesOf(drop + "100 }\n"), "");
    EXPECT_EQ(mistakesOf(kHead + "add-drop = { item = \"x\" }\n"), "");
    // The seed is checked against the range 0 to 4294967295, so -1 is refused at its value, column
    // 47.
    EXPECT_EQ(mistakesOf(drop + "50, seed = -1 }\n"),
              "4:47: seed must be a whole number from 0 to 4294967295\n");
}
