#include "app/errors.h"
#include "app/log.h"
#include "cli/args.h"
#include "cli/commandfns.h"
#include "cli/tablecommands.h"
#include "cli/where.h"
#include "editing/cleanup.h"
#include "lint/checkregistry.h"
#include "records/table/tablesort.h"

#include <ostream>

namespace aethrian::cli {

namespace {

const RecordKind& npcOrItem(const std::string& name, const Context& ctx) {
    if (name == "npc")
        return kNpcKind;
    if (name == "item")
        return kItemKind;
    throw usageProblem(ctx.usage);
}

} // namespace

int runSort(Context& ctx, const std::vector<std::string>& argv) {
    Args args(argv, {{"--kind", 1}, {"--column", 1}, {"-o", 1}});
    args.expectPositional(1, 1, ctx.usage);
    const RecordKind& kind = npcOrItem(args.required("--kind"), ctx);
    const std::string out = args.required("-o");
    RecordDocument document(&kind == &kNpcKind ? RecordFormat::Npc : RecordFormat::Item);
    document.open(args.positional()[0]);
    const size_t column = resolveColumn(document.table(), args.required("--column"));
    document.apply(sortTable(document.table(), column,
                             &kind == &kNpcKind ? npcSortRule(column) : itemSortRule(column),
                             ctx.divider));
    saveDocumentAs(ctx, document, out);
    return 0;
}

int runRound(Context& ctx, const std::vector<std::string>& argv) {
    Args args(argv, {{"--kind", 1}, {"--column", 1}, whereOption(), {"-o", 1}});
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
    Args args(argv, {{"--kind", 1}, {"--column", 1}, {"--text", 1}, whereOption(), {"-o", 1}});
    args.expectPositional(1, 1, ctx.usage);
    const std::string out = args.required("-o");
    const std::string text = args.required("--text");
    return changeRecordFile(
        ctx, args, editedFormat(args, ctx), out, [&](const Table& table, Log& log) {
            const size_t column = resolveColumn(table, args.required("--column"));
            const RowSubset rows = whereRows(ctx, table, args);
            return fillColumn(table, column, text, rows, log);
        });
}

int runCheckDuplicates(Context& ctx, const std::vector<std::string>& argv) {
    Args args(argv, {});
    args.expectPositional(2, 2, ctx.usage);
    const RecordKind& kind = npcOrItem(args.positional()[0], ctx);
    const Table table = loadTableFile(args.positional()[1], kind);
    const CheckEntry& check = *findCheck(&kind == &kNpcKind ? "npc-duplicates" : "item-duplicates");
    CallbackLog log = printLog(ctx);
    CheckRun run;
    run.table = [&](std::string_view) -> const Table& { return table; };
    run.log = &log;
    run.divider = ctx.divider;
    check.run(check, run);
    return 0;
}

} // namespace aethrian::cli
