/*
 * Implements two command-line commands. The export command maps its first argument to a PHP export
 * kind, reads the dump's cells with the marks for that kind, and writes each part's lines to the
 * output as they are made. The duals command opens an item record file and resolves the main and
 * second rows. It recomputes the dual's values, lets flags override some of them, applies the
 * added dual and saves the result under -o.
 */
#include "app/errors.h"
#include "app/log.h"
#include "app/numbers.h"
#include "cli/args.h"
#include "cli/commandfns.h"
#include "cli/tablecommands.h"
#include "generators/clientdump.h"
#include "generators/duals.h"
#include "records/text/textfile.h"

#include <ostream>

namespace aethrian::cli {

int runExportPhp(Context& ctx, const std::vector<std::string>& argv) {
    Args args(ctx, argv);
    args.expectPositional(2, 2, ctx.usage);
    const std::string& kind = args.positional()[0];
    PhpExport what;
    if (kind == "weapongrp")
        what = PhpExport::Weapon;
    else if (kind == "etcitemgrp")
        what = PhpExport::EtcItem;
    else if (kind == "itemname")
        what = PhpExport::ItemName;
    else
        throw usageProblem(ctx.usage);
    // Required before the dump is read, so a missing --first-id fails without reading the file.
    const std::string firstId = args.required("--first-id");
    // The export reads cells in place: a table would make a string of each.
    const ClientDumpCells dump = readClientDumpCells(
        args.positional()[1], what == PhpExport::ItemName ? kItemNameDumpMarks : kItemDumpMarks);
    // Written as they are made, the lines before an error too.
    exportPhpInParts(
        dump, what, parseInt(firstId), ctx.divider, [&](std::vector<std::string>& lines) {
            for (const std::string& line : lines)
                ctx.out.write(line.data(), static_cast<std::streamsize>(line.size())).put('\n');
        });
    return 0;
}

int runDuals(Context& ctx, const std::vector<std::string>& argv) {
    Args args(ctx, argv);
    args.expectPositional(1, 1, ctx.usage);
    const std::string out = args.required("-o");
    const std::string id = args.required("--id");
    RecordDocument document(RecordFormat::Item);
    // A reference into the document, so the rows resolved below see what open loads.
    const Table& table = document.table();
    document.open(args.positional()[0]);
    const size_t main = resolveRow(table, args.required("--main"));
    const size_t second = resolveRow(table, args.required("--second"));
    DualValues values = recomputeDual(table, main, second);
    // Each flag's default is the recomputed value, so an omitted flag keeps what recomputeDual
    // derived.
    values.grade = args.value("--grade", values.grade);
    values.soulshots = args.value("--ss", values.soulshots);
    values.spiritshots = args.value("--sps", values.spiritshots);
    CallbackLog log = printLog(ctx);
    document.apply(addDual(table, main, second, id, values, log));
    saveDocumentAs(ctx, document, out);
    return 0;
}

} // namespace aethrian::cli
