#pragma once

#include "lint/lint.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace aethrian {

// The whole-server check's report in its two printed forms, and the baseline that hides known
// findings.

// A finding of an earlier report, as its baseline holds it.
struct BaselineEntry {
    Finding finding;      // its file as the report named it, and its kind when the report read it
    std::string identity; // findingIdentity as the report wrote it; "" in a report written before
};

// Findings already known: those of an earlier JSON report.
struct Baseline {
    std::vector<BaselineEntry> entries;
};

// Reads an earlier `--format json` report. Anything that is not such a report (malformed JSON,
// a missing "findings" list, nesting deeper than a report has) is an ExpectedProblem naming
// what is wrong; nothing of a malformed text is used.
Baseline readBaseline(std::string_view json);

// Whether a run looked for findings like this one: its check ran on its file. An entry of the
// baseline that the run did not look for (its check skipped or without its files) is neither
// "no longer found" nor dropped when the baseline is updated. None given: every one.
using LookedFor = std::function<bool(const Finding&)>;

// The findings the baseline does not cover, each covered finding using up one entry, so two
// equal findings where the baseline had one leave one. A finding matches an entry of the same
// identity; an entry without one (a report from before identities) matches by check, file,
// record and message. `suppressed` receives how many it hid; `stale`, when given, how many
// entries the run looked for and no finding used (fixed since).
std::vector<Finding> newFindings(const LintReport& report, const Baseline& baseline,
                                 size_t& suppressed, size_t* stale = nullptr,
                                 const LookedFor& lookedFor = {});

// The findings the baseline covers: what a baseline keeps when it may only shrink.
std::vector<Finding> knownFindings(const LintReport& report, const Baseline& baseline);

// The baseline an update writes, as a JSON report: `kept` (today's findings, or those `old`
// covered) and the entries of `old` this run did not look for, as they were. `stale`, when
// given, receives how many entries of `old` the run looked for and no longer found.
std::string updatedBaseline(const LintReport& report, const std::vector<Finding>& kept,
                            const Baseline& old, const LookedFor& lookedFor,
                            size_t* stale = nullptr);

// Counts per check, for every check that ran.
std::map<std::string, size_t> countsPerCheck(const LintReport& report,
                                             const std::vector<Finding>& shown);

// "FILE:LINE: CHECK: MESSAGE" per finding ("FILE: CHECK: MESSAGE" when it names no line), then the
// summary line.
std::string lintText(const LintReport& report, const std::vector<Finding>& shown, size_t suppressed,
                     std::optional<size_t> stale = std::nullopt);
// The summary line that ends the text report: checks run, findings per check, suppressed, and,
// for a run with a baseline, its stale entries.
std::string lintSummary(const LintReport& report, const std::vector<Finding>& shown,
                        size_t suppressed, std::optional<size_t> stale = std::nullopt);
// {"files": {kind: path}, "findings": [{check, file, line, record, id, message, identity}],
//  "summary": {"checks": {check: count}, "total": n, "suppressed": n}}; absent line, record and
// id are null; identity is findingIdentity's.
std::string lintJson(const LintReport& report, const std::vector<Finding>& shown,
                     size_t suppressed);

// A JSON string literal of UTF-8 text.
std::string jsonString(std::string_view text);

} // namespace aethrian
