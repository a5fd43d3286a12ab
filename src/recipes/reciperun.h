#pragma once

#include "recipes/recipe.h"
#include "recipes/recipewrite.h"
#include "records/table/table.h"
#include "records/table/tableedit.h"
#include "records/text/textfile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace aethrian {

// A set step (or set-lines, add-record) meeting a cell that holds neither the text the tuning
// started from nor the tuned one: the release changed what was tuned.
struct RecipeConflict {
    std::string record; // "[orc_grunt] (id 20001)"
    std::string column; // the header key; "lines" for set-lines, "record" for add-record
    std::string reference, tuned, release;
    size_t row = 0; // of the table the step met, for a set: where the window shows the record
    // "npcdata.txt [orc_grunt] (id 20001) acquire_exp_rate: reference "1", tuned "5", this
    // release "2""
    std::string line(const std::string& fileName) const;
};

// What a run does where a conflict stands: stop and write nothing (the default), write the tuned
// text over the release's, or keep the release's.
enum class ConflictChoice { Fail, KeepTuned, KeepRelease };

// What one step did, for the report line.
struct RecipeStepReport {
    std::string title; // "step 1 (x5 experience above level 60)"
    std::string file;  // the file's name inside the folder
    size_t matched = 0;
    size_t records = 0;
    size_t cells = 0; // cells whose text the step changed
    // What `cells` counts when not cells: "records added", "records removed", "lines set".
    std::string counted;
    std::vector<RecipeConflict> conflicts;

    // "step 1 (...): npcdata.txt, 1,204 of 20,000 records, 1,204 cells changed", for a step
    // that matched nothing "step 3: npcdata.txt, matched no record (of 20,000)", and for one that
    // matched records but changed no cell (multiply = 1) "..., 6 of 6 records, changed nothing".
    std::string line() const;
    // A step that did nothing: the run's warning, and its error under --strict. A step whose
    // cells were conflicts did what it was told with them; its conflicts say so.
    bool didNothing() const { return conflicts.empty() && (matched == 0 || cells == 0); }
};

// A record file a recipe named: where it was read, where it stands inside the folder, what it
// held and the whole file applying writes once every step has run.
struct RecipeFile {
    std::string kind;
    std::string path;     // as read
    std::string relative; // inside the folder, for --out
    std::string original; // the bytes read
    FileStamp stamp;      // of the file when it was read
    std::string bytes;    // the result; only meaningful when changed
    bool changed = false;
    // What writing the result does beyond the steps' new values (a record written whole).
    std::vector<std::string> notes;
};

struct RecipeRun {
    std::string folder; // the folder the files were found in
    std::vector<RecipeStepReport> steps;
    std::vector<RecipeFile> files; // in the order the steps first named them
    ConflictChoice onConflict = ConflictChoice::Fail;

    size_t conflictCount() const;
    // Conflicts stand and the run was told to fail on them: nothing may be written.
    bool blocked() const { return onConflict == ConflictChoice::Fail && conflictCount() > 0; }
};

// The edit one step plans on `table` (a file of `format`), over the records its where lets
// through; fills the report's counts. The operations are the ones the CLI's commands run, so a
// step and its command plan the same edit. A failure names the cell, as the command's does.
// A set step's conflicts go into the report and are resolved as `onConflict` says (under Fail the
// cell is left as it is).
TableEdit planRecipeStep(const RecipeStep& step, const Table& table, RecordFormat format,
                         char divider, RecipeStepReport& report,
                         ConflictChoice onConflict = ConflictChoice::Fail);

// A record a planned step adds or removes, for the preview and the log.
struct RecipeRecordChange {
    bool added = false;
    std::string record; // "[orc_grunt] (id 20001)"
    // Removed: its row in the table planned on; added: its row once the plan is applied. 0 for a
    // record the recipe itself adds and removes again.
    size_t row = 0;
};

// A recipe planned on tables already open (the editor's): what each step would change, and per
// file the one edit that makes every step's changes (cells, records added and removed), so
// applying a recipe is one undo step per table and cancelling it leaves nothing to undo.
struct RecipePlanStep {
    RecipeStepReport report;
    std::string file;       // the step's file kind
    bool skipped = false;   // its file is not open, or the step is one an open table cannot hold
    bool linesKept = false; // skipped: it replaces lines that are no records
    // What the step changes in records the table planned on holds, by their rows there (cells of
    // a record an earlier step added show with that record).
    std::vector<CellChange> cells;
    std::vector<RecipeRecordChange> records;

