/*
 * Commands that rewrite one record file into the -o path (sort, round, fill, correct drops), and
 * one that only reports duplicate records. Each builds Args first, so a malformed call fails
 * before any file is read. The editing commands then hand a table-changing function to
 * changeRecordFile, and that function resolves the column and the --where rows against the table
 * it is given.
 */
#include "app/errors.h"
#include "app/log.h"
#include "cli/args.h"
#include "cli/commandfns.h"
#include "cli/tablecommands.h"
#include "cli/where.h"
#include "editing/cleanup.h"
#include "editing/dropshares.h"
#include "lint/checkregistry.h"
#include "records/table/tablesort.h"

#include <ostream>

namespace aethrian::cli {

namespace {

// Maps the word "npc" or "item" to its format; any other word is the command's usage problem.
RecordFormat npcOrItem(const std::string& name, const Context& ctx) {
    if (name == "npc")
        return RecordFormat::Npc;
    if (name == "item")
        return RecordFormat::Item;
    throw usageProblem(ctx.usage);
}

} // namespace

int runSort(Context& ctx, const std::vector<std::string>& argv) {
    Args args(ctx, argv);
    args.expectPositional(1, 1, ctx.usage);
    // --kind and -o are required before the file is opened, so a missing option is reported
    // without reading anything.
    const RecordFormat format = npcOrItem(args.required("--kind"), ctx);
    const std::string out = args.required("-o");
    RecordDocument document(format);
    document.open(args.positional()[0]);
    // The column is resolved against the opened table, so a header key names a column of this
    // file; the sort rule is chosen by that same column index.
    const size_t column = resolveColumn(document.table(), args.required("--column"));
    document.apply(sortTable(
        document.table(), column,
        format == RecordFormat::Npc ? npcSortRule(column) : itemSortRule(column), ctx.divider));
    saveDocumentAs(ctx, document, out);
    return 0;
}

int runRound(Context& ctx, const std::vector<std::string>& argv) {
    Args args(ctx, argv);
    args.expectPositional(1, 1, ctx.usage);
    const std::string out = args.required("-o");
    return changeRecordFile(
        ctx, args, editedFormat(args, ctx), out, [&](const Table& table, Log& log) {
            const size_t column = resolveColumn(table, args.required("--column"));
            const RowSubset rows = whereRows(ctx, table, args);
            return roundColumn(table, column, ctx.divider, log, rows);
        });
}

int runFill(Context& ctx, const std::vector<std::string>& argv) {
    Args args(ctx, argv);
    args.expectPositional(1, 1, ctx.usage);
    const std::string out = args.required("-o");
    // --text is required up front, so a missing text stops the command before the file is read.
    const std::string text = args.required("--text");
    return changeRecordFile(
        ctx, args, editedFormat(args, ctx), out, [&](const Table& table, Log& log) {
            const size_t column = resolveColumn(table, args.required("--column"));
            const RowSubset rows = whereRows(ctx, table, args);
            return fillColumn(table, column, text, rows, log);
        });
}

int runCorrectDrops(Context& ctx, const std::vector<std::string>& argv) {
    Args args(ctx, argv);
    args.expectPositional(1, 1, ctx.usage);
    const std::string out = args.required("-o");
    // Drop shares are corrected only in NPC files, so the format is fixed here rather than taken
    // from editedFormat.
    return changeRecordFile(ctx, args, RecordFormat::Npc, out, [&](const Table& table, Log& log) {
        return correctDropShares(table, ctx.divider, log, whereRows(ctx, table, args));
    });
}

int runCheckDuplicates(Context& ctx, const std::vector<std::string>& argv) {
    Args args(ctx, argv);
    args.expectPositional(2, 2, ctx.usage);
    const RecordFormat format = npcOrItem(args.positional()[0], ctx);
    const Table table = RecordDocument::read(format, args.positional()[1]).table;
    const CheckEntry& check =
        *findCheck(format == RecordFormat::Npc ? "npc-duplicates" : "item-duplicates");
    CallbackLog log = printLog(ctx);
    CheckRun run;
    // The duplicates check reads one table, so every kind it asks for gets the same one; the
    // command returns 0 whatever the check reports.
    run.table = [&](std::string_view) -> const Table& { return table; };
    run.log = &log;
    run.divider = ctx.divider;
    check.run(check, run);
    return 0;
}

} // namespace aethrian::cli
