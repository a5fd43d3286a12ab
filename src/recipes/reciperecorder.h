#pragma once

#include "recipes/recipe.h"
#include "records/document/recorddocument.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace aethrian {

// The recipe file kind of a document's format ("npcdata"); "" for a table the program built.
std::string recipeFileKind(RecordFormat format);
// The `where` naming one record: its ID and its name, as the condition language prints them.
std::vector<std::string> recordWhere(const Table& table, size_t row);
// A step of `where` and `operation`; its file is set when it is recorded.
RecipeStep recipeStep(std::vector<std::string> where, RecipeOperation operation);
// How a step's column is written: the header key where it names this column, else the position.
std::string recipeColumn(const Table& table, size_t column);

// The recipe that comes out of the operator's work: the commands hand the step they mean next to
// the edit they apply, and the recorder ties the step to that edit's place in the document's
// history. Undoing the edit takes the step out of the list, redoing it puts it back, and a new
// edit after an undo drops the undone steps with the redo side they stood on. Steps recorded
// while recording is off, and edits applied without a step (a sort), leave the list alone.
class RecipeRecorder {
  public:
    RecipeRecorder();
    ~RecipeRecorder();
    RecipeRecorder(const RecipeRecorder&) = delete;
    RecipeRecorder& operator=(const RecipeRecorder&) = delete;

    // Follows the history of `document` (not owned; it must outlive the recorder).
    void watch(RecordDocument& document);

    void setRecording(bool on) { recording_ = on; }
    bool recording() const { return recording_; }

    // Applies `edit` to `document` as one undo step and, while recording, records `step` for it
    // (its file set from the document). An empty edit changes nothing and records nothing.
    void apply(RecordDocument& document, TableEdit edit, RecipeStep step);

    // The steps in force, numbered from 1.
    Recipe recipe() const;
    // How many records each step in force changed when it ran; nullopt for an opened step.
    std::vector<std::optional<size_t>> changedRecords() const;
    size_t size() const;
    // After `applied` ran on the tables (Apply recipe), each step's count becomes the records that
    // run changed (`counts`, one per step; nullopt for a skipped step). Nothing changes when the
    // list in force is no longer `applied` (edited while the preview was open): the counts would
    // land on other steps.
    void setAppliedCounts(const Recipe& applied, const std::vector<std::optional<size_t>>& counts);
    // Puts a recipe in place of the list (an opened one): its steps belong to no edit.
    void setRecipe(const Recipe& recipe);
    void clear() { setRecipe({}); }
    // Editing the list: `index` counts the steps in force from 0.
    void remove(size_t index);
    void move(size_t index, bool up);
    void setNote(size_t index, std::string note);

    // Called whenever the list of steps in force may have changed.
    std::function<void()> changed;

  private:
    struct Entry {
        RecipeStep step;
        std::optional<size_t> changed;
        bool inForce = true;
    };
    class Follower;
    Entry* entry(size_t index);
    void forget(const Entry* entry);
    void announce() const;

    std::vector<std::shared_ptr<Entry>> entries_;
    std::vector<std::unique_ptr<Follower>> followers_;
    bool recording_ = false;
};

} // namespace aethrian
