#include "recipes/reciperun.h"

#include "recipes/recipesteps.h"
#include "records/document/celllaw.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace aethrian {

namespace fs = std::filesystem;

std::string RecipePlanStep::skippedLine() const {
    if (!skipped)
        return {};
    if (linesKept)
        return report.title + ": replaces lines that are no records, which the loaded " +
               report.file + " does not keep; skipped (aethrian-cli apply writes them)";
    return report.title + ": " + file + " is not loaded, skipped";
}

namespace {

// A file of a plan: its steps' state and what the plan's edit is made from.
struct PlannedFile {
    OpenFile file;
    const RecordDocument* document = nullptr;
    std::vector<CellChange> cells; // every step's, in the table as the step met it
    struct Added {
        size_t step, record, row; // the plan step, its record change, the grid row it took
    };
    std::vector<Added> added;
};

// The one edit that turns the document's table into the table the steps left: the records kept
// in the file's order (the added ones appended with the texts the steps left them), the removed
// ones ordered to the end and dropped there, and the steps' cells of the records kept at their
// new places. `finalRow` gets, per grid row the steps used, the row it has once the edit ran (0
// for one that is gone). Each part is one pass over the rows, however many records go or come:
// no record is erased from the middle of a table.
TableEdit recordsEdit(PlannedFile& planned, std::vector<size_t>& finalRow) {
    OpenFile& file = planned.file;
    const Table& document = planned.document->table();
    const size_t rows = document.rowCount();
    if (file.current().rowCount() > rows)
        file.settle(); // the added records take the cells later steps gave them
    const Table& table = file.current();
    TableEdit edit;
    edit.label = "Apply recipe";
    edit.writes = CellWrites::WholeCells; // each step was judged as its operation writes
    std::vector<size_t> appendedAt(table.rowCount(), 0);
    for (size_t r = rows; r < table.rowCount(); ++r)
        if (file.alive[r]) {
            appendedAt[r] = rows - 1 + edit.appended.size();
            edit.appended.push_back(table.row(r));
        }
    finalRow.assign(table.rowCount(), 0);
    for (const size_t r : file.layout->rowsInOrder(file.alive)) {
        edit.order.push_back(r < rows ? r - 1 : appendedAt[r]);
        finalRow[r] = edit.order.size();
    }
    for (size_t r = 1; r < rows; ++r)
        if (!file.alive[r]) {
            edit.order.push_back(r - 1);
            edit.removed.push_back(document.row(r));
        }
    // Nothing added or removed: the records stand where they stood.
    if (edit.appended.empty() && edit.removed.empty())
        edit.order.clear();
    for (const CellChange& c : planned.cells)
        if (c.row < rows && file.alive[c.row])
            edit.cells.push_back({finalRow[c.row], c.col, c.before, c.after});
    return edit;
}

} // namespace

RecipePlan planRecipe(const Recipe& recipe, const DocumentOf& documentOf, char divider,
                      ConflictChoice onConflict) {
    RecipePlan out;
    std::map<std::string, PlannedFile> files;
    for (const RecipeStep& step : recipe.steps) {
        RecipePlanStep planned;
        planned.file = step.file;
        planned.report.title = step.title();
        const RecordDocument* document = documentOf(step.file);
        if (!document) {
            planned.skipped = true;
            out.steps.push_back(std::move(planned));
            continue;
        }
        const std::string fileName =
            document->path().empty() ? step.file : fs::path(document->path()).filename().string();
        planned.report.file = fileName;
        // A document keeps its records only; a save writes no other line.
        if (std::holds_alternative<SetLinesStep>(step.operation)) {
            planned.skipped = planned.linesKept = true;
            out.steps.push_back(std::move(planned));
            continue;
        }
        out.revisions.emplace(step.file, document->revision());
        PlannedFile& at = files[step.file];
        OpenFile& file = at.file;
        if (!file.read) {
            at.document = document;
            file.document = true;
            file.shared = &document->table();
            file.start(document->table().rowCount());
        }
        const size_t rows = document->table().rowCount();
        const size_t index = out.steps.size();
        namedAfter(step, fileName, [&] {
            // Later steps meet the table as the earlier ones left it.
            file.settle();
            if (changesLines(step.operation)) {
                const RecordsMoved moved = runLineStep(step, file, document->format(), divider,
                                                       planned.report, onConflict);
                for (const size_t r : moved.removed)
                    planned.records.push_back(
                        {false, recordLabel(file.current(), r), r < rows ? r : 0});
                if (moved.added != 0) {
                    at.added.push_back({index, planned.records.size(), moved.added});
                    planned.records.push_back({true, recordLabel(file.current(), moved.added), 0});
                }
                return;
            }
            TableEdit edit =
                planStep(step, file.current(), document->format(), divider, planned.report,
                         onConflict, file.layout ? &file.alive : nullptr, file.kept,
                         step.where.empty() ? nullptr : &file.names());
            for (const CellChange& c : edit.cells)
                if (c.row < rows)
                    planned.cells.push_back(c);
            at.cells.insert(at.cells.end(), edit.cells.begin(), edit.cells.end());
            file.pending = std::move(edit);
        });
        // A set's conflict is the operator's question: a caller that has not asked it is
        // refused rather than leave the cell silently.
        if (onConflict == ConflictChoice::Fail && !planned.report.conflicts.empty())
            throw OperationError(step.title() + ": " +
                                 planned.report.conflicts.front().line(fileName));
        out.steps.push_back(std::move(planned));
    }
    for (auto& entry : files) {
        PlannedFile& at = entry.second;
        TableEdit& whole = out.edits[entry.first];
        if (!at.file.layout) {
            whole.label = "Apply recipe";
            whole.writes = CellWrites::WholeCells; // each step was judged as its operation writes
            whole.cells = std::move(at.cells);
            continue;
        }
        std::vector<size_t> finalRow;
        whole = recordsEdit(at, finalRow);
        for (const PlannedFile::Added& added : at.added)
            out.steps[added.step].records[added.record].row = finalRow[added.row];
        // Judged now, so the preview never offers what its Apply would refuse: an added record's
        // cells were read from its line, not planned by an operation.
        requireLawfulEdit(at.document->table(), at.document->format(), whole);
    }
    return out;
}

bool planIsCurrent(const RecipePlan& plan, const DocumentOf& documentOf) {
    for (const auto& [kind, revision] : plan.revisions) {
        const RecordDocument* document = documentOf(kind);
        if (!document || document->revision() != revision)
            return false;
    }
    return true;
}

} // namespace aethrian
