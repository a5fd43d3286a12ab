#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace aethrian {

// The files git hands to the record-aware drivers.
inline constexpr std::string_view kRecordFilePatterns[] = {"npcdata*.txt", "itemdata*.txt",
                                                           "skilldata*.txt"};

// `existing` (a .gitattributes file's bytes) with a "<pattern> diff=aethrian merge=aethrian" line
// appended for every pattern that lacks one; the lines added go to `added`. The existing bytes
// stay as they are: the lines are appended in the file's encoding (UTF-16 with its byte order
// included) and line end. Nothing added: the bytes as they were, so a second set-up changes
// nothing.
std::string withAttributeLines(std::string_view existing, std::vector<std::string>& added);

// What a shell should run to start `program`, quoted for sh (git runs drivers through one).
std::string shellQuoted(std::string_view program);

// The configuration that names the drivers: (key, value) pairs.
std::vector<std::pair<std::string, std::string>> gitDriverConfig(const std::string& program);

// `git setup`: the attributes of the current work tree's top folder and the drivers'
// configuration, in the repository or (`global`) the user's git configuration. Only what is
// missing or different is written. A .gitattributes or configuration file that is a symbolic
// link is an expected problem, found before anything is written. Returns one line per item
// saying what was done. `program` is the CLI's own path, which the configuration runs.
std::vector<std::string> setupGit(const std::string& program, bool global);

} // namespace aethrian
