/*
 * Tests refuseDeepToml, which scans TOML text before any parser sees it. It refuses keys of more
 * than 64 dotted parts and brackets or braces nested deeper than 32 levels, naming the file, line
 * and column. Text inside strings and comments, dates, decimal numbers and comma-separated values
 * are not counted against these limits. A second test checks that parseRecipe and readLintConfig
 * both run it first.
 */
#include "app/errors.h"
#include "app/tomlshape.h"
#include "lint/lintconfig.h"
#include "recipes/recipe.h"

#include <gtest/gtest.h>

#include <string>

namespace aethrian {
namespace {

// Joins n copies of part with joint between them: ("a", 3, ".") gives "a.a.a".
std::string repeated(const std::string& part, size_t n, const std::string& joint) {
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += (i ? joint : "") + part;
    return s;
}

// "" when the text passes, else the refusal's text.
std::string refusal(const std::string& text) {
    try {
        refuseDeepToml(text, "f.toml");
        return "";
    } catch (const OperationError& e) {
        return e.what();
    }
}

TEST(TomlShape, RefusesLongKeysAndDeepNestingAtTheirPlaceAndNothingElse) {
    const std::string parts64 = repeated("a", 64, ".");
    // Thirty-three levels: one past the limit, while 32 pass.
    const std::string deep = std::string(33, '[') + std::string(33, ']');
    const struct {
        std::string text, refused; // "" = passes
    } cases[] = {
        {parts64 + " = 1\n", ""},
        {"x = 1\n" + parts64 + ".a = 1\n", "f.toml:2:1: a key of more than 64 dotted parts"},
        {"x = 1\n  " + repeated("a", 40000, ".") + " = 1\n",
         "f.toml:2:3: a key of more than 64 dotted parts"},
        {"[" + repeated("\"é\"", 65, " . ") + "]\n", "f.toml:1:2: a key of more than 64"},
        {"[[t]]\nk = { " + repeated("b", 65, ".") + " = 1 }\n", "f.toml:2:7: a key of more"},
        {"k = " + std::string(32, '[') + std::string(32, ']') + "\n", ""},
        {"k = " + deep + "\n", "f.toml:1:37: brackets and braces nested deeper than 32 levels"},
        {"k = " + repeated("{ a = ", 40, "") + "1" + std::string(40, '}'),
         "f.toml:1:197: brackets and braces nested deeper"},
        // Strings and comments hold anything.
        {"k = \"" + deep + parts64 + ".a\\\"" + deep + "\"\n", ""},
        {"k = '" + deep + "\\'\nj = 1\n", ""},
        {"k = \"\"\"\n" + deep + "\"\" \\\"\"\" " + parts64 + ".a\n\"\"\"\"\"\n", ""},
        {"k = '''" + deep + "\n'''''\n# " + deep + parts64 + ".a\n", ""},
        // Dates and numbers are chains of two or three parts.
        {"d = 1979-05-27T07:32:00.999-07:00\nf = 3.14\n", ""},
        // Values separated by commas are no chain.
        {"k = [" + repeated("1.5", 200, ", ") + "]\n", ""},
    };
    // A refusal is compared by prefix only, so a case can give just the start of the message. The
    // column counts to the offending place: "k = " plus 33 brackets puts the 33rd at column 37,
    // and 32 repeats of the six-character "{ a = " put the 33rd brace at column 197.
    for (const auto& c : cases) {
        const std::string got = refusal(c.text);
        if (c.refused.empty())
            EXPECT_EQ(got, "") << c.text.substr(0, 80);
        else
            EXPECT_EQ(got.substr(0, c.refused.size()), c.refused) << c.text.substr(0, 80);
    }
}

// Both readers look first: the library never sees a text that would overflow its stack.
TEST(TomlShape, RecipesAndLintConfigurationsAreRefusedBeforeTheLibraryReadsThem) {
    // The third text turns the 40000-part key into a table header by cutting its five-character "
    // = 1\n" and adding brackets.
    const std::string key = repeated("a", 40000, ".") + " = 1\n";
    const std::string nested = "k = " + std::string(50000, '[') + std::string(50000, ']') + "\n";
    for (const std::string& text : {key, nested, "[" + key.substr(0, key.size() - 5) + "]\n"}) {
        EXPECT_THROW(parseRecipe("recipe = 1\n" + text, "r.toml"), OperationError);
        EXPECT_THROW(readLintConfig(text, "aethrian-lint.toml"), OperationError);
    }
}

} // namespace
} // namespace aethrian
