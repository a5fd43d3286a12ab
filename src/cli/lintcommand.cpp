#include "app/errors.h"
#include "cli/args.h"
#include "cli/commandfns.h"
#include "lint/checkregistry.h"
#include "lint/lint.h"
#include "lint/lintconfig.h"
#include "lint/lintformats.h"
#include "lint/lintreport.h"
#include "records/text/terminaltext.h"
#include "records/text/textfile.h"

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>

namespace aethrian::cli {

namespace {

// A wrong argument, with the usage on a line of its own; the argument is escaped here, so the
// line break is the only one printed raw.
class UsageProblem : public ExpectedProblem {
  public:
    UsageProblem(const Context& ctx, const std::string& what)
        : ExpectedProblem(shownOnTerminal(what) + '\n' + usageLine(ctx.usage)) {}
};

// The file --config names, else the folder's own configuration when it has one, else none.
LintConfig lintConfigFor(const Args& args, const std::string& dir) {
    std::string path = args.value("--config", "");
    if (path.empty()) {
        const std::string own = (std::filesystem::path(dir) / kLintConfigName).string();
        // A link that leads nowhere is a configuration that cannot be read, not none.
        std::error_code ec;
        if (!std::filesystem::exists(std::filesystem::symlink_status(own, ec)))
            return {};
        path = own;
    }
    return readLintConfig(readFileBytes(path), path);
}

// Writes the findings of this run as the baseline `path` and says on stderr how many entries of
// the `old` one no longer occur. Beside a --baseline, it keeps only the findings that one
// covered, so a baseline only shrinks unless a run without one asks for all of today's findings.
// Entries of checks this run did not look for stay as they were. The run is then judged against
// what was written.
Baseline updateBaseline(Context& ctx, const std::string& path, const LintReport& report,
                        const Baseline& old, bool onlyShrink, const LookedFor& lookedFor) {
    const std::vector<Finding> kept = onlyShrink ? knownFindings(report, old) : report.findings;
    size_t gone = 0;
    const std::string json = updatedBaseline(report, kept, old, lookedFor, &gone);
    writeFileAtomic(path, json);
    const Baseline written = readBaseline(json);
    ctx.err << "Baseline " << shownOnTerminal(path) << ": " << written.entries.size()
            << " findings written, " << gone << " entries of the old one no longer found\n";
    return written;
}

std::string reportIn(const std::string& format, const LintReport& report,
                     const std::vector<Finding>& shown, size_t suppressed,
                     std::optional<size_t> stale) {
    if (format == "json")
        return lintJson(report, shown, suppressed);
    if (format == "sarif")
        return lintSarif(report, shown);
    if (format == "gitlab")
        return lintGitlab(shown);
    if (format == "github")
        return lintGithub(shown, lintSummary(report, shown, suppressed, stale));
    if (format == "junit")
        return lintJunit(report, shown);
    return lintText(report, shown, suppressed, stale);
}

int lint(Context& ctx, const std::vector<std::string>& argv) {
    Args args(ctx, argv);
    if (args.positional().empty())
        throw UsageProblem(ctx, "lint needs a folder");
    const std::string format = args.value("--format", "text");
    if (format != "text" && format != "json" && format != "sarif" && format != "gitlab" &&
        format != "github" && format != "junit")
        throw UsageProblem(ctx, "Unknown format: " + format);
    const std::string failOnName = args.value("--fail-on", "error");
    const Severity failOn = failOnName == "info"      ? Severity::Info
                            : failOnName == "warning" ? Severity::Warning
                                                      : Severity::Error;
    if (failOnName != severityName(failOn))
        throw UsageProblem(ctx, "--fail-on takes error, warning or info: " + failOnName);
    // The baseline is read before the server, so a wrong one costs nothing.
    Baseline baseline;
    if (args.has("--baseline"))
        baseline = readBaseline(readFileBytes(args.value("--baseline")));
    // The baseline to replace: the one given, else the file's own (a file that is not a report
    // is refused, not overwritten).
    const std::string update = args.value("--update-baseline", "");
    Baseline old = baseline;
    if (!update.empty() && !args.has("--baseline") && fileExists(update))
        old = readBaseline(readFileBytes(update));
    const std::string& dir = args.positional()[0];
    const LintConfig config = lintConfigFor(args, dir);
    // --skip takes the built-in checks and the configuration's own rules.
    std::set<std::string> skip;
    for (const std::string& name : args.values("--skip")) {
        const bool rule = std::any_of(config.rules.begin(), config.rules.end(),
                                      [&](const CustomRule& r) { return r.name == name; });
        if (!isLintCheck(name) && !rule) {
            std::string known;
            for (const CheckEntry& c : checkRegistry())
                known += std::string(known.empty() ? "" : ", ") + c.name;
            for (const CustomRule& r : config.rules)
                known += ", " + r.name;
            throw UsageProblem(ctx, "Unknown check: " + name + " (checks: " + known + ")");
        }
        skip.insert(name);
    }
    skip.merge(checksSkippedBy(config));
    ServerSearch search = searchServerFolder(dir);
    ServerFiles& files = search.files;
    // Files named on the command line stand for their kind over what the search found, also
    // over a link it refused.
    std::set<std::string> named;
    for (size_t i = 1; i < args.positional().size(); ++i) {
        const std::string& path = args.positional()[i];
        const std::string kind = serverFileKindOf(path);
        if (kind.empty())
            throw UsageProblem(ctx, "Cannot tell which server file " + path +
                                        " is: name it with --file KIND=PATH");
        files[kind] = path;
        named.insert(kind);
    }
    for (const std::string& spec : args.values("--file")) {
        const size_t eq = spec.find('=');
        const std::string kind = eq == std::string::npos ? std::string() : spec.substr(0, eq);
        bool known = false;
        for (const std::string& k : serverFileKinds())
            known = known || k == kind;
        if (!known || eq + 1 >= spec.size())
            throw UsageProblem(
                ctx,
                "--file takes KIND=PATH with KIND one of npcdata, itemdata, skilldata, npc_pch, "
                "item_pch, skill_pch, npcpos, npcgrp, npcname, itemname, weapongrp, armorgrp, "
                "etcitemgrp, skillgrp, skillname: " +
                    spec);
        files[kind] = spec.substr(eq + 1);
        named.insert(kind);
    }
    std::erase_if(search.refused, [&](const Finding& f) { return named.count(f.kind) != 0; });
    // A mistyped folder or a server not yet pulled would otherwise pass with no check run.
    if (files.empty() && search.refused.empty() && !args.has("--allow-empty"))
        throw OperationError("No server file found in " + dir +
                             ": no file has a usual name such as npcdata.txt (--allow-empty lets "
                             "such a run pass)");
    LintReport report =
        lintServer(search, skip, ctx.divider, nullptr, config.outliers, config.rules);
    applyLintConfig(config, report);
    // Every check skipped (an empty select, --skip of each) or none with its files: nothing was
    // looked at, which must not pass for a clean server. A refused link is still reported.
    if (report.checksRun.empty() && report.findings.empty() && !args.has("--allow-empty"))
        throw OperationError("No check ran on " + dir +
                             ": every check is skipped or lacks its files (--allow-empty lets "
                             "such a run pass)");
    const LookedFor looked = [&](const Finding& f) { return lookedFor(config, report, f); };
    if (!update.empty())
        baseline = updateBaseline(ctx, update, report, old, args.has("--baseline"), looked);
    size_t suppressed = 0, stale = 0;
    const std::vector<Finding> shown = newFindings(report, baseline, suppressed, &stale, looked);
    const bool withBaseline = args.has("--baseline") || !update.empty();
    ctx.out << reportIn(format, report, shown, suppressed,
                        withBaseline ? std::optional<size_t>(stale) : std::nullopt);
    return std::any_of(shown.begin(), shown.end(),
                       [&](const Finding& f) { return fails(f.severity, failOn); })
               ? 1
               : 0;
}

} // namespace

// Exit 1 means findings here, so every error (a missing folder, a file that cannot be read, a bad
// argument) is 2, for CI to tell a broken server from a broken run.
int runLint(Context& ctx, const std::vector<std::string>& argv) {
    try {
        return lint(ctx, argv);
    } catch (const UsageProblem& e) {
        ctx.out.flush();
        ctx.err << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        ctx.out.flush();
        // The message may name a path from the server's folder.
        ctx.err << shownOnTerminal(e.what()) << '\n';
        return 2;
    }
}

} // namespace aethrian::cli
