#pragma once

#include "lint/customrule.h"
#include "lint/lint.h"

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace aethrian {

// The lint's configuration: which checks run, where their findings count, how much each matters,
// and the outliers check's thresholds. Read from "aethrian-lint.toml" in the linted folder or a
// file named on the command line; every key it does not know is an error, never ignored, so a
// typo cannot switch a check off unnoticed.

inline constexpr const char* kLintConfigName = "aethrian-lint.toml";

// Findings of `ignore`'s checks in the files whose path inside the folder matches `pattern`
// ("custom/*": "*" and "?" as in a shell, "*" also across "/").
struct PathIgnore {
    std::string pattern;
    std::set<std::string> ignore;
};

struct LintConfig {
    std::optional<std::set<std::string>> select; // the checks that run; every one when absent
    std::set<std::string> ignore;
    std::vector<PathIgnore> perPath;
    std::map<std::string, Severity> severity; // a check's severity over its default
    OutlierSettings outliers;
    // The operator's own checks ([[rule]] tables), in the order written. They run unless ignored;
    // `select` chooses among the built-in checks.
    std::vector<CustomRule> rules;
};

// Reads a configuration's text; `source` names it in errors. Anything wrong (TOML that does not
// parse, an unknown key or check, a value of the wrong kind) is an ExpectedProblem
// "SOURCE:LINE:COLUMN: what is wrong".
LintConfig readLintConfig(std::string_view text, const std::string& source);

// The checks the configuration does not run: not selected, or ignored.
std::set<std::string> checksSkippedBy(const LintConfig& config);

// Drops the findings the configuration ignores (by check or by path inside `report.root`) and
// gives the rest their configured severities.
void applyLintConfig(const LintConfig& config, LintReport& report);

// Whether the run of `report` under `config` looked for findings like `f` (a baseline's entry):
// its check ran (the search's "outside-folder" runs unless the configuration leaves it out) and
// no per-path ignore covers its file. An entry it did not look for is kept, not "no longer found".
bool lookedFor(const LintConfig& config, const LintReport& report, const Finding& f);

// Whether a finding of this severity fails a run that fails on `failOn` and worse.
inline bool fails(Severity severity, Severity failOn) {
    return severity >= failOn;
}

} // namespace aethrian
