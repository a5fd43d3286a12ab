#pragma once

// The command functions the table in commands.cpp runs, declared once here: the table and each
// file that defines them include this header, so a definition that strays from CommandFn's
// signature fails to compile (missing-declarations, see CMakeLists.txt) instead of linking an
// overload nobody calls.
#include "cli/command.h"

#include <string>
#include <vector>

namespace aethrian::cli {

// tablecommands.cpp
int runConvert(Context& ctx, const std::vector<std::string>& args);

// ratescommands.cpp
int runRates(Context& ctx, const std::vector<std::string>& args);
int runCompare(Context& ctx, const std::vector<std::string>& args);

// editingcommands.cpp
int runChange(Context& ctx, const std::vector<std::string>& args);
int runAddDrop(Context& ctx, const std::vector<std::string>& args);
int runRemoveDrop(Context& ctx, const std::vector<std::string>& args);

// cleanupcommands.cpp
int runSort(Context& ctx, const std::vector<std::string>& args);
int runRound(Context& ctx, const std::vector<std::string>& args);
int runFill(Context& ctx, const std::vector<std::string>& args);
int runCheckDuplicates(Context& ctx, const std::vector<std::string>& args);

// selectcommand.cpp
int runSelect(Context& ctx, const std::vector<std::string>& args);
int runDrops(Context& ctx, const std::vector<std::string>& args);
int runAddSpoil(Context& ctx, const std::vector<std::string>& args);
int runCorrectDrops(Context& ctx, const std::vector<std::string>& args);

// querycommands.cpp
int runExportSqlite(Context& ctx, const std::vector<std::string>& args);
int runQueryCommand(Context& ctx, const std::vector<std::string>& args);

// checkcommands.cpp
// Runs the registry's check of ctx.check on the files its arguments name.
int runCheckCommand(Context& ctx, const std::vector<std::string>& args);
int runPchGenerate(Context& ctx, const std::vector<std::string>& args);
int runPchCompare(Context& ctx, const std::vector<std::string>& args);

// generatorcommands.cpp
int runExportPhp(Context& ctx, const std::vector<std::string>& args);
int runDuals(Context& ctx, const std::vector<std::string>& args);

// skillcommands.cpp
int runSkillsSort(Context& ctx, const std::vector<std::string>& args);
int runSkillsFind(Context& ctx, const std::vector<std::string>& args);

// vcscommands.cpp
int runTextconv(Context& ctx, const std::vector<std::string>& args);
int runDiff(Context& ctx, const std::vector<std::string>& args);
int runMerge(Context& ctx, const std::vector<std::string>& args);
int runGitSetup(Context& ctx, const std::vector<std::string>& args);

// recipecommands.cpp
int runApply(Context& ctx, const std::vector<std::string>& args);
int runRecipeCheck(Context& ctx, const std::vector<std::string>& args);

// lintcommand.cpp
int runLint(Context& ctx, const std::vector<std::string>& args);

} // namespace aethrian::cli
