/*
 * Builds a recipe from the edits the operator makes. Each watched document gets a Follower, an
 * observer that keeps one slot per undo entry, each holding a shared Entry (or none) that
 * `entries_` also holds. `apply` puts the step in the follower's `pending` before the document
 * runs the edit. `editAboutToRun` then files it in a new slot and appends it to `entries_`, while
 * undo and redo flip the slot's `inForce`. The listing, editing and counting methods see only
 * entries in force. Each change reaches the `changed` callback through `announce`.
 */
#include "recipes/reciperecorder.h"

#include "app/numbers.h"
#include "recipes/recipeprint.h"
#include "records/conditions/condition.h"

#include <algorithm>
#include <set>

namespace aethrian {

std::string recipeFileKind(RecordFormat format) {
    switch (format) {
    case RecordFormat::Npc:
        return "npcdata";
    case RecordFormat::Item:
        return "itemdata";
    case RecordFormat::Pet:
        return "petdata";
    case RecordFormat::Skill:
        return "skilldata";
    // A derived table has no recipe file, so it falls out of the switch to the empty kind.
    case RecordFormat::Derived:
        break;
    }
    return "";
}

std::vector<std::string> recordWhere(const Table& table, size_t row) {
    std::vector<std::string> where;
    // The ID comes first, then the name; an ID such as "20004" parses and gets the numeric test,
    // while "A12" gets the whole-cell "is".
    for (size_t column : {kIdColumn, kNameColumn}) {
        Condition c;
        c.column = static_cast<int>(column);
        c.text = table.cell(row, column);
        // A numeric ID reads as the operators write it: id = 20004.
        c.test = column == kIdColumn && tryParseInt64(c.text) ? Condition::Test::NumberEquals
                                                              : Condition::Test::Is;
        where.push_back(printCondition(c, table));
    }
    return where;
}

RecipeStep recipeStep(std::vector<std::string> where, RecipeOperation operation) {
    RecipeStep step;
    step.where = std::move(where);
    step.operation = std::move(operation);
    return step;
}

std::string recipeColumn(const Table& table, size_t column) {
    const std::string& key = table.cell(0, column);
    // The header key is used only when it resolves back to this very column and is not all digits.
    // A duplicate key found at an earlier column, or a key "12" on column 3, writes "3" instead,
    // since an all-digit key would read as a position.
    if (!key.empty() && table.findColumn(key) == column &&
        !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return key;
    return std::to_string(column);
}

// Mirrors one document's history: one slot per undo entry, holding the step that edit recorded
// (or none), and the place the history stands at.
class RecipeRecorder::Follower : public DocumentObserver {
  public:
    Follower(RecipeRecorder& recorder, RecordDocument& document)
        : recorder_(recorder), document_(document) {
        document_.addObserver(this);
    }
    ~Follower() override { document_.removeObserver(this); }
    RecordDocument& document() const { return document_; }

    // Set by `apply` just before the document runs the edit, and consumed or cleared in
    // `editAboutToRun`.
    std::shared_ptr<Entry> pending;

    void tableReplaced() override {
        // A fresh history: recorded steps stay in the recipe but no longer belong to an edit.
        slots_.clear();
        position_ = 0;
    }

    void editAboutToRun(const TableEdit& edit, bool back) override {
        // Undo: the slot just before the position goes out of force.
        if (back) {
            if (position_ > 0)
                setInForce(slots_[--position_], false);
            return;
        }
        // Redo is told apart from a new edit by identity with the history's next redo entry.
        if (&edit == document_.history().nextRedo()) {
            if (position_ < slots_.size())
                setInForce(slots_[position_++], true);
            return;
        }
        // A new edit drops the redo side, and the steps undone with it.
        for (size_t i = position_; i < slots_.size(); ++i)
            if (slots_[i])
                recorder_.forget(slots_[i].get());
        // The slot is pushed even when `pending` is empty (an edit with no step), so slots stay
        // aligned one-to-one with undo entries.
        slots_.resize(position_);
        if (pending) {
            pending->changed = changedRows(edit);
            recorder_.entries_.push_back(pending);
        }
        slots_.push_back(std::move(pending));
        pending.reset();
        position_ = slots_.size();
    }

    void historyChanged() override {
        // The history forgets its oldest edits past its capacity; their steps stay recorded.
        while (slots_.size() > document_.history().size() && position_ > 0) {
            slots_.pop_front();
            --position_;
        }
        recorder_.announce();
    }

  private:
    static size_t changedRows(const TableEdit& edit) {
        std::set<size_t> rows;
        for (const CellChange& c : edit.cells)
            rows.insert(c.row);
        // Distinct edited rows plus appended rows: cells at rows 3, 3 and 5 with one appended row
        // give 3.
        return rows.size() + edit.appended.size();
    }
    static void setInForce(const std::shared_ptr<Entry>& entry, bool on) {
        if (entry)
            entry->inForce = on;
    }

    RecipeRecorder& recorder_;
    RecordDocument& document_;
    std::deque<std::shared_ptr<Entry>> slots_;
    size_t position_ = 0;
};

RecipeRecorder::RecipeRecorder() = default;
RecipeRecorder::~RecipeRecorder() = default;

void RecipeRecorder::watch(RecordDocument& document) {
    followers_.push_back(std::make_unique<Follower>(*this, document));
}

void RecipeRecorder::apply(RecordDocument& document, TableEdit edit, RecipeStep step) {
    Follower* follower = nullptr;
    for (const auto& f : followers_)
        if (&f->document() == &document)
            follower = f.get();
    // The entry starts in force with no count; the count is filled once the edit arrives.
    if (recording_ && follower && !edit.empty()) {
        step.file = recipeFileKind(document.format());
        follower->pending = std::make_shared<Entry>(Entry{std::move(step), std::nullopt, true});
    }
    try {
        document.apply(std::move(edit));
    } catch (...) {
        // Clearing on failure keeps a later edit from picking up this step.
        if (follower)
            follower->pending.reset();
        throw;
    }
}

void RecipeRecorder::forget(const Entry* entry) {
    // Matches by pointer. A slot may still hold the Entry, but toggling it no longer affects the
    // recipe.
    std::erase_if(entries_, [entry](const auto& e) { return e.get() == entry; });
}

Recipe RecipeRecorder::recipe() const {
    Recipe recipe;
    for (const auto& e : entries_)
        if (e->inForce) {
            recipe.steps.push_back(e->step);
            // Numbers follow the in-force order from 1, whatever entries lie between.
            recipe.steps.back().number = recipe.steps.size();
        }
    return recipe;
}

std::vector<std::optional<size_t>> RecipeRecorder::changedRecords() const {
    std::vector<std::optional<size_t>> out;
    for (const auto& e : entries_)
        if (e->inForce)
            out.push_back(e->changed);
    return out;
}

void RecipeRecorder::setAppliedCounts(const Recipe& applied,
                                      const std::vector<std::optional<size_t>>& counts) {
    // Compared as printed TOML, so any edit to the list in force since `applied` was taken leaves
    // the counts unset.
    if (counts.size() != applied.steps.size() || printRecipe(recipe()) != printRecipe(applied))
        return;
    size_t i = 0;
    for (const auto& e : entries_)
        if (e->inForce)
            e->changed = counts[i++];
    announce();
}

size_t RecipeRecorder::size() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const auto& e) { return e->inForce; }));
}

