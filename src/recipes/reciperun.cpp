#include "recipes/reciperun.h"

#include "recipes/recipesteps.h"
#include "recipes/recipewrite.h"

#include "app/log.h"
#include "app/numbers.h"
#include "editing/cleanup.h"
#include "editing/removedrop.h"
#include "lint/lint.h"
#include "records/conditions/condition.h"
#include "records/conditions/conditionmatch.h"
#include "records/document/celllaw.h"
#include "records/document/recordline.h"
#include "records/table/recordplace.h"
#include "records/text/filebatch.h"
#include "records/text/textfile.h"
#include "vcs/recorddiff.h"
#include "vcs/recordfile.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <type_traits>
#include <unordered_map>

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
    if (const auto* op = std::get_if<SetStep>(&operation))
        return {op->column};
    return {};
}

// The conditions that say where a step's line operation stands (add-record's and set-lines'
// `after`).
const std::vector<std::string>* afterOf(const RecipeOperation& operation) {
    if (const auto* op = std::get_if<AddRecordStep>(&operation))
        return &op->after;
    if (const auto* op = std::get_if<SetLinesStep>(&operation))
        return &op->after;
    return nullptr;
}

} // namespace

std::string recordLabel(const Table& table, size_t row) {
    return "[" + table.cell(row, kNameColumn) + "] (id " + table.cell(row, kIdColumn) + ")";
}