    // "step 2: npcdata is not loaded, skipped"; "" for a step that is not skipped.
    std::string skippedLine() const;
};
struct RecipePlan {
    std::vector<RecipePlanStep> steps;
    std::map<std::string, TableEdit> edits; // by file kind, only files a step changes
    // By file kind, the revision of the document its steps were planned on: the edits fit that
    // table and no other.
    std::map<std::string, std::uint64_t> revisions;
};
using DocumentOf = std::function<const RecordDocument*(const std::string&)>;
// `documentOf` gives the open document of a file kind, or null where that file is not open (its
// steps are skipped). Each step plans on the document's own table; a step after one that changed
// its file plans on a copy that holds the earlier steps' changes. The steps meet the records as
// runRecipe's do, so the plan applied and saved gives the file apply writes for a file a save
// wrote. A step replacing lines that are no records is skipped: a document does not hold them.
// Nothing is applied; a failing step throws OperationError naming the step. A conflict is
// resolved as `onConflict` says and stays in its step's report; under Fail it throws, naming the
// first.
RecipePlan planRecipe(const Recipe& recipe, const DocumentOf& documentOf, char divider,
                      ConflictChoice onConflict = ConflictChoice::Fail);
// Whether every document the plan was made on still holds the table it was planned on (none was
// edited, undone, redone, loaded or replaced since, none closed): only then do its edits fit.
bool planIsCurrent(const RecipePlan& plan, const DocumentOf& documentOf);

// Runs every step in order on the record files found in `folder` (by the whole-server check's
// name rules), each file read once, and makes every changed file's bytes: nothing is written. A
// changed file keeps every byte no step changed (recipewrite.h): records added, removed or lines
// replaced leave every other line as it was. A step that fails ends the run with an
// OperationError naming the step, the file and the cell. Conflicts are resolved as `onConflict`
// says; under Fail they stay in the reports and the run is blocked (writeRecipeRun refuses it).
RecipeRun runRecipe(const Recipe& recipe, const std::string& folder, char divider,
                    ConflictChoice onConflict = ConflictChoice::Fail);
// A record file its caller has already read and loaded (openRecordSource or recordSourceOf).
struct OpenedRecordFile {
    std::string path; // as the folder's search found it
    RecordSource source;
    Table table;
};
// As above, with the files of `opened` (by file kind) taken as read: a step naming one runs on
// it rather than reading and decoding the same bytes a second time (the capture's proof runs on
// the tables the capture loaded). A file whose path is not the one the search finds is read.
RecipeRun runRecipe(const Recipe& recipe, const std::string& folder, char divider,
                    ConflictChoice onConflict, std::map<std::string, OpenedRecordFile> opened);

// Where a changed file goes: under `outFolder` at its relative path, or, when it is "", back
// where it was read.
std::string recipeTarget(const RecipeFile& file, const std::string& outFolder);
// Writes every changed file, all of them or none (filebatch.h): under `outFolder` (made as
// needed, locked while the files are replaced) or, when it is "", in place, inside the folder
// they were read from. A target reached through a link that leads out of that folder is refused.
// A target that is the file a step read must not have changed since it was read (another program
// saved it): the run is then refused. For --in-place the caller holds a FolderLock on the folder
// from before runRecipe, so a second run cannot read the files in between.
void writeRecipeRun(const RecipeRun& run, const std::string& outFolder);

// What `apply --check` finds: targets whose bytes differ from what applying would write (a
// missing one included; for a file no step changes, a copy under --out that differs from the
// input), and record files under `outFolder` the run would not write whose bytes are not the
// input's at the same place (left from an older recipe).
struct RecipeCheck {
    std::vector<std::string> stale;
    std::vector<std::string> extra;
};
RecipeCheck checkRecipeRun(const RecipeRun& run, const std::string& outFolder);
// The record diff (the diff command's lines) of a changed file against the bytes it was read from.
std::vector<std::string> recipeFileDiff(const RecipeFile& file);

// What `recipe check --in` adds to the reading: every file a step names is in `folder`, and every
// column and condition it names is in that file's header. Mistakes come back as lines naming the
// step; none means the recipe would run.
std::vector<std::string> checkRecipeAgainst(const Recipe& recipe, const std::string& folder);

} // namespace aethrian
