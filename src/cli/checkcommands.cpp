#include "app/errors.h"
#include "app/log.h"
#include "app/parallel.h"
#include "checks/pch.h"
#include "cli/args.h"
#include "cli/commandfns.h"
#include "cli/tablecommands.h"
#include "lint/checkregistry.h"
#include "records/text/textfile.h"

#include <map>
#include <memory>
#include <optional>
#include <ostream>

namespace aethrian::cli {

namespace {

// A side file as its pane holds it; a file that cannot be read is an expected problem here.
struct Pane {
    explicit Pane(const std::string& path)
        : side(readSideFile(path)), lines(side.lines), name("The file " + path) {}
    SideText side;
    const PaneLines& lines;
    std::string name; // what a check that refuses it empty calls it
};

std::vector<std::string> positional(const Context& ctx, const std::vector<std::string>& argv,
                                    size_t count) {
    Args args(ctx, argv);
    args.expectPositional(count, count, ctx.usage);
    return args.positional();
}

} // namespace

int runCheckCommand(Context& ctx, const std::vector<std::string>& argv) {
    const CheckEntry& check = *ctx.check;
    const std::vector<const char*>& kinds = commandArgsOf(check);
    const auto p = positional(ctx, argv, kinds.size());
    // Read in the arguments' order, so the first file that cannot be read is the one reported.
    std::map<std::string, Table, std::less<>> tables;
    std::map<std::string, std::unique_ptr<Pane>, std::less<>> panes;
    for (size_t i = 0; i < kinds.size(); ++i) {
        const std::string_view kind = kinds[i];
        if (kind == "npcdata" || kind == "itemdata")
            tables.emplace(kind,
                           RecordDocument::read(
                               kind == "npcdata" ? RecordFormat::Npc : RecordFormat::Item, p[i])
                               .table);
        else
            panes.emplace(kind, std::make_unique<Pane>(p[i]));
    }
    CallbackLog log = printLog(ctx);
    CheckRun run;
    run.table = [&](std::string_view kind) -> const Table& { return tables.find(kind)->second; };
    run.pane = [&](std::string_view kind) -> const PaneLines& {
        return panes.find(kind)->second->lines;
    };
    run.name = [&](std::string_view kind) { return panes.find(kind)->second->name; };
    run.log = &log;
    run.divider = ctx.divider;
    check.run(check, run);
    return 0;
}

int runPchGenerate(Context& ctx, const std::vector<std::string>& argv) {
    Args args(ctx, argv);
    args.expectPositional(2, 2, ctx.usage);
    const std::string& kind = args.positional()[0];
    if (kind != "npc" && kind != "item")
        throw usageProblem(ctx.usage);
    const std::string out = args.required("-o");
    const Table table = RecordDocument::read(kind == "npc" ? RecordFormat::Npc : RecordFormat::Item,
                                             args.positional()[1])
                            .table;
    CallbackLog log = printLog(ctx);
    std::vector<std::string> lines;
    generatePch(table, kind == "npc" ? PchKind::Npc : PchKind::Item, lines, log);
    std::string pane;
    for (const std::string& line : lines)
        pane += line + "\r\n";
    writePaneFile(out, pane);
    return 0;
}

int runPchCompare(Context& ctx, const std::vector<std::string>& argv) {
    const auto p = positional(ctx, argv, 2);
    // The two files are read side by side; the first one's failure is reported when both fail.
    std::optional<Pane> first, second;
    parallelFor(2, [&](size_t i) { (i == 0 ? first : second).emplace(p[i]); });
    CallbackLog log = printLog(ctx);
    comparePch(first->lines, second->lines, log, first->name, second->name);
    return 0;
}

} // namespace aethrian::cli
