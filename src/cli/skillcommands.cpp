/*
 * Runs the two skill commands on side files: sorting a skilldata or skillname file into a new pane
 * file, and running one of the registry's skill checks over a Skilldata file and one other file.
 * Both send their tool output through printed, which writes each line to standard output as it
 * comes, with controls escaped.
 */
#include "app/errors.h"
#include "checks/skilltools.h"
#include "cli/args.h"
#include "cli/commandfns.h"
#include "cli/tablecommands.h"
#include "lint/checkregistry.h"
#include "records/text/terminaltext.h"
#include "records/text/textfile.h"

#include <ostream>

namespace aethrian::cli {

namespace {

// The first two callbacks of the output get the same printer (escaped controls, TABs kept); the
// last two stay empty.
SkillToolOutput printed(Context& ctx) {
    const auto line = [&ctx](const std::string& text) {
        ctx.out << shownOnTerminal(text, true) << '\n';
    };
    return {line, line, {}, {}};
}

} // namespace

int runSkillsSort(Context& ctx, const std::vector<std::string>& argv) {
    Args args(ctx, argv);
    args.expectPositional(2, 2, ctx.usage);
    const std::string& which = args.positional()[0];
    if (which != "skilldata" && which != "skillname")
        throw usageProblem(ctx.usage);
    // The output path is read before the input, so a missing -o is reported before the file is
    // touched.
    const std::string out = args.required("-o");
    const SideText text = readSideFile(args.positional()[1]);
    const auto sorted = sortSkillLines(
        text.lines, which == "skilldata" ? SkillPane::Skilldata : SkillPane::Skillname,
        printed(ctx), "The file " + args.positional()[1]);
    // Every line, the last included, ends in CR LF.
    std::string pane;
    for (const std::string& line : sorted)
        pane += line + "\r\n";
    writePaneFile(out, pane);
    return 0;
}

int runSkillsFind(Context& ctx, const std::vector<std::string>& argv) {
    Args args(ctx, argv);
    args.expectPositional(3, 3, ctx.usage);
    const std::string& which = args.positional()[0];
    if (which != "pch" && which != "grp" && which != "name")
        throw usageProblem(ctx.usage);
    // The finds are the registry's skill checks, each of the Skilldata text in another.
    const CheckEntry& check = *findCheck(which == "pch"   ? "skill-pch"
                                         : which == "grp" ? "skillgrp"
                                                          : "skillname");
    const SideText skilldata = readSideFile(args.positional()[1]);
    const SideText other = readSideFile(args.positional()[2]);
    // The check's first input kind is the Skilldata file (argument 1); any other kind it asks for
    // is served by the second file (argument 2), for its lines and for its name in messages.
    const auto isData = [&](std::string_view kind) { return kind == check.inputs[0]; };
    const SkillToolOutput out = printed(ctx);
    CheckRun run;
    run.pane = [&](std::string_view kind) -> const PaneLines& {
        return isData(kind) ? skilldata.lines : other.lines;
    };
    run.name = [&](std::string_view kind) {
        return "The file " + args.positional()[isData(kind) ? 1 : 2];
    };
    // Points at the local out, which outlives check.run below.
    run.out = &out;
    check.run(check, run);
    return 0;
}

} // namespace aethrian::cli