void RecipeRecorder::setRecipe(const Recipe& recipe) {
    // Slots that still hold the old entries keep them alive, but undo and redo on them no longer
    // show.
    entries_.clear();
    for (const RecipeStep& step : recipe.steps)
        entries_.push_back(std::make_shared<Entry>(Entry{step, std::nullopt, true}));
    announce();
}

RecipeRecorder::Entry* RecipeRecorder::entry(size_t index) {
    for (const auto& e : entries_)
        if (e->inForce && index-- == 0)
            return e.get();
    return nullptr;
}

void RecipeRecorder::remove(size_t index) {
    if (Entry* e = entry(index)) {
        forget(e);
        announce();
    }
}

void RecipeRecorder::move(size_t index, bool up) {
    Entry* e = entry(index);
    // The neighbour is the next entry in force. For [A, B out, C], `move(1, true)` swaps C with A,
    // giving [C, B, A], and B keeps its place.
    Entry* other = up ? (index > 0 ? entry(index - 1) : nullptr) : entry(index + 1);
    if (!e || !other)
        return;
    const auto at = [this](const Entry* x) {
        return std::find_if(entries_.begin(), entries_.end(),
                            [x](const auto& p) { return p.get() == x; });
    };
    std::iter_swap(at(e), at(other));
    announce();
}

void RecipeRecorder::setNote(size_t index, std::string note) {
    if (Entry* e = entry(index)) {
        e->step.note = std::move(note);
        announce();
    }
}

void RecipeRecorder::announce() const {
    if (changed)
        changed();
}

} // namespace aethrian
