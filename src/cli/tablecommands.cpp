/*
 * Shared steps of the record-file commands: format words to RecordFormat, saving with a note on
 * lost lines, live log printing and side-file reading. changeRecordFile chains them: open the
 * file, let plan build an edit against the table while its log prints, apply it, then
 * saveDocumentAs.
 */
#include "cli/tablecommands.h"

#include "app/errors.h"
#include "cli/args.h"
#include "cli/commandfns.h"
#include "records/text/terminaltext.h"

#include <ostream>

namespace aethrian::cli {

RecordFormat recordFormatByName(const std::string& name, const Context& ctx) {
    if (name == "npc")
        return RecordFormat::Npc;
    if (name == "item")
        return RecordFormat::Item;
    if (name == "pet")
        return RecordFormat::Pet;
    throw usageProblem(ctx.usage);
}

RecordFormat editedFormat(const Args& args, const Context& ctx) {
    const std::string kind = args.value("--kind", "npc");
    return kind == "skill" ? RecordFormat::Skill : recordFormatByName(kind, ctx);
}

void saveDocumentAs(Context& ctx, RecordDocument& document, const std::string& out) {
    // Both are taken before saveAs, so the note speaks of the opened file as it was read.
    const std::string opened = document.path();
    const size_t otherLines = document.otherLinesUnsaved();
    document.saveAs(out, ctx.divider);
    ctx.err << otherLinesNote(otherLines, opened, out);
}

// E.g. 1, "a.txt", "b.txt" gives "note: 1 line of a.txt is not a record (a comment or a blank
// line); b.txt does not have it".
std::string otherLinesNote(size_t otherLines, const std::string& opened, const std::string& out) {
    if (otherLines == 0)
        return "";
    const bool one = otherLines == 1;
    return "note: " + std::to_string(otherLines) + (one ? " line of " : " lines of ") + opened +
           (one ? " is not a record (a comment or a blank line); "
                : " are not records (comments or blank lines); ") +
           out + " does not have " + (one ? "it" : "them") + '\n';
}

int changeRecordFile(Context& ctx, const Args& args, RecordFormat format, const std::string& out,
                     const std::function<TableEdit(const Table& table, Log& log)>& plan) {
    RecordDocument document(format);
    document.open(args.positional()[0]);
    CallbackLog log = printLog(ctx);
    // If plan throws, nothing is applied or saved, but the log lines already printed stay.
    document.apply(plan(document.table(), log));
    saveDocumentAs(ctx, document, out);
    return 0;
}

CallbackLog printLog(Context& ctx) {
    // Log lines name records and items from the files: controls are escaped, TABs kept.
    return CallbackLog(
        [&ctx](const std::string& line) { ctx.out << shownOnTerminal(line, true) << '\n'; });
}

SideText readSideFile(const std::string& path) {
    try {
        // The read error's message is kept; only its kind changes.
        return readSideText(path);
    } catch (const OperationError& e) {
        throw ExpectedProblem(e.what());
    }
}

int runConvert(Context& ctx, const std::vector<std::string>& argv) {
    Args args(ctx, argv);
    args.expectPositional(2, 2, ctx.usage);
    RecordDocument document(recordFormatByName(args.positional()[0], ctx));
    const std::string out = args.required("-o");
    const LoadReport& report = document.open(args.positional()[1]);
    // 0 means no line held a NUL.
    if (report.nulLine != 0)
        ctx.err << nulLineText(report.nulLine) << '\n';
    for (const auto& m : report.mismatches)
        ctx.err << fieldOrderLine(m) << '\n';
    // Mismatches are only reported; the file is still saved.
    saveDocumentAs(ctx, document, out);
    return 0;
}

} // namespace aethrian::cli
