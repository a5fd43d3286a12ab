#include "app/errors.h"
#include "app/numbers.h"
#include "cli/args.h"
#include "cli/commandfns.h"
#include "recipes/capture.h"
#include "recipes/recipe.h"
#include "recipes/reciperun.h"
#include "records/text/filebatch.h"
#include "records/text/terminaltext.h"
#include "records/text/textfile.h"

#include <filesystem>
#include <optional>
#include <ostream>

namespace aethrian::cli {

namespace {

// Notes, paths and the files' own names come from files someone else may have written.
void printLine(std::ostream& to, const std::string& line) {
    to << shownOnTerminal(line) << '\n';
}

// The report, one line per step; a step that matched nothing or changed nothing is a warning,
// and under --strict the run's failure: a recipe whose target vanished in a new release, or whose
// step no longer changes anything, must not pass quietly.
bool reportSteps(Context& ctx, const RecipeRun& run, bool strict) {
    bool idle = false;
    for (const RecipeStepReport& step : run.steps) {
        if (step.didNothing()) {
            idle = true;
            printLine(ctx.err, (strict ? "error: " : "warning: ") + step.line());
        } else {
            printLine(ctx.err, step.line());
        }
    }
    return !(strict && idle);
}

ConflictChoice conflictChoice(const Args& args, const std::string& usage) {
    const std::string choice = args.value("--on-conflict", "fail");
    if (choice == "fail")
        return ConflictChoice::Fail;
    if (choice == "keep-tuned")
        return ConflictChoice::KeepTuned;
    if (choice == "keep-release")
        return ConflictChoice::KeepRelease;
    throw usageProblem(usage);
}

// Each conflict with the three texts, and what became of it.
void printConflicts(std::ostream& to, const RecipeRun& run) {
    const char* outcome = run.onConflict == ConflictChoice::KeepTuned     ? " (kept tuned)"
                          : run.onConflict == ConflictChoice::KeepRelease ? " (kept release)"
                                                                          : "";
    for (const RecipeStepReport& step : run.steps)
        for (const RecipeConflict& conflict : step.conflicts)
            printLine(to, "conflict" + std::string(outcome) + ": " + step.title + ": " +
                              conflict.line(step.file));
}

void printNotes(Context& ctx, const RecipeRun& run) {
    for (const RecipeFile& file : run.files)
        for (const std::string& note : file.notes)
            printLine(ctx.err, "note: " + note);
}

} // namespace

int runApply(Context& ctx, const std::vector<std::string>& argv) {
    Args args(ctx, argv);
    args.expectPositional(1, 1, ctx.usage);
    args.atMostOne({"--out", "--in-place"});
    args.atMostOne({"--dry-run", "--check"});
    const bool dryRun = args.has("--dry-run");
    const bool check = args.has("--check");
    if (!dryRun && !args.has("--out") && !args.has("--in-place"))
        throw usageProblem(ctx.usage);
    const std::string in = args.required("--in");
    const std::string out = args.value("--out");
    const Recipe recipe = readRecipeFile(args.positional()[0]);
    // Taken before the files are read: a second run on the folder would otherwise read them
    // before this one writes, and write over its changes.
    std::optional<FolderLock> lock;
    if (args.has("--in-place") && !dryRun && !check)
        lock.emplace(in);
    const RecipeRun run = runRecipe(recipe, in, ctx.divider, conflictChoice(args, ctx.usage));
    // A dry run shows the conflicts with the diff they belong to; a run tells them with its report.
    printConflicts(dryRun ? ctx.out : ctx.err, run);
    if (dryRun) {
        for (const RecipeFile& file : run.files) {
            if (!file.changed)
                continue;
            printLine(ctx.out, "--- a/" + file.relative);
            printLine(ctx.out, "+++ b/" + file.relative);
            for (const std::string& line : recipeFileDiff(file))
                printLine(ctx.out, line);
        }
    }
    const bool passed = reportSteps(ctx, run, args.has("--strict"));
    printNotes(ctx, run);
    if (!passed)
        throw ExpectedProblem(
            "A step matched no record or changed nothing (--strict); nothing written.");
    if (run.blocked())
        throw ExpectedProblem(withThousands(run.conflictCount()) +
                              (run.conflictCount() == 1 ? " conflict" : " conflicts") +
                              " (--on-conflict fail); nothing written.");
    if (dryRun)
        return 0;
    if (check) {
        const RecipeCheck found = checkRecipeRun(run, out);
        for (const std::string& path : found.stale)
            printLine(ctx.out, "stale: " + path);
        for (const std::string& path : found.extra)
            printLine(ctx.out, "extra: " + path);
        return found.stale.empty() && found.extra.empty() ? 0 : 1;
    }
    writeRecipeRun(run, out);
    return 0;
}

int runRecipeCheck(Context& ctx, const std::vector<std::string>& argv) {
    Args args(ctx, argv);
    args.expectPositional(1, 1, ctx.usage);
    const Recipe recipe = readRecipeFile(args.positional()[0]);
    if (args.has("--in")) {
        const std::vector<std::string> mistakes = checkRecipeAgainst(recipe, args.value("--in"));
        for (const std::string& line : mistakes)
            printLine(ctx.err, line);
        if (!mistakes.empty())
            return 1;
    }
    ctx.out << recipe.steps.size() << (recipe.steps.size() == 1 ? " step" : " steps")
            << ", ready to apply\n";
    return 0;
}

int runRecipeCapture(Context& ctx, const std::vector<std::string>& argv) {
    Args args(ctx, argv);
    args.expectPositional(2, 2, ctx.usage);
    const std::string out = args.required("-o");
    const CapturedRecipe captured =
        captureTuning(args.positional()[0], args.positional()[1], ctx.divider);
    printLine(ctx.err, captured.counts.summary());
    // Still written: a script that captures expects its file, and a recipe of no steps applies
    // as nothing. The line says why it holds none, so it is not taken for a failed capture.
    if (captured.recipe.steps.empty())
        printLine(ctx.err, "Nothing differs between the record files of " + args.positional()[0] +
                               " and " + args.positional()[1] + ": the recipe has no steps");
    // -o naming a file the capture read would put the recipe in place of a record file.
    for (const std::string& path : captured.read) {
        std::error_code ec;
        if (std::filesystem::equivalent(out, path, ec) && !ec)
            throw ExpectedProblem("-o names " + path +
                                  ", a record file the capture read; nothing was written.");
    }
    writeFileAtomic(out, captured.text);
    return 0;
}

} // namespace aethrian::cli
