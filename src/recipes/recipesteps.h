#pragma once

// What a recipe's run on the files and the editor's plan on open tables share: a record file while
// the steps run on it, and the steps themselves. Only the recipes' own sources include this.
#include "app/errors.h"
#include "recipes/reciperun.h"
#include "recipes/recipewrite.h"
#include "records/conditions/conditionmatch.h"
#include "records/document/recordline.h"
#include "records/document/skilltable.h"

#include <algorithm>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace aethrian {

// The records of a table by name and by the number of their ID: a step naming its record by
// identity (set, remove-record, an after) finds it without reading every record, so a recipe of
// 20,000 sets runs in linear time, also where thousands of records share a name or an ID.
struct RecordIndex {
    std::unordered_multimap<std::string, size_t> byName;
    std::unordered_multimap<double, size_t> byId;

    void add(const Table& table, size_t row) {
        byName.emplace(table.cell(row, kNameColumn), row);
        if (const auto id = conditionNumber(table.cell(row, kIdColumn)))
            byId.emplace(*id, row);
    }
    // Before the record's name or ID changes.
    void remove(const Table& table, size_t row) {
        const auto drop = [row](auto& map, const auto& key) {
            const auto [first, last] = map.equal_range(key);
            for (auto it = first; it != last; ++it)
                if (it->second == row) {
                    map.erase(it);
                    return;
                }
        };
        drop(byName, table.cell(row, kNameColumn));
        if (const auto id = conditionNumber(table.cell(row, kIdColumn)))
            drop(byId, *id);
    }
};

// A record file while a recipe's steps run on it, edited step by step without an undo history (a
// run is never undone, and the history of a 20,000-record file's changes would hold every old and
// new cell). A run on the files owns the table it read; a plan on an open document reads the
// document's table until a step needs the earlier steps' changes carried out, and only then
// copies it. Records are never moved in the table: a removed one stays, marked dead in `alive`,
// an added one is appended, and the layout says where it stands in the file.
struct OpenFile {
    bool read = false;
    Table table;
    const Table* shared = nullptr; // a plan's: the document's table while no copy is needed
    bool document = false;         // a plan's: no source bytes, no lines but the records
    TableEdit pending;             // the last step's cells, carried out when the table is next read
    RecordSource source;
    std::vector<char> touched; // per grid row: a step planned a cell of it
    std::vector<char> alive;   // per grid row: the record is in the file
    size_t kept = 0;           // records alive
    std::optional<LineLayout> layout;
    // Made when a step first names a record by identity, dropped when a step changes a name or
    // an ID.
    std::optional<RecordIndex> rowsOfName;

    const Table& current() const { return shared ? *shared : table; }
    Table& own() {
        if (shared) {
            table = *shared;
            shared = nullptr;
        }
        return table;
    }

    void start(size_t rows) {
        read = true;
        touched.assign(rows, 0);
        alive.assign(rows, 1);
        kept = rows > 0 ? rows - 1 : 0;
    }

    const RecordIndex& names() {
        if (!rowsOfName) {
            rowsOfName.emplace();
            for (size_t r = 1; r < current().rowCount(); ++r)
                rowsOfName->add(current(), r);
        }
        return *rowsOfName;
    }

    LineLayout& lines() {
        if (!layout) {
            if (document)
                layout.emplace(current().rowCount());
            else
                layout.emplace(source, current().rowCount());
        }
        return *layout;
    }

    // The record line of grid row `row` as the file has it: a run's from the bytes read (or the
    // added text), a document's as its save writes it.
    std::string recordText(size_t row, RecordFormat format, char divider) {
        if (!document)
            return lines().recordText(row, source);
        // A skill line is written from its tokens; the others from their fields and marks.
        if (format != RecordFormat::Skill)
            return WriteRecordLine(current(), row, marksOf(format), divider);
        std::string line;
        composeSkillLine(current(), row, [&](std::string_view token) { line += token; });
        return line;
    }

    // Carries out the last step's cells, so the next step meets the table as they left it.
    void settle() {
        if (pending.empty())
            return;
        const TableEdit edit = std::move(pending);
        pending = {};
        // The lines around the records stay where they are, so the records must too.
        if (!edit.order.empty() || !edit.appended.empty() || !edit.removed.empty())
            throw OperationError("a step may not move, add or remove records");
        // A record whose name or ID changes moves in the index, in place of a new index.
        std::vector<size_t> renamed;
        for (const CellChange& c : edit.cells) {
            touched[c.row] = 1;
            if (rowsOfName && (c.col == kNameColumn || c.col == kIdColumn))
                renamed.push_back(c.row);
        }
        std::sort(renamed.begin(), renamed.end());
        renamed.erase(std::unique(renamed.begin(), renamed.end()), renamed.end());
        Table& t = own();
        for (const size_t r : renamed)
            rowsOfName->remove(t, r);
        applyEdit(t, edit);
        for (const size_t r : renamed)
            rowsOfName->add(t, r);
    }
};

// The records a line step took out of the file and the one it added (0 for none), by grid row.
struct RecordsMoved {
    std::vector<size_t> removed;
    size_t added = 0;
};

// How a conflict names its record: the bracket name and the ID, which the release shares with
// the reference.
std::string recordLabel(const Table& table, size_t row);

// The edit of a step that changes cells, over the records its where lets through among those
// `alive` keeps (null: every record); `names` answers a where naming records by identity.
TableEdit planStep(const RecipeStep& step, const Table& table, RecordFormat format, char divider,
                   RecipeStepReport& report, ConflictChoice onConflict,
                   const std::vector<char>* alive, size_t keptCount,
                   const RecordIndex* names = nullptr);

// The steps that add, remove and replace lines, on the file's layout.
RecordsMoved runLineStep(const RecipeStep& step, OpenFile& file, RecordFormat format, char divider,
                         RecipeStepReport& report, ConflictChoice onConflict);

// Runs `part` of a step; what fails names the step and its file, as the report lines do.
template <class Part>
auto namedAfter(const RecipeStep& step, const std::string& fileName, const Part& part) {
    try {
        return part();
    } catch (const OperationError& e) {
        OperationError error(step.title() + ": " + fileName + ": " + e.what());
        error.cell = e.cell;
        throw error;
    } catch (const ExpectedProblem& e) {
        throw OperationError(step.title() + ": " + fileName + ": " + e.what());
    }
}

} // namespace aethrian
