#pragma once

#include "recipes/recipe.h"
#include "records/table/tableedit.h"

#include <cstddef>
#include <optional>

namespace aethrian::ui {

// What a planner returns: the edit for the document of the place it acts on and, for a command
// that is recorded, the step's operation and (for Recording::ForRecord) the record it names.
struct CommandPlan {
    TableEdit edit = {};
    std::optional<RecipeOperation> step = {};
    size_t record = 0;
};

} // namespace aethrian::ui
