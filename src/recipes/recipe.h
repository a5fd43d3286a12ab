#pragma once

#include "app/errors.h"
#include "editing/adddrop.h"
#include "editing/dropshares.h"
#include "editing/findreplace.h"
#include "editing/valuechange.h"
#include "records/document/recorddocument.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace aethrian {

// A tuning written down: the steps an operator re-applies to every release of the reference
// files, in order. Read from TOML; every value a step holds is the text the same CLI option would
// be given, so a step and its command plan the same edit.

// Where something stands in the recipe text, 1-based as editors show it.
struct RecipePosition {
    size_t line = 0;
    size_t column = 0;
};

// A recipe that does not read or does not hold together: every mistake found, each at its place.
class RecipeError : public ExpectedProblem {
  public:
    struct Mistake {
        RecipePosition at;
        std::string message;
    };
    RecipeError(const std::string& source, std::vector<Mistake> mistakes);
    const std::vector<Mistake>& mistakes() const { return mistakes_; }

  private:
    std::vector<Mistake> mistakes_;
};

struct ChangeStep {
    std::string column;
    ChangeDialog dialog;
};
struct AddDropStep {
    AddDropSettings settings;
    std::uint32_t seed = 0; // only drawn from when percent is below 100, which requires a seed
};
struct RemoveDropStep {
    std::string item;
};
struct FillStep {
    std::string column;
    std::string text;
};
struct RoundStep {
    std::string column;
};
struct ReplaceStep {
    std::string column; // "" for every column
    FindOptions find;   // its column is resolved against the table when the step runs
    std::string with;
};
// Set drop: the entries naming an item take new amounts or chance (set-drop).
struct SetDropStep {
    DropEntryChange change;
};
// The groups whose shares sum over 100 scaled to 100 (correct-drops).
struct CorrectDropsStep {};
// One cell of the records the step's where names (set): `from` is the text the tuning started
// from, so a release that changed the cell since is told apart from one that did not (a conflict).
struct SetStep {
    std::string column;
    std::string value;
    std::string from;
};
// A record added (add-record): its line as the file holds it, placed after the one record `after`
// names (conditions, as a where), or before the first record when `after` is empty.
struct AddRecordStep {
    std::string text;
    std::vector<std::string> after;
};
// The records the step's where names taken out of the file (remove-record); a where is required.
struct RemoveRecordStep {};
// The lines that are no records (comments, blank lines) standing after the one record `after`
// names, or before the first record when `after` is empty: `from` as the tuning found them,
// `to` as it left them (set-lines).
struct SetLinesStep {
    std::vector<std::string> after;
    std::vector<std::string> from;
    std::vector<std::string> to;
};
using RecipeOperation = std::variant<ChangeStep, AddDropStep, RemoveDropStep, FillStep, RoundStep,
                                     ReplaceStep, SetDropStep, CorrectDropsStep, SetStep,
                                     AddRecordStep, RemoveRecordStep, SetLinesStep>;
// Whether the operation adds, removes or rearranges lines of the file rather than cells.
bool changesLines(const RecipeOperation& operation);

struct RecipeStep {
    size_t number = 0; // 1 for the first
    std::string note;
    std::string file; // npcdata, itemdata, petdata or skilldata
    std::vector<std::string> where;
    RecipeOperation operation;
    RecipePosition at; // the step's table

    // "step 2 (winter event)", or "step 2" without a note.
    std::string title() const;
};

struct Recipe {
    std::vector<RecipeStep> steps;
};

// The record files a step may name, and the format each is opened as.
const std::vector<std::string>& recipeFileKinds();
RecordFormat recipeFileFormat(std::string_view kind);
// The name of a step's operation as the recipe writes it ("change", "add-drop", ...).
std::string_view operationName(const RecipeOperation& operation);

// Reads a recipe. Anything that does not fit (a syntax error, an unknown key, a misspelled
// operation, a value of the wrong type, a chance draw without a seed) throws RecipeError naming
// every place; `source` names the recipe in the messages.
Recipe parseRecipe(std::string_view text, const std::string& source);
Recipe readRecipeFile(const std::string& path);

} // namespace aethrian
