#include "recipes/reciperun.h"

#include "app/log.h"
#include "app/numbers.h"
#include "editing/cleanup.h"
#include "editing/removedrop.h"
#include "lint/lint.h"
#include "records/celllaw.h"
#include "records/condition.h"
#include "records/conditionmatch.h"
#include "records/recordplace.h"
#include "records/textdecode.h"
#include "records/textfile.h"
#include "vcs/recorddiff.h"
#include "vcs/recordfile.h"

#include <filesystem>
#include <map>
#include <memory>
#include <type_traits>

namespace aethrian {

namespace fs = std::filesystem;

namespace {

// The operations' own log lines (the value change's header, Add drop's rows) are the editor's
// log; a recipe's run is told by its report lines instead.
class QuietLog : public Log {
  public:
    void add(const std::string&) override {}
};

std::vector<Condition> stepConditions(const RecipeStep& step, const Table& table) {
    std::vector<Condition> conditions;
    for (const std::string& text : step.where) {
        try {
            conditions.push_back(parseCondition(text, table));
        } catch (const ExpectedProblem& e) {
            throw ExpectedProblem("where \"" + text + "\": " + e.what());
        }
    }
    return conditions;
}

// The columns a step's operation names, for the check against a folder's headers.
std::vector<std::string> namedColumns(const RecipeOperation& operation) {
    if (const auto* op = std::get_if<ChangeStep>(&operation))
        return {op->column};
    if (const auto* op = std::get_if<FillStep>(&operation))
        return {op->column};
    if (const auto* op = std::get_if<RoundStep>(&operation))
        return {op->column};
    if (const auto* op = std::get_if<ReplaceStep>(&operation))
        return op->column.empty() ? std::vector<std::string>{} : std::vector{op->column};
    return {};
}

TableEdit planChange(const ChangeStep& op, const Table& table, RecordFormat format, char divider,
                     Log& log, const RowSubset& rows) {
    const size_t column = columnNamed(table, op.column);
    // The command would write its file unchanged; a recipe must not pass a step that cannot do
    // what it says.
    requireChangedColumn(format, column, op.column);
    ChangeDialog dialog = op.dialog;
    prepareChange(dialog, divider);
    return runValueChange(table, dialog, ChangeScope::wholeColumn(), column, divider, log, rows,
                          format);
}

TableEdit planRound(const RoundStep& op, const Table& table, char divider, Log& log,
                    const RowSubset& rows) {
    const size_t column = columnNamed(table, op.column);
    RoundPlan plan = planRoundColumn(table, column, divider, log, rows);
    if (plan.failedRow != 0) {
        OperationError error("Not a number: " + table.cell(plan.failedRow, column));
        error.cell = cellPlace(table, plan.failedRow, column);
        throw error;
    }
    return std::move(plan.edit);
}

TableEdit planReplace(const ReplaceStep& op, const Table& table, const RowSubset& rows) {
    FindOptions find = op.find;
    find.column = op.column.empty() ? Table::npos : columnNamed(table, op.column);
    return planReplaceAll(table, find, op.with, rows);
}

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

} // namespace

std::string RecipeStepReport::line() const {
    std::string text = title + ": " + file + ", ";
    if (matched == 0)
        return text + "matched no record (of " + withThousands(records) + ")";
    return text + withThousands(matched) + " of " + withThousands(records) + " records, " +
           withThousands(cells) + (cells == 1 ? " cell changed" : " cells changed");
}

TableEdit planRecipeStep(const RecipeStep& step, const Table& table, RecordFormat format,
                         char divider, RecipeStepReport& report) {
    report.title = step.title();
    report.records = table.recordCount();
    RowSubset rows; // every record, as a command without --where
    if (!step.where.empty())
        rows = rowsPassing(table, stepConditions(step, table), "");
    report.matched = rows.rowsOf(table).size();
    // A column that left the file is an error even where no record passes: the step's target
    // vanished, and the warning for an empty match would hide why.
    for (const std::string& column : namedColumns(step.operation))
        columnNamed(table, column);
    if (report.matched == 0)
        return {};
    QuietLog log;
    const auto plan = [&](const auto& op) -> TableEdit {
        using Op = std::decay_t<decltype(op)>;
        if constexpr (std::is_same_v<Op, ChangeStep>)
            return planChange(op, table, format, divider, log, rows);
        else if constexpr (std::is_same_v<Op, AddDropStep>)
            return addDropToDatabase(table, op.settings, divider, log, percentDraw(op.seed), rows);
        else if constexpr (std::is_same_v<Op, RemoveDropStep>)
            return removeDropFromDatabase(table, op.item, log, rows);
        else if constexpr (std::is_same_v<Op, FillStep>)
            return fillColumn(table, columnNamed(table, op.column), op.text, rows, log);
        else if constexpr (std::is_same_v<Op, RoundStep>)
            return planRound(op, table, divider, log, rows);
        else
            return planReplace(op, table, rows);
    };
    TableEdit edit = std::visit(plan, step.operation);
    requireLawfulEdit(table, format, edit);
    report.cells = edit.cells.size();
    return edit;
}

RecipeRun runRecipe(const Recipe& recipe, const std::string& folder, char divider) {
    const ServerFiles found = searchServerFolder(folder, recipeFileKinds()).files;
    std::map<std::string, std::unique_ptr<RecordDocument>> documents;
    RecipeRun run;
    for (const RecipeStep& step : recipe.steps) {
        RecipeStepReport report;
        report.title = step.title();
        const auto at = found.find(step.file);
        const std::string fileName =
            at == found.end() ? step.file : fs::path(at->second).filename().string();
        report.file = fileName;
        namedAfter(step, fileName, [&] {
            if (at == found.end())
                throw ExpectedProblem("no " + step.file + " file in " + folder);
            auto& document = documents[step.file];
            if (!document) {
                document = std::make_unique<RecordDocument>(recipeFileFormat(step.file));
                document->open(at->second);
                run.files.push_back({step.file,
                                     at->second,
                                     fs::path(at->second).lexically_relative(folder).string(),
                                     {},
                                     false});
            }
            document->apply(
                planRecipeStep(step, document->table(), document->format(), divider, report));
        });
        run.steps.push_back(std::move(report));
    }
    // Everything is encoded before anything is written: an encoding that fails leaves every
    // file as it was.
    for (RecipeFile& file : run.files) {
        const RecordDocument& document = *documents.at(file.kind);
        file.changed = document.modified();
        file.otherLines = document.otherLinesUnsaved();
        if (file.changed)
            file.bytes = document.encode(divider);
    }
    return run;
}

RecipePlan planRecipe(const Recipe& recipe,
                      const std::function<const RecordDocument*(const std::string&)>& documentOf,
                      char divider) {
    RecipePlan out;
    // Later steps meet the tables as the earlier ones left them: each open table is copied once
    // and the steps' edits carried out on the copy.
    std::map<std::string, Table> tables;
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
        auto [at, fresh] = tables.try_emplace(step.file);
        if (fresh)
            at->second = document->table();
        Table& table = at->second;
        TableEdit edit = namedAfter(step, fileName, [&] {
            return planRecipeStep(step, table, document->format(), divider, planned.report);
        });
        // The whole edit carries cells only: rows moved or added by one step would shift the
        // cells of the next.
        if (!edit.order.empty() || !edit.appended.empty())
            throw OperationError(step.title() + ": a step may not move or add records");
        applyEdit(table, edit);
        planned.cells = edit.cells;
        TableEdit& whole = out.edits[step.file];
        whole.label = "Apply recipe";
        whole.writes = CellWrites::WholeCells; // each step was judged as its operation writes
        whole.cells.insert(whole.cells.end(), edit.cells.begin(), edit.cells.end());
        out.steps.push_back(std::move(planned));
    }
    return out;
}

