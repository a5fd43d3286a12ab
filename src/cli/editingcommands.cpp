/*
 * Runs the commands that edit an npcdata file in place of the editor's dialogs: change (which also
 * takes other record kinds through --kind), add-drop, add-spoil and remove-drop. Each parses its
 * command line with Args, checks its single FILE operand and its exclusive options, and fills the
 * editing settings before any file is read. It then gives changeRecordFile a callback that
 * receives the loaded table and a Log and runs the edit on the rows --where selects. Columns and
 * rows are resolved inside the callback because their names come from the loaded table.
 */
#include "app/errors.h"
#include "app/log.h"
#include "app/numbers.h"
#include "cli/args.h"
#include "cli/commandfns.h"
#include "cli/tablecommands.h"
#include "cli/where.h"
#include "editing/adddrop.h"
#include "editing/removedrop.h"
#include "editing/valuechange.h"

#include <chrono>
#include <ostream>

namespace aethrian::cli {

namespace {

// Log lines go out as they are written, so the lines before an error stay printed.

} // namespace

int runChange(Context& ctx, const std::vector<std::string>& argv) {
    Args args(ctx, argv);
    args.expectPositional(1, 1, ctx.usage);
    // Only one operation and only one of --row and --where may be named. Naming none of the
    // operations is caught after the loop.
    args.atMostOne({"--add", "--subtract", "--multiply", "--divide", "--warp"});
    args.atMostOne({"--row", "--where"});
    ChangeDialog dialog;
    int chosen = 0;
    const std::pair<const char*, ChangeOption> ops[] = {{"--add", ChangeOption::Add},
                                                        {"--subtract", ChangeOption::Subtract},
                                                        {"--multiply", ChangeOption::Multiply},
                                                        {"--divide", ChangeOption::Divide},
                                                        {"--warp", ChangeOption::Warp}};
    for (const auto& [name, op] : ops) {
        if (!args.has(name))
            continue;
        ++chosen;
        dialog.option = op;
        if (op == ChangeOption::Warp) {
            // --warp takes two values, FROM and TO; each other operation takes one value, V.
            dialog.from = args.values(name)[0];
            dialog.to = args.values(name)[1];
        } else {
            dialog.by = args.value(name);
        }
    }
    // Catches the case where no operation was named, which atMostOne lets through.
    if (chosen != 1)
        throw usageProblem(ctx.usage);
    if (args.has("--smart")) {
        dialog.smart = true;
        dialog.low = args.values("--smart")[0];
        dialog.high = args.values("--smart")[1];
    }
    dialog.adenaOnly = args.has("--adena-only");
    // The record kind comes from --kind; the help names npcdata as the default.
    const RecordFormat format = editedFormat(args, ctx);
    const std::string out = args.required("-o");
    return changeRecordFile(ctx, args, format, out, [&](const Table& table, Log& log) {
        const size_t column = resolveColumn(table, args.required("--column"));
        // The raw column text is passed too, presumably so a refusal can name it as the user wrote
        // it.
        requireChangedColumn(format, column, args.required("--column"));
        // --row limits the change to that one record, otherwise the whole column changes. The two
        // options cannot be combined, so with --row no --where is given.
        const ChangeScope scope = args.has("--row")
                                      ? ChangeScope::record(resolveRow(table, args.value("--row")))
                                      : ChangeScope::wholeColumn();
        // Runs before the change itself, with the divider in effect for the run.
        prepareChange(dialog, ctx.divider);
        const RowSubset rows = whereRows(ctx, table, args);
        return runValueChange(table, dialog, scope, column, ctx.divider, log, rows, format);
    });
}

namespace {

// add-drop and add-spoil: one command line, one list or the other.
int addDropCommand(Context& ctx, const std::vector<std::string>& argv, bool spoil) {
    Args args(ctx, argv);
    args.expectPositional(1, 1, ctx.usage);
    args.atMostOne({"--row", "--where"});
    AddDropSettings s;
    s.spoil = spoil;
    s.item = args.required("--item");
    // Each of --min, --max and --chance takes three numbers, V A B, which fill its formula through
    // the member pointer. A formula not given keeps the default of AddDropSettings.
    for (auto [name, formula] : {std::pair{"--min", &s.min}, std::pair{"--max", &s.max},
                                 std::pair{"--chance", &s.chance}}) {
        if (args.has(name)) {
            const auto& v = args.values(name);
            *formula = {v[0], v[1], v[2]};
        }
    }
    s.minLevel = args.value("--min-level", s.minLevel);
    s.kind = args.value("--kind");
    s.clan = args.value("--clan");
    s.percent = args.value("--percent", s.percent);
    const std::string out = args.required("-o");
    return changeRecordFile(ctx, args, RecordFormat::Npc, out, [&](const Table& table, Log& log) {
        const RowSubset rows = whereRows(ctx, table, args);
        // --row adds to that row alone, without the percent draw or the --where rows, which cannot
        // be given together with it.
        if (args.has("--row"))
            return addDropToRow(table, resolveRow(table, args.value("--row")), s, ctx.divider, log);
        // --seed is parsed and cast to 32 bits, so the same seed repeats the same draw. Without it
        // the clock count is used, which differs from run to run.
        const auto seed = args.has("--seed")
                              ? static_cast<std::uint32_t>(parseInt(args.value("--seed")))
                              : static_cast<std::uint32_t>(
                                    std::chrono::steady_clock::now().time_since_epoch().count());
        return addDropToDatabase(table, s, ctx.divider, log, percentDraw(seed), rows);
    });
}

} // namespace

// Adds to the grouped drop list; add-spoil differs only by the spoil flag.
int runAddDrop(Context& ctx, const std::vector<std::string>& argv) {
    return addDropCommand(ctx, argv, false);
}

int runAddSpoil(Context& ctx, const std::vector<std::string>& argv) {
    return addDropCommand(ctx, argv, true);
}

int runRemoveDrop(Context& ctx, const std::vector<std::string>& argv) {
    Args args(ctx, argv);
    args.expectPositional(1, 1, ctx.usage);
    // Both are read before the file is loaded, so a missing --item or -o fails first.
    const std::string item = args.required("--item");
    const std::string out = args.required("-o");
    return changeRecordFile(ctx, args, RecordFormat::Npc, out, [&](const Table& table, Log& log) {
        return removeDropFromDatabase(table, item, log, whereRows(ctx, table, args));
    });
}

} // namespace aethrian::cli
