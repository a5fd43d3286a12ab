#pragma once

#include "lint/lint.h"

#include <string>
#include <string_view>
#include <vector>

namespace aethrian {

// The whole-server check's report in the forms that review and CI tools read: SARIF for code
// scanning, the Code Quality report, workflow commands and a JUnit test report. Each is valid
// whatever bytes a file name, record name or message holds.

// Names of a severity: "error", "warning", "info".
const char* severityName(Severity severity);

// One fingerprint per finding of `shown`, in its order: its findingIdentity, never the line, so it
// stays when records are added above or sorted; equal findings are told apart by their order among
// themselves, so every one is unique.
std::vector<std::string> findingFingerprints(const std::vector<Finding>& shown);

// SARIF 2.1.0: one run, a rule per check, a result per finding, located by the path the other
// formats name (relative to the working folder; a file URI when absolute).
std::string lintSarif(const LintReport& report, const std::vector<Finding>& shown);
// The Code Quality report: a JSON array, an issue per finding.
std::string lintGitlab(const std::vector<Finding>& shown);
// A workflow command per finding ("::error file=F,line=N,title=CHECK::MESSAGE"), then `summary`.
std::string lintGithub(const std::vector<Finding>& shown, std::string_view summary);
// JUnit XML: a test suite per check, a failing test case per finding (named by its file, record
// and fingerprint, never its line; the failure gives the line), one passing case for a check that
// found nothing.
std::string lintJunit(const LintReport& report, const std::vector<Finding>& shown);

} // namespace aethrian
