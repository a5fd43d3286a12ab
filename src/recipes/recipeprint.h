#pragma once

#include "recipes/recipe.h"

#include <string>
#include <string_view>

namespace aethrian {

// The TOML text of a recipe, which parseRecipe reads back as the same steps. Values are written
// by toml++ (quoting, escapes, numbers); the keys of a step stand in the order people read them:
// note, file, where, then the operation.
std::string printRecipe(const Recipe& recipe);

// A step's operation as the recipe writes it: `change = { column = "level", add = 1 }`.
std::string printOperation(const RecipeOperation& operation);

// A number as a recipe holds it, from a box's text with the decimal `divider` ("0,5" -> "0.5",
// "5.0" -> "5"): the text parseRecipe gives for the TOML number printRecipe writes. A text that
// is not a number throws ExpectedProblem naming `what`.
std::string recipeNumber(std::string_view text, char divider, std::string_view what);

// The value change dialog's texts as a recipe holds them: the numbers the operation reads
// (recipeNumber), the others left as they are.
ChangeDialog recipeChange(ChangeDialog dialog, char divider);
// Add drop's boxes as a recipe holds them.
AddDropSettings recipeAddDrop(AddDropSettings settings, char divider);

// True when the text holds a TOML comment, which a recipe saved again would not keep.
bool recipeHasComments(std::string_view text);

} // namespace aethrian