std::string recipeTarget(const RecipeFile& file, const std::string& outFolder) {
    return outFolder.empty() ? file.path : (fs::path(outFolder) / file.relative).string();
}

void writeRecipeRun(const RecipeRun& run, const std::string& outFolder) {
    for (const RecipeFile& file : run.files) {
        if (!file.changed)
            continue;
        const std::string target = recipeTarget(file, outFolder);
        std::error_code ec;
        fs::create_directories(fs::path(target).parent_path(), ec);
        if (ec)
            throw OperationError("Cannot make the folder of " + target + ": " + ec.message());
        writeFileAtomic(target, file.bytes);
    }
}

std::vector<std::string> staleRecipeTargets(const RecipeRun& run, const std::string& outFolder) {
    std::vector<std::string> stale;
    for (const RecipeFile& file : run.files) {
        if (!file.changed)
            continue;
        const std::string target = recipeTarget(file, outFolder);
        if (!fileExists(target) || readFileBytes(target) != file.bytes)
            stale.push_back(target);
    }
    return stale;
}

std::vector<std::string> recipeFileDiff(const RecipeFile& file) {
    const RecordFile before = indexRecordFile(readRecordFileLines(file.path));
    const RecordFile after = indexRecordFile(splitRecordLines(decodeText(file.bytes).text));
    return diffRecordFiles(before, after).lines;
}

std::vector<std::string> checkRecipeAgainst(const Recipe& recipe, const std::string& folder) {
    const ServerFiles found = searchServerFolder(folder, recipeFileKinds()).files;
    std::map<std::string, Table> tables;
    std::vector<std::string> mistakes;
    for (const RecipeStep& step : recipe.steps) {
        const auto at = found.find(step.file);
        if (at == found.end()) {
            mistakes.push_back(step.title() + ": no " + step.file + " file in " + folder);
            continue;
        }
        auto [entry, fresh] = tables.try_emplace(step.file);
        if (fresh) {
            RecordDocument document(recipeFileFormat(step.file));
            document.open(at->second);
            entry->second = document.table();
        }
        const Table& table = entry->second;
        const std::string where = step.title() + ": " + fs::path(at->second).filename().string();
        try {
            stepConditions(step, table);
        } catch (const ExpectedProblem& e) {
            mistakes.push_back(where + ": " + e.what());
        }
        for (const std::string& column : namedColumns(step.operation)) {
            try {
                const size_t c = columnNamed(table, column);
                if (std::holds_alternative<ChangeStep>(step.operation) &&
                    columnClass(recipeFileFormat(step.file), c) == ColumnClass::Ignored)
                    mistakes.push_back(where + ": column " + column +
                                       " holds no numbers a change changes");
            } catch (const ExpectedProblem& e) {
                mistakes.push_back(where + ": " + e.what());
            }
        }
    }
    return mistakes;
}

} // namespace aethrian
