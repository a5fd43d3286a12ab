// Record files in git: textconv, record-level diff, the three-way merge driver and the set-up.
#include "app/errors.h"
#include "cli/args.h"
#include "cli/commandfns.h"
#include "records/text/terminaltext.h"
#include "vcs/gitsetup.h"
#include "vcs/merge.h"
#include "vcs/recorddiff.h"

#include <cstdlib>
#include <filesystem>
#include <ostream>

namespace aethrian::cli {

namespace {

// diff and merge answer 0 or 1 for their result, as diff(1) and git's drivers do, so every
// failure, an expected problem included, is 2.
template <class Fn> int withTroubleAsTwo(Fn&& fn) {
    try {
        return fn();
    } catch (const ExpectedProblem& e) {
        throw OperationError(e.what());
    }
}

// The path the drivers' configuration starts: this program itself.
std::string ownPath() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string("aethrian-cli") : self.string();
}

} // namespace

int runTextconv(Context& ctx, const std::vector<std::string>& argv) {
    Args args(ctx, argv);
    args.expectPositional(1, 1, ctx.usage);
    SeenForm form;
    const RecordFile file = readRecordFile(args.positional()[0], &form);
    writeTextconv(
        file,
        [&](std::string_view chunk) {
            ctx.out.write(chunk.data(), static_cast<long>(chunk.size()));
        },
        &form);
    return 0;
}

int runDiff(Context& ctx, const std::vector<std::string>& argv) {
    // A wrong call is a usage problem (1), found before the result codes below take over.
    Args args(ctx, argv);
    const auto& words = args.positional();
    // As GIT_EXTERNAL_DIFF: path old-file old-hex old-mode new-file new-hex new-mode (and, for a
    // rename, the new path and a message). For an unmerged path git passes the path alone; git
    // sets the path counter and total for every external diff it runs, which tells its call
    // from a mistyped one.
    const bool gitForm = words.size() == 7 || words.size() == 9;
    const bool unmerged = words.size() == 1 && std::getenv("GIT_DIFF_PATH_COUNTER") &&
                          std::getenv("GIT_DIFF_PATH_TOTAL");
    if (!gitForm && !unmerged)
        args.expectPositional(2, 2, ctx.usage);
    return withTroubleAsTwo([&] {
        if (unmerged) {
            ctx.out << "* Unmerged path " << shownOnTerminal(words[0]) << '\n';
            return 0;
        }
        const std::string& oldPath = gitForm ? words[1] : words[0];
        const std::string& newPath = gitForm ? words[4] : words[1];
        const DiffReport report = diffFiles(oldPath, newPath);
        if (gitForm && !report.lines.empty())
            ctx.out << "--- a/" << shownOnTerminal(words[0]) << "\n+++ b/"
                    << shownOnTerminal(words.size() == 9 ? words[7] : words[0]) << '\n';
        // Names, keys and values come from files someone else may have written: shown escaped.
        for (const std::string& line : report.lines)
            ctx.out << shownOnTerminal(line) << '\n';
        // git stops at an external diff that exits other than 0: there a difference is 0 too.
        return report.differ && !gitForm ? 1 : 0;
    });
}

int runMerge(Context& ctx, const std::vector<std::string>& argv) {
    return withTroubleAsTwo([&] {
        Args args(ctx, argv);
        args.expectPositional(3, 3, ctx.usage);
        const std::string out = args.required("-o");
        const auto& p = args.positional();
        const FileMerge merged = mergeFiles(p[0], p[1], p[2], out);
        const std::string lead = args.has("--name") ? args.value("--name") + ": " : std::string();
        for (const auto* lines : {&merged.notes, &merged.conflicts}) {
            for (const std::string& line : *lines)
                ctx.err << shownOnTerminal(lead + line) << '\n';
        }
        return merged.conflicts.empty() ? 0 : 1;
    });
}

int runGitSetup(Context& ctx, const std::vector<std::string>& argv) {
    Args args(ctx, argv);
    args.expectPositional(0, 0, ctx.usage);
    // The lines name folders, whose names may hold a CR or an escape sequence.
    for (const std::string& line : setupGit(ownPath(), args.has("--global")))
        ctx.out << shownOnTerminal(line) << '\n';
    return 0;
}

} // namespace aethrian::cli
