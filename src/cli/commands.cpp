/*
 * Builds, once, the table of every command the program accepts: its name of one or more words, the
 * function that runs it, its operand text, its option specs and its help text. The small builders
 * below set each OptionSpec's Shown mode and group, and usageOf turns those into the command's
 * usage line. Most entries are written out in place; one "check" entry per registry check that
 * names a command is added between "check duplicates" and "pch generate". The usage of every entry
 * is derived from its options last of all, so the usage text always follows the option lists.
 */
#include "cli/commandfns.h"
#include "lint/checkregistry.h"

#include <string>
#include <utility>

namespace aethrian::cli {

namespace {

// The options of the table below, by how the usage line shows them.
// One the command cannot do without: "--column X".
OptionSpec need(std::string name, std::string values = "", ValueKind kind = ValueKind::Text) {
    // The group member is not given, so it keeps its default, and usageOf prints the option on its
    // own unless alternative() sets a group later.
    return {std::move(name), std::move(values), false, kind, Shown::Required};
}
// One that may be left out: "[--kind K]".
OptionSpec may(std::string name, std::string values = "", ValueKind kind = ValueKind::Text) {
    // Built like need() except that it is shown in brackets; with empty values it is a bare flag
    // such as "--force".
    return {std::move(name), std::move(values), false, kind, Shown::Optional};
}
// One that may be given again, each use adding its values: "[--skip CHECK]...".
OptionSpec many(std::string name, std::string values) {
    // The third member is set to true here, unlike need() and may(), and the kind is always Text.
    return {std::move(name), std::move(values), true, ValueKind::Text, Shown::Repeated};
}
// One of the alternatives of `group`.
OptionSpec alternative(int group, OptionSpec option) {
    // usageOf joins only neighbouring options of one nonzero group, so alternatives must sit next
    // to each other in an option list.
    option.group = group;
    return option;
}
// --where COND, repeatable: a record must pass every condition.
OptionSpec where(int group = 0) {
    // Shown Optional rather than Repeated: the "..." comes from the values text, giving "[--where
    // COND...]", and with group 1 it joins a preceding --row alternative.
    return {"--where", "COND...", true, ValueKind::Text, Shown::Optional, group};
}
OptionSpec out() {
    // Every command that writes a file takes it as a required "-o OUT", printed without brackets.
    return need("-o", "OUT");
}

// add-drop's and add-spoil's: the same dialog's boxes, one list or the other.
std::vector<OptionSpec> addDropOptions() {
    // The --row alternative is followed directly by where(1), both in group 1, so the usage reads
    // "[--row R | --where COND...]".
    return {need("--item", "NAME"),
            may("--min", "V A B", ValueKind::Number),
            may("--max", "V A B", ValueKind::Number),
            may("--chance", "V A B", ValueKind::Number),
            may("--min-level", "N", ValueKind::Whole),
            may("--kind", "K"),
            may("--clan", "C"),
            may("--percent", "P", ValueKind::Whole),
            may("--seed", "S", ValueKind::Whole),
            alternative(1, may("--row", "R")),
            where(1),
            out()};
}

std::string bare(const OptionSpec& option) {
    // For example "--item NAME", or "--force" alone when the spec has no values.
    return option.values.empty() ? option.name : option.name + " " + option.values;
}

// The usage line of `command`: its name, its operands and every option of its entry, in the
// entry's order. Alternatives share one pair of brackets; two read with spaces around the bar,
// more without, which keeps a long list of them on a line.
std::string usageOf(const Command& command) {
    std::string line = command.name;
    if (!command.operands.empty())
        line += " " + command.operands;
    const std::vector<OptionSpec>& options = command.options;
    // Each pass handles one run of options: either a single option, or the neighbouring options of
    // one nonzero group, and `i` then jumps past the run.
    for (size_t i = 0; i < options.size();) {
        const OptionSpec& first = options[i];
        size_t end = i + 1;
        // Group 0 never extends a run, so ungrouped options stay separate even when they are next
        // to each other.
        while (first.group != 0 && end < options.size() && options[end].group == first.group)
            ++end;
        const bool required = first.shown == Shown::Required;
        line += ' ';
        // Only a lone required option prints bare, as in "--column X". Any optional, repeated or
        // grouped run gets brackets.
        if (end - i == 1 && required) {
            line += bare(first);
        } else {
            // For change's five group-2 options the bar has no spaces, as in "(--add V|--subtract
            // V|--multiply V|--divide V|--warp FROM TO)". The two of add-drop get " | ".
            const char* bar = end - i == 2 ? " | " : "|";
            // The run's first option decides the brackets: parentheses when it is required and
            // grouped, square brackets otherwise.
            line += required && first.group != 0 ? '(' : '[';
            for (size_t k = i; k < end; ++k)
                line += (k == i ? "" : bar) + bare(options[k]);
            line += required && first.group != 0 ? ')' : ']';
            // For example many("--skip", "CHECK") prints "[--skip CHECK]...".
            if (first.shown == Shown::Repeated)
                line += "...";
        }
        i = end;
    }
    return line;
}

// The "check" command of a registry entry: usage and help are the entry's.
Command checkCommand(const CheckEntry& check) {
    // Registry entries carry only the second word, so the table name gets the "check " prefix that
    // dispatch matches against two arguments.
    const std::string name = std::string("check ") + check.command;
    // The operand part is whatever follows the name and one separator in this usage. If the usage
    // is no longer than the name, the operands are empty.
    const std::string usage = commandUsageOf(check);
    // The option list is empty, so the usage rebuilt later is the name plus these operands only.
    // The last member points at the registry entry, which run() passes on in the Context.
    return {name, runCheckCommand, usage.size() > name.size() ? usage.substr(name.size() + 1) : "",
            {},   check.help,      &check};
}

} // namespace

// Callers keep pointers and C strings into this vector, such as the usage that run() passes in the
// Context. That is sound because the vector is a function-local static built only once.
const std::vector<Command>& commands() {
    // The initialiser runs on the first call only, and C++ guarantees it is not run twice even if
    // threads call at once.
    static const std::vector<Command> all = [] {
        // The order here is the order of the --help listing, and the order in which partial names
        // such as "check" list their members.
        std::vector<Command> list{
            {"convert",
             runConvert,
             "npc|item|pet FILE",
             {out()},
             "Loads an npcdata, itemdata or pet data FILE as the editor does and writes it to "
             "OUT as \"Save as\" does. Records whose fields are out of the first record's order "
             "are reported on stderr."},
            {"rates",
             runRates,
             "NPCDATA",
             {},
             "Reads the rates of the npcdata file NPCDATA from its three reference monsters and "
             "prints the NPCData Checker's fifteen results as a table."},
            {"compare",
             runCompare,
             "npc|item|skill FIRST [SECOND]",
             {may("--only-differences"), may("--show-missing"), may("--x-rate")},
             "Compares the npcdata, itemdata or skilldata file FIRST with SECOND record by "
             "record and prints the result grid, then the names SECOND lacks; without SECOND, or "
             "with no file at that path, lists FIRST alone (Watch). --only-differences keeps the "
             "records that differ, --show-missing adds the records SECOND lacks, --x-rate (npc "
             "only) shows the ratios of FIRST over SECOND."},
            {"change",
             runChange,
             "FILE",
             {may("--kind", "npc|item|pet|skill"), need("--column", "X"),
              alternative(1, may("--row", "R")), where(1),
              alternative(2, need("--add", "V", ValueKind::Number)),
              alternative(2, need("--subtract", "V", ValueKind::Number)),
              alternative(2, need("--multiply", "V", ValueKind::Number)),
              alternative(2, need("--divide", "V", ValueKind::Number)),
              alternative(2, need("--warp", "FROM TO", ValueKind::Number)),
              may("--smart", "LOW HIGH", ValueKind::Number), may("--adena-only"), out()},
             "Adds to, subtracts from, multiplies or divides the numbers of column X of the "
             "npcdata FILE (or the itemdata, pet data or skilldata file --kind names; only row R "
             "with --row), or warps them from rate FROM to rate TO, and writes the result to OUT. "
             "NPC drop-list columns change their chances; --adena-only changes the adena amounts "
             "instead; --smart leaves values outside LOW..HIGH as they are. With --where "
             "(repeatable) only the records that pass every condition change."},
            {"add-drop", runAddDrop, "FILE", addDropOptions(),
             "Adds a drop of item NAME to the npcdata FILE and writes it to OUT: to row R with "
             "--row, otherwise to every NPC of at least level N, of type K and clan C that wins "
             "a draw of P percent (--seed makes the draw repeatable). Each of --min, --max and "
             "--chance is V + A x level + B x level squared. With --where a record must also pass "
             "every condition."},
            {"add-spoil", runAddSpoil, "FILE", addDropOptions(),
             "As add-drop, but the entry {[NAME];min;max;chance} goes into the flat spoil list "
             "(corpse_make_list) instead of a new group of the grouped list."},
            {"remove-drop",
             runRemoveDrop,
             "FILE",
             {need("--item", "NAME"), where(), out()},
             "Removes every drop entry naming item NAME from the drop lists of the npcdata FILE "
             "(only in the records that pass every --where) and writes it to OUT. A group left "
             "without entries goes with its group chance; an emptied list is written {}."},
            {"sort",
             runSort,
             "FILE",
             {need("--kind", "npc|item"), need("--column", "X"), out()},
             "Sorts the npcdata or itemdata FILE by column X, as the editor's sort does, and "
             "writes it to OUT."},
            {"round",
             runRound,
             "FILE",
             {may("--kind", "npc|item|pet|skill"), need("--column", "X"), where(), out()},
             "Rounds the numbers of column X of the npcdata FILE (or the file --kind names) to "
             "whole numbers (only in the records that pass every --where) and writes it to OUT."},
            {"correct-drops",
             runCorrectDrops,
             "NPCDATA",
             {where(), out()},
             "Scales the shares of every drop group of NPCDATA whose shares sum over 100 (the "
             "groups \"check drop-group-shares\" lists) to sum exactly 100, with at most four "
             "decimals, the rounding rest on the group's largest share; logs each group changed "
             "and writes the file to OUT. Only the records that pass every --where."},
            {"fill",
             runFill,
             "FILE",
             {may("--kind", "npc|item|pet|skill"), need("--column", "X"), need("--text", "T"),
              where(), out()},
             "Sets every cell of column X of the npcdata FILE (or the file --kind names; only in "
             "the records that pass every --where) to the text T and writes it to OUT. X is name, "
             "type, id, a field's key or a grid position; a text no cell of X may hold (a line "
             "break, a [ or ] in a name, a drop list that no longer reads as one) is refused "
             "and nothing is written."},
            {"select",
             runSelect,
             "FILE",
             {where(), may("--columns", "F,F,..."), may("--format", "tsv|json|count")},
             "Prints the records of the npcdata, itemdata, pet data or skilldata FILE that pass "
             "every --where: Name, Type, ID and every field, or the fields --columns names; as "
             "tab-separated lines under a header line (tsv, the default), as one JSON object a "
             "line (json), or only their number (count)."},
            {"drops",
             runDrops,
             "NPCDATA",
             {where(), may("--item", "NAME"), may("--format", "tsv|json|count")},
             "Prints one line per drop entry of the NPCs of NPCDATA that pass every --where (only "
             "the entries naming the item NAME with --item): id, name, level, the list (drop, "
             "spoil, extra or multi), the group and its chance (none in the flat spoil list), the "
             "item, min, max, its chance or share as written and the chance per kill in percent "
             "(group chance x share / 100). A list that does not read as a drop list is named on "
             "stderr and the exit status is 1."},
            {"export sqlite",
             runExportSqlite,
             "DIR",
             {out(), may("--force")},
             "Writes the server files found in DIR (as lint finds them, and petdata.txt) as the "
             "SQLite database OUT: the tables npc, item, skill and pet (name, type, id and a text "
             "column per field, plus <key>_n numbers where every value of a column reads as one), "
             "drops (the rows of the drops command), unread (the lists that do not read), spawn, "
             "npc_pch, item_pch, skill_pch, npcname, itemname, skillname and source (file, row, "
             "line and record of every other table's source). OUT is written whole or not at "
             "all; an existing OUT is replaced only with --force."},
            {"query",
             runQueryCommand,
             "DIR|DB SQL",
             {may("--format", "tsv|json|csv|count"), may("--timeout", "S", ValueKind::Number),
              may("--limit", "N", ValueKind::Whole)},
             "Runs one read-only SQL statement on the tables export sqlite makes of the server "
             "files in DIR (built in memory), or on the database file DB it wrote, and prints the "
             "result under a header line: tab-separated (tsv, the default), as CSV (RFC 4180), "
             "one JSON object a line (json), or only the number of rows (count). A statement "
             "that would write, attach or load anything is refused; it stops after S seconds "
             "(default 30) and prints at most N rows."},
            {"check duplicates",
             runCheckDuplicates,
             "npc|item FILE",
             {},
             "Lists the records of the npcdata or itemdata FILE that share their name (case "
             "ignored) or their ID with another record."},
        };
        // The registry's checks follow "check duplicates", in its order.
        for (const CheckEntry& check : checkRegistry())
            if (check.command)
                list.push_back(checkCommand(check));
        // Appended after the registry checks, so these commands come after every "check" command
        // in the listing.
        list.insert(
            list.end(),
            {
                {"pch generate",
                 runPchGenerate,
                 "npc|item FILE",
                 {out()},
                 "Writes the NPC_PCH or ITEM_PCH index of the npcdata or itemdata FILE to OUT."},
                {"pch compare",
                 runPchCompare,
                 "FIRST SECOND",
                 {},
                 "Compares the index file FIRST with the reference SECOND and lists the names of "
                 "FIRST that SECOND lacks, holds twice or registers under another ID."},
                {"export-php",
                 runExportPhp,
                 "weapongrp|etcitemgrp|itemname FILE",
                 {need("--first-id", "N", ValueKind::Whole)},
                 "Prints the client dump FILE (weapongrp, etcitemgrp or itemname) as PHP array "
                 "lines, numbering them from ID N."},
                {"skills sort",
                 runSkillsSort,
                 "skilldata|skillname FILE",
                 {out()},
                 "Sorts the skilldata or skillname FILE by skill identifier and level, lists the "
                 "duplicates and writes the sorted file to OUT."},
                {"skills find",
                 runSkillsFind,
                 "pch|grp|name SKILLDATA OTHER",
                 {},
                 "Lists the skills of SKILLDATA that OTHER (a skill_pch, skillgrp or skillname "
                 "file) "
                 "lacks."},
                {"duals",
                 runDuals,
                 "ITEMDATA",
                 {need("--main", "R"), need("--second", "R"), need("--id", "NEWID"),
                  may("--grade", "G"), may("--ss", "N", ValueKind::Whole),
                  may("--sps", "N", ValueKind::Whole), out()},
                 "Makes a dual weapon from the weapons in rows R of --main and --second of "
                 "ITEMDATA, "
                 "gives it the item ID NEWID, appends it and writes the file to OUT. --grade, --ss "
                 "and --sps replace the grade and the soulshot and spiritshot counts computed from "
                 "the two weapons."},
                {"textconv",
                 runTextconv,
                 "FILE",
                 {},
                 "Prints the npcdata, itemdata or skilldata FILE as UTF-8 text with one line per "
                 "field, "
                 "each naming its record, so git's line diff shows the fields that changed. Other "
                 "files "
                 "print line for line. Control characters other than TAB print escaped, as diff's "
                 "and "
                 "merge's do."},
                {"diff",
                 runDiff,
                 "OLD NEW",
                 {},
                 "Reports the records added to, removed from and changed between the record files "
                 "OLD "
                 "and NEW, each changed field with both values and drop lists entry by entry. Exit "
                 "0 "
                 "when equal, 1 when they differ, 2 on an error. git's external diff forms are "
                 "accepted "
                 "too (seven or nine arguments, exit 0 either way, and the unmerged path alone "
                 "when git "
                 "runs it); any other number of arguments is a usage error, exit 1."},
                {"merge",
                 runMerge,
                 "BASE OURS THEIRS",
                 {out(), may("--name", "PATH")},
                 "Merges the changes OURS and THEIRS made to BASE record by record and field by "
                 "field "
                 "and writes OUT as the editor saves; a field both changed differently is marked "
                 "(ours <> theirs) and named on stderr, exit 1. Serves as git's merge driver."},
                {"git setup",
                 runGitSetup,
                 "",
                 {may("--global")},
                 "Sets up the current git work tree (or, with --global, the user's configuration) "
                 "to "
                 "diff and merge record files with this program; running it again changes nothing. "
                 "Lines "
                 "missing from an existing .gitattributes are appended in its own encoding and "
                 "line "
                 "ends; a .gitattributes or configuration file that is a symbolic link is "
                 "refused."},
                {"apply",
                 runApply,
                 "RECIPE",
                 {need("--in", "DIR"), alternative(1, need("--out", "DIR")),
                  alternative(1, need("--in-place")), may("--dry-run"), may("--check"),
                  may("--strict")},
                 "Runs the steps of the TOML RECIPE in order on the record files of DIR (found by "
                 "their usual names) and writes every changed file under --out at the same path, "
                 "or back in place. A changed file keeps every byte no step changed (comments, "
                 "blank lines, encoding, line ends, unchanged records and fields). All files are "
                 "written or none: nothing is written when a step or a write fails (exit 2), and "
                 "a target reached through a link out of the folder is refused. --in-place locks "
                 "DIR: a second run meanwhile is refused, as is a file changed since it was read. "
                 "One report line per step on stderr; a step that matches no record or changes "
                 "nothing is a warning, with --strict an error (exit 1, nothing written). "
                 "--dry-run writes nothing and prints the record diff of each changed file; "
                 "--check writes nothing and exits 1 naming the files that differ from what "
                 "applying would write (stale) and the record files under --out it would not "
                 "write (extra)."},
                {"recipe check",
                 runRecipeCheck,
                 "RECIPE",
                 {may("--in", "DIR")},
                 "Reads the TOML RECIPE and reports every mistake with its line and column, "
                 "without applying it; with --in, also that every file, column and condition it "
                 "names exists in the record files of DIR. Exit 0 when it would run, 1 when not, "
                 "2 on an error."},
                {"lint",
                 runLint,
                 "DIR [FILE...]",
                 {many("--file", "KIND=PATH"),
                  may("--format", "text|json|sarif|gitlab|github|junit"), many("--skip", "CHECK"),
                  may("--baseline", "JSON"), may("--update-baseline", "JSON"),
                  may("--config", "TOML"), may("--fail-on", "error|warning|info"),
                  may("--allow-empty")},
                 "Checks a whole server folder in one run: finds its record and side files by "
                 "their usual names, runs every check whose files are present and prints each "
                 "finding as FILE:LINE: CHECK: MESSAGE, or as JSON, SARIF, a Code Quality report, "
                 "workflow commands or JUnit XML; control characters in names and messages are "
                 "shown escaped. A link out of DIR is not read: the finding outside-folder names "
                 "it. DIR/aethrian-lint.toml (or --config) chooses the checks (select, ignore, "
                 "[[per-path]] ignores) and their [severity]. Exit 1 when a finding of severity "
                 "error remains (or of warning or info with --fail-on), else 0; 2 on an error (a "
                 "folder, file or configuration that cannot be read, or no server file found "
                 "unless --allow-empty is given); --baseline hides the findings of an earlier JSON "
                 "report and counts its entries no longer found; --update-baseline writes this "
                 "run's findings as the new baseline (only those the --baseline covered, when "
                 "one is given)."},
            });
        // The usage lines are made after all entries exist, the checks included, so no entry sets
        // its own usage.
        for (Command& command : list)
            command.usage = usageOf(command);
        return list;
    }();
    return all;
}

} // namespace aethrian::cli