namespace {

TableEdit planSet(const SetStep& op, const Table& table, const std::vector<size_t>& rows,
                  RecipeStepReport& report, ConflictChoice onConflict) {
    const size_t column = columnNamed(table, op.column);
    TableEdit edit;
    edit.label = "Set";
    edit.writes = CellWrites::WholeCells;
    for (const size_t r : rows) {
        const std::string& now = table.cell(r, column);
        if (now == op.value)
            continue;
        // The release changed the cell the tuning changed: which of the two is meant is the
        // operator's choice, never a silent overwrite.
        if (now != op.from) {
            report.conflicts.push_back(
                {recordLabel(table, r), table.cell(0, column), op.from, op.value, now, r});
            if (onConflict != ConflictChoice::KeepTuned)
                continue;
        }
        edit.cells.push_back({r, column, now, op.value});
    }
    return edit;
}

// The records of `table` that `alive` keeps, among `rows`.
std::vector<size_t> keptRows(std::vector<size_t> rows, const std::vector<char>& alive) {
    std::erase_if(rows, [&](size_t r) { return r >= alive.size() || !alive[r]; });
    return rows;
}

// Of two ranges, the one that ends first, found in steps of the shorter.
template <class A, class B> bool firstIsShorter(A a, A aEnd, B b, B bEnd) {
    for (;; ++a, ++b) {
        if (a == aEnd)
            return true;
        if (b == bEnd)
            return false;
    }
}

// The rows passing `conditions` when they name records by identity (every condition a whole-cell
// "is" or a number's "=", one of them "name is"): read from the index, not from every record.
// nullopt for any other where, which the matcher answers.
std::optional<std::vector<size_t>> identityRows(const std::vector<Condition>& conditions,
                                                const Table& table, const RecordIndex& index) {
    const Condition* byName = nullptr;
    std::optional<double> id;
    for (const Condition& c : conditions) {
        const bool is = c.test == Condition::Test::Is && !c.ignoreCase;
        if ((!is && c.test != Condition::Test::NumberEquals) || c.column < 0 ||
            static_cast<size_t>(c.column) >= table.colCount())
            return std::nullopt;
        if (is && c.column == static_cast<int>(kNameColumn))
            byName = &c;
        if (!is && c.column == static_cast<int>(kIdColumn))
            id = conditionNumber(c.text);
    }
    if (!byName)
        return std::nullopt;
    std::vector<size_t> candidates;
    const auto [nameFirst, nameLast] = index.byName.equal_range(byName->text);
    if (id) {
        const auto [idFirst, idLast] = index.byId.equal_range(*id);
        if (firstIsShorter(idFirst, idLast, nameFirst, nameLast)) {
            for (auto it = idFirst; it != idLast; ++it)
                candidates.push_back(it->second);
        }
    }
    if (candidates.empty())
        for (auto it = nameFirst; it != nameLast; ++it)
            candidates.push_back(it->second);
    std::vector<size_t> rows;
    for (const size_t r : candidates) {
        bool passes = r < table.rowCount();
        for (const Condition& c : conditions) {
            if (!passes)
                break;
            const std::string& cell = table.cell(r, static_cast<size_t>(c.column));
            if (c.test == Condition::Test::Is) {
                passes = cell == c.text;
            } else {
                const auto have = conditionNumber(cell), want = conditionNumber(c.text);
                passes = have && want && *have == *want;
            }
        }
        if (passes)
            rows.push_back(r);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The records passing a step's conditions: through the index of names where they name records
// by identity and an index is given, else through the matcher.
std::vector<size_t> passingRows(const Table& table, const std::vector<Condition>& conditions,
                                const RecordIndex* names) {
    if (names)
        if (auto rows = identityRows(conditions, table, *names))
            return *rows;
    return rowsPassing(table, conditions, "").rowsOf(table);
}

std::string quotedLines(const std::vector<std::string>& lines) {
    std::string out = "[";
    for (size_t i = 0; i < lines.size(); ++i)
        out += (i ? ", \"" : "\"") + lines[i] + "\"";
    return out + "]";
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

// Why a step's file is missing: a file of that name refused for leading out of the folder says
// so, rather than that there is none.
std::string missingFile(const ServerSearch& search, const std::string& kind,
                        const std::string& folder) {
    for (const Finding& refused : search.refused)
        if (refused.kind == kind)
            return refused.file + " " + refused.message;
    return "no " + kind + " file in " + folder;
}

// Whether `a` and `b` name one file (through links), also when neither exists yet.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
}

// Whether `path` holds `bytes`; a file reached through a link out of `root` is not read and
// holds nothing.
bool holdsBytes(const std::string& root, const std::string& path, const std::string& bytes) {
    std::string leadsTo;
    if (!staysInside(root, path, leadsTo))
        return false;
    const std::optional<FileStamp> stamp = fileStamp(path);
    return stamp && stamp->size == bytes.size() && readFileBytes(path) == bytes;
}

// Every file under `folder` named as a recipe's record file ("npcdata.txt", any letter case), in
// path order; hidden folders and links to folders are not searched, as the lint's search does.
std::vector<std::string> recordFilesUnder(const std::string& folder) {
    std::set<std::string> names;
    for (const std::string& kind : recipeFileKinds())
        names.insert(kind + ".txt");
    std::vector<std::string> files;
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return files;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (it->is_directory(ec) && !it->is_symlink(ec)) {
            if (!name.empty() && name[0] == '.')
                it.disable_recursion_pending();
            continue;
        }
        for (char& c : name)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        if (names.count(name) && it->is_regular_file(ec))
            files.push_back(it->path().generic_string());
    }
    if (ec)
        throw OperationError("Cannot read folder \"" + folder + "\". " + ec.message());
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

std::string RecipeStepReport::line() const {
    std::string text = title + ": " + file + ", ";
    if (matched == 0)
        return text + "matched no record (of " + withThousands(records) + ")";
    text += withThousands(matched) + " of " + withThousands(records) + " records, ";
    if (cells == 0)
        return text + "changed nothing";
    if (!counted.empty())
        return text + withThousands(cells) + " " + counted;
    return text + withThousands(cells) + (cells == 1 ? " cell changed" : " cells changed");
}

std::string RecipeConflict::line(const std::string& fileName) const {
    return fileName + " " + record + " " + column + ": reference \"" + reference + "\", tuned \"" +
           tuned + "\", this release \"" + release + "\"";
}

size_t RecipeRun::conflictCount() const {
    size_t n = 0;
    for (const RecipeStepReport& step : steps)
        n += step.conflicts.size();
    return n;
}

TableEdit planStep(const RecipeStep& step, const Table& table, RecordFormat format, char divider,
                   RecipeStepReport& report, ConflictChoice onConflict,
                   const std::vector<char>* alive, size_t keptCount, const RecordIndex* names) {
    if (changesLines(step.operation))
        throw OperationError(std::string(operationName(step.operation)) +
                             " adds or removes lines, which only a run on the files does");
    report.title = step.title();
    report.records = alive ? keptCount : table.recordCount();
    RowSubset rows; // every record, as a command without --where
    if (!step.where.empty())
        rows = RowSubset::shown(passingRows(table, stepConditions(step, table), names), "");
    // Records a step removed are no longer in the file: no later step may reach them.
    if (alive)
        rows = RowSubset::shown(keptRows(rows.rowsOf(table), *alive), "");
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
        else if constexpr (std::is_same_v<Op, SetDropStep>)
            return setDropEntries(table, op.change, log, rows);
        else if constexpr (std::is_same_v<Op, CorrectDropsStep>)
            return correctDropShares(table, divider, log, rows);
        else if constexpr (std::is_same_v<Op, SetStep>)
            return planSet(op, table, rows.rowsOf(table), report, onConflict);
        else if constexpr (std::is_same_v<Op, ReplaceStep>)
            return planReplace(op, table, rows);
        else
            return TableEdit{}; // refused above
    };
    TableEdit edit = std::visit(plan, step.operation);
    requireLawfulEdit(table, format, edit);
    // The operations plan only cells whose text changes: a multiplication by 1 plans none.
    report.cells = edit.cells.size();
    return edit;
}

TableEdit planRecipeStep(const RecipeStep& step, const Table& table, RecordFormat format,
                         char divider, RecipeStepReport& report, ConflictChoice onConflict) {
    return planStep(step, table, format, divider, report, onConflict, nullptr, 0);
}

namespace {

// The one record `after` names among those kept; 0 for none (`after` empty: the top of the
// file). A record named twice is refused: where to stand would be a guess.
size_t recordAfter(const std::vector<std::string>& after, OpenFile& file, bool& matched) {
    matched = true;
    if (after.empty())
        return 0;
    std::vector<Condition> conditions;
    for (const std::string& text : after) {
        try {
            conditions.push_back(parseCondition(text, file.current()));
        } catch (const ExpectedProblem& e) {
            throw ExpectedProblem("after \"" + text + "\": " + e.what());
        }
    }
    const std::vector<size_t> rows =
        keptRows(passingRows(file.current(), conditions, &file.names()), file.alive);
    if (rows.size() > 1)
        throw ExpectedProblem("after names " + withThousands(rows.size()) +
                              " records; it must name one");
    matched = !rows.empty();
    return rows.empty() ? 0 : rows[0];
}

} // namespace

RecordsMoved runLineStep(const RecipeStep& step, OpenFile& file, RecordFormat format, char divider,
                         RecipeStepReport& report, ConflictChoice onConflict) {
    RecordsMoved moved;
    report.records = file.kept;
    if (std::holds_alternative<RemoveRecordStep>(step.operation)) {
        moved.removed = keptRows(
            passingRows(file.current(), stepConditions(step, file.current()), &file.names()),
            file.alive);
        file.lines();
        for (const size_t r : moved.removed)
            file.alive[r] = 0;
        file.kept -= moved.removed.size();
        report.matched = report.cells = moved.removed.size();
        report.counted = moved.removed.size() == 1 ? "record removed" : "records removed";
        return moved;
    }
    bool matched = false;
    if (const auto* add = std::get_if<AddRecordStep>(&step.operation)) {
        const size_t after = recordAfter(add->after, file, matched);
        report.matched = matched ? 1 : 0;
        if (!matched)
            return moved;
        Table::Row row = file.document ? alignedRecordRow(format, add->text, file.current())
                                       : recordRow(format, add->text, file.current().colCount());
        // A table's cells must read back as they were put (a run writes the line as it is).
        if (file.document) {
            TableEdit judged;
            judged.writes = CellWrites::WholeCells;
            judged.appended.push_back(row);
            requireLawfulEdit(file.current(), format, judged);
        }
        // A record of the same identity already there: the release made it, or an earlier run.
        const auto [first, last] = file.names().byName.equal_range(row[kNameColumn]);
        std::vector<size_t> sameId;
        for (auto it = first; it != last; ++it)
            sameId.push_back(it->second);
        std::sort(sameId.begin(), sameId.end());
        for (const size_t r : sameId) {
            const Table& table = file.current();
            if (!file.alive[r] || table.cell(r, kIdColumn) != row[kIdColumn] ||
                table.cell(r, kNameColumn) != row[kNameColumn] ||
                table.cell(r, kTypeColumn) != row[kTypeColumn])
                continue;
            const std::string there = file.recordText(r, format, divider);
            if (there == add->text && !file.touched[r])
                return moved;
            report.conflicts.push_back(
                {recordLabel(table, r), "record", "(none)", add->text, there, r});
            if (onConflict != ConflictChoice::KeepTuned)
                return moved;
            file.alive[r] = 0;
            --file.kept;
            moved.removed.push_back(r);
        }
        // Laid out before the table grows: a document's layout is one line per row it has.
        LineLayout& lines = file.lines();
        Table& table = file.own();
        table.appendRow(std::move(row));
        const size_t added = table.rowCount() - 1;
        if (file.rowsOfName)
            file.rowsOfName->add(table, added);
        file.alive.push_back(1);
        file.touched.push_back(0);
        ++file.kept;
        lines.addRecord(added, add->text, after, file.alive);
        report.cells = 1;
        report.counted = "record added";
        moved.added = added;
        return moved;
    }
    const auto& set = std::get<SetLinesStep>(step.operation);
    const size_t after = recordAfter(set.after, file, matched);
    report.matched = matched ? 1 : 0;
    if (!matched)
        return moved;
    const std::vector<std::string> now = file.lines().linesAfter(after, file.alive, file.source);
    if (now == set.to)
        return moved;
    if (now != set.from) {
        report.conflicts.push_back(
            {after == 0 ? "(top of the file)" : recordLabel(file.current(), after), "lines",
             quotedLines(set.from), quotedLines(set.to), quotedLines(now), after});
        if (onConflict != ConflictChoice::KeepTuned)
            return moved;
    }
    file.lines().setLinesAfter(after, set.to, file.alive);
    report.cells = std::max<size_t>(1, set.to.size());
    report.counted = "lines set";
    return moved;
}

RecipeRun runRecipe(const Recipe& recipe, const std::string& folder, char divider,
                    ConflictChoice onConflict) {
    return runRecipe(recipe, folder, divider, onConflict, {});
}

RecipeRun runRecipe(const Recipe& recipe, const std::string& folder, char divider,
                    ConflictChoice onConflict, std::map<std::string, OpenedRecordFile> opened) {
    const ServerSearch search = searchServerFolder(folder, recipeFileKinds());
    const ServerFiles& found = search.files;
    std::map<std::string, OpenFile> open;
    RecipeRun run;
    run.folder = folder;
    run.onConflict = onConflict;
    for (const RecipeStep& step : recipe.steps) {
        RecipeStepReport report;
        report.title = step.title();
        const auto at = found.find(step.file);
        const std::string fileName =
            at == found.end() ? step.file : fs::path(at->second).filename().string();
        report.file = fileName;
        namedAfter(step, fileName, [&] {
            if (at == found.end())
                throw ExpectedProblem(missingFile(search, step.file, folder));
            OpenFile& file = open[step.file];
            const RecordFormat format = recipeFileFormat(step.file);
            if (!file.read) {
                const auto given = opened.find(step.file);
                if (given != opened.end() && given->second.path == at->second) {
                    file.source = std::move(given->second.source);
                    file.table = std::move(given->second.table);
                    opened.erase(given);
                } else {
                    file.source = openRecordSource(format, at->second, file.table);
                }
                file.start(file.table.rowCount());
                RecipeFile entry;
                entry.kind = step.file;
                entry.path = at->second;
                entry.relative = fs::path(at->second).lexically_relative(folder).string();
                run.files.push_back(std::move(entry));
            }
            if (changesLines(step.operation)) {
                runLineStep(step, file, format, divider, report, onConflict);
                return;
            }
            file.pending = planStep(step, file.table, format, divider, report, onConflict,
                                    file.layout ? &file.alive : nullptr, file.kept,
                                    step.where.empty() ? nullptr : &file.names());
            // A run owns its table: nothing is saved by waiting.
            file.settle();
        });
        run.steps.push_back(std::move(report));
    }
    // Every file is made before anything is written: one that cannot be leaves every file as
    // it was.
    for (RecipeFile& file : run.files) {
        OpenFile& o = open.at(file.kind);
        const RecordFormat format = recipeFileFormat(file.kind);
        const std::string name = fs::path(file.path).filename().string();
        RewrittenFile written;
        if (o.layout) {
            written = o.layout->write(o.source, o.table, format, o.alive, o.touched, divider, name);
        } else {
            std::vector<size_t> rows;
            for (size_t r = 1; r < o.touched.size(); ++r)
                if (o.touched[r])
                    rows.push_back(r);
            written = rewriteRecords(o.source, o.table, format, rows, divider, name);
        }
        file.changed = written.changed;
        file.bytes = std::move(written.bytes);
        file.notes = std::move(written.notes);
        file.stamp = o.source.stamp;
        file.original = std::move(o.source.bytes);
        // The table and the decoded text are done with: the next file's need the room.
        o.table = Table();
        o.source = {};
        o.layout.reset();
    }
    return run;
}

std::string recipeTarget(const RecipeFile& file, const std::string& outFolder) {
    return outFolder.empty() ? file.path : (fs::path(outFolder) / file.relative).string();
}

void writeRecipeRun(const RecipeRun& run, const std::string& outFolder) {
    // A conflict left unresolved is a cell the run did not decide: writing would pass it off as
    // done.
    if (run.blocked())
        throw ExpectedProblem("The recipe meets " + withThousands(run.conflictCount()) +
                              (run.conflictCount() == 1 ? " conflict" : " conflicts") +
                              "; nothing was written.");
    std::vector<FileReplacement> replacements;
    std::vector<const RecipeFile*> written;
    for (const RecipeFile& file : run.files) {
        if (!file.changed)
            continue;
        replacements.push_back({recipeTarget(file, outFolder), file.bytes});
        written.push_back(&file);
    }
    if (replacements.empty())
        return;
    ReplaceOptions options;
    options.root = outFolder.empty() ? run.folder : outFolder;
    options.lockRoot = !outFolder.empty();
    // A file another program saved since the run read it would lose that save: refused. Under
    // --out this is the output folder being the input folder.
    options.beforeReplacing = [&] {
        for (size_t i = 0; i < written.size(); ++i) {
            const std::string& target = replacements[i].path;
            if (target != written[i]->path && !sameFile(target, written[i]->path))
                continue;
            if (fileStamp(written[i]->path) != written[i]->stamp)
                throw ExpectedProblem("\"" + written[i]->path +
                                      "\" changed since the recipe read it; nothing was changed. "
                                      "Apply the recipe again to the file as it is now.");
        }
    };
    replaceFilesTogether(replacements, options);
}

RecipeCheck checkRecipeRun(const RecipeRun& run, const std::string& outFolder) {
    RecipeCheck check;
    std::set<std::string> targets;
    for (const RecipeFile& file : run.files) {
        const std::string target = recipeTarget(file, outFolder);
        targets.insert(fs::path(target).lexically_normal().generic_string());
        // A file no step changes is not written; under --out a copy of the input may stand there.
        const std::string& expected = file.changed ? file.bytes : file.original;
        const bool present = fileExists(target);
        if (!file.changed && !present)
            continue;
        if (!present || !holdsBytes(outFolder.empty() ? run.folder : outFolder, target, expected))
            check.stale.push_back(target);
    }
    if (outFolder.empty())
        return check;
    for (const std::string& file : recordFilesUnder(outFolder)) {
        if (targets.count(fs::path(file).lexically_normal().generic_string()))
            continue;
        const fs::path inside = fs::path(file).lexically_relative(outFolder);
        const std::string input = (fs::path(run.folder) / inside).string();
        if (!fileExists(input) || !holdsBytes(outFolder, file, readFileBytes(input)))
            check.extra.push_back(file);
    }
    return check;
}

std::vector<std::string> recipeFileDiff(const RecipeFile& file) {
    const RecordFile before = indexRecordFile(RecordDocument::textOf(file.original).lines);
    const RecordFile after = indexRecordFile(RecordDocument::textOf(file.bytes).lines);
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
        if (fresh)
            entry->second = RecordDocument::read(recipeFileFormat(step.file), at->second).table;
        const Table& table = entry->second;
        const std::string where = step.title() + ": " + fs::path(at->second).filename().string();
        try {
            stepConditions(step, table);
            if (const auto* after = afterOf(step.operation))
                for (const std::string& text : *after)
                    parseCondition(text, table);
            if (const auto* add = std::get_if<AddRecordStep>(&step.operation))
                recordRow(recipeFileFormat(step.file), add->text, table.colCount());
        } catch (const ExpectedProblem& e) {
            mistakes.push_back(where + ": " + e.what());
        } catch (const OperationError& e) {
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
