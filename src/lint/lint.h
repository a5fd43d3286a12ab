#pragma once

#include "app/finding.h"
#include "app/progress.h"
#include "checks/outliers.h"

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace aethrian {

// The whole-server check: every check whose input files are present, over files read once, with
// each finding located at the file line and record it concerns.

// The kinds of server file, by their usual base names ("npcdata", "npc_pch", ...), in a fixed
// order.
const std::vector<std::string>& serverFileKinds();
// kind -> path.
using ServerFiles = std::map<std::string, std::string>;

// A finding's identity, the same whatever the order of the records and lines: a hash (16 hex
// digits, FNV-1a, so the same on every machine) of its check, its file's kind and what it is
// about (`about`, else its record's name and ID and what the check says of it: its values in the
// check's own words, which is what earlier baselines and fingerprints hashed, so they keep
// matching), never its line or row, nor anything read back out of a text. The baseline and the
// CI reports' fingerprints compare runs by it.
std::string findingIdentity(const Finding& finding);

// What a folder's search found: the files to read, and a finding for each server file it would
// not read (a link that leads out of the folder, check "outside-folder").
struct ServerSearch {
    ServerFiles files;
    std::vector<Finding> refused;
    std::string root; // the folder searched, as given
};

// The server files in `dir` and its sub-folders: a file named "<kind>.txt", any letter case. Where
// a kind occurs more than once, the one nearest the top wins, then the first by path, so the choice
// does not depend on the order the folder lists them. Hidden folders (".git") and links to folders
// are not searched. Paths are `dir` joined with the path inside it, also for a link. A folder that
// does not exist is an expected problem; a folder that cannot be listed (out of descriptors, a
// path too long) or a server file that cannot be opened (a dangling or looping link, a device) is
// an OperationError naming it, so a search never passes by seeing less.
// `kinds` are the base names looked for (the recipes look for their record files, pet data too).
ServerSearch searchServerFolder(const std::string& dir,
                                const std::vector<std::string>& kinds = serverFileKinds());
// searchServerFolder's files; what it refused is left out.
ServerFiles findServerFiles(const std::string& dir);
// The kind a file name stands for: the longest kind name it contains, any letter case; "" for none.
std::string serverFileKindOf(std::string_view path);

// `file`'s path inside the linted folder `root` ("/" between its parts), or `file` itself when it
// lies outside or there is no folder.
std::string pathInFolder(const std::string& root, const std::string& file);

// The checks it runs are the registry's (lint/checkregistry.h), by their stable names.
bool isLintCheck(std::string_view name);

// A check an operator writes in the lint's configuration: every record of `file` that passes all
// of `where` is one finding, its message made from `message` with "{field}" replaced by the
// record's cell ("{name} ({id}) gives {acquire_exp_rate} experience").
// A rule may instead give `sql`, one read-only SELECT on the server's tables (query/serverdb.h):
// each row it returns is a finding at the record its `source` column names, "{column}" in the
// message replaced by the row's value of that result column. It runs when `file` is present; a
// row whose source names no record is a finding on `file` without a line.
struct CustomRule {
    std::string name; // the check name its findings carry; never a built-in one
    std::string file; // npcdata, itemdata or skilldata
    std::vector<std::string> where;
    std::string message;
    Severity severity = Severity::Error;
    std::string origin;   // "aethrian-lint.toml:12:1", where the rule was written
    std::string sql = ""; // "" for a rule of conditions
};

struct LintReport {
    std::string root; // the folder linted, as given; "" when the files were named one by one
    ServerFiles files;
    std::vector<std::string> checksRun; // in the order they ran
    std::vector<Finding> findings;      // sorted by file, then line
    bool halted = false;                // stopped by the halt flag before every check ran
};

// Reads every file of `files` once and runs every check not in `skip` whose inputs are present.
// A file that cannot be read ends the whole run (OperationError / ExpectedProblem; a path that is
// not a regular file is refused before it is opened); a check that ends with an error on the data
// (a number that does not read) reports that error as its finding.
// `progress` hears update(files read, files and tables) while the files are read and
// update(checks run, checks) between the checks; an answer false stops the run before the next
// check (`halted`). `outliers` holds the outliers check's thresholds.
// `rules` are the configuration's own checks, run after the built-in ones on the tables they name
// (one not in `skip` whose file is present), their findings carrying the rule's name and severity.
LintReport lintServer(const ServerFiles& files, const std::set<std::string>& skip, char divider,
                      Progress* progress = nullptr, const OutlierSettings& outliers = {},
                      const std::vector<CustomRule>& rules = {});
// The same over a search's files, its refusals joining the findings.
LintReport lintServer(const ServerSearch& search, const std::set<std::string>& skip, char divider,
                      Progress* progress = nullptr, const OutlierSettings& outliers = {},
                      const std::vector<CustomRule>& rules = {});

} // namespace aethrian
