#include "app/errors.h"
#include "app/log.h"
#include "cli/args.h"
#include "cli/commandfns.h"
#include "cli/tablecommands.h"
#include "cli/where.h"
#include "editing/cleanup.h"
#include "records/tablesort.h"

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
    LoadReport loaded;
    Table table = loadTableFile(args.positional()[0], kind, &loaded);
    const size_t column = resolveColumn(table, args.required("--column"));
    applyEdit(table, sortTable(table, column,
                               &kind == &kNpcKind ? npcSortRule(column) : itemSortRule(column),
                               ctx.divider));
    saveTableFile(table, kind, ctx.divider, out);
    noteOtherLines(ctx, args.positional()[0], loaded, out);
    return 0;
}

int runRound(Context& ctx, const std::vector<std::string>& argv) {
    Args args(argv, {{"--column", 1}, whereOption(), {"-o", 1}});
    args.expectPositional(1, 1, ctx.usage);
    const std::string out = args.required("-o");
    LoadReport loaded;
    Table table = loadTableFile(args.positional()[0], kNpcKind, &loaded);
    const size_t column = resolveColumn(table, args.required("--column"));
    const RowSubset rows = whereRows(ctx, table, args);
    CallbackLog log = printLog(ctx);
    applyEdit(table, roundColumn(table, column, ctx.divider, log, rows));
    saveTableFile(table, kNpcKind, ctx.divider, out);
    noteOtherLines(ctx, args.positional()[0], loaded, out);
    return 0;
}

int runFill(Context& ctx, const std::vector<std::string>& argv) {
    Args args(argv, {{"--column", 1}, {"--text", 1}, whereOption(), {"-o", 1}});
    args.expectPositional(1, 1, ctx.usage);
    const std::string out = args.required("-o");
    const std::string text = args.required("--text");
    LoadReport loaded;
    Table table = loadTableFile(args.positional()[0], kNpcKind, &loaded);
    const size_t column = resolveColumn(table, args.required("--column"));
    const RowSubset rows = whereRows(ctx, table, args);
    CallbackLog log = printLog(ctx);
    applyEdit(table, fillColumn(table, column, text, rows, log));
    saveTableFile(table, kNpcKind, ctx.divider, out);
    noteOtherLines(ctx, args.positional()[0], loaded, out);
    return 0;
}

int runCheckDuplicates(Context& ctx, const std::vector<std::string>& argv) {
    Args args(argv, {});
    args.expectPositional(2, 2, ctx.usage);
    const RecordKind& kind = npcOrItem(args.positional()[0], ctx);
    Table table = loadTableFile(args.positional()[1], kind);
    CallbackLog log = printLog(ctx);
    findDuplicates(table, ctx.divider, log);
    return 0;
}

} // namespace aethrian::cli
