/*
 * Defines the one table of checks that the lint, the CLI and the editor's menus read, and the
 * lookups over it. Each entry's run is a plain function pointer that takes the entry itself and a
 * CheckRun. Shared adapters, the duplicates runner and the templates over a check function,
 * therefore read their table and side texts by the kinds their entry names. One-off checks use
 * captureless lambdas. The lookups scan the static vector in order and hand out pointers into it,
 * which stay valid for the rest of the program.
 */
#include "lint/checkregistry.h"

#include "checks/pch.h"
#include "editing/cleanup.h"
#include "editing/dropshares.h"

namespace aethrian {

namespace {

// Fetches npcdata through the front end's callback; every entry that uses it lists "npcdata" in
// its inputs, which the lint needs present before it runs the entry.
const Table& npc(const CheckRun& in) {
    return in.table("npcdata");
}

const Table& items(const CheckRun& in) {
    return in.table("itemdata");
}

// Shared by both duplicate entries: it reads the table named by the entry's subject, so npcdata
// and itemdata need no runner of their own.
void duplicates(const CheckEntry& self, const CheckRun& in) {
    TableEdit sorted = findDuplicates(in.table(self.subject), in.divider, *in.log);
    // The sorted-by-ID edit is handed over only when the front end set in.edit; otherwise it is
    // dropped and only the log lines remain.
    if (in.edit)
        *in.edit = std::move(sorted);
}

// A table (the first input) against a side text (the second), named when it is refused empty.
template <void (*check)(const Table&, const PaneLines&, Log&, std::string_view)>
void tableAgainstText(const CheckEntry& self, const CheckRun& in) {
    // Taking the check function as a template argument makes each instantiation an ordinary
    // function with no state, so it fits CheckEntry::run and there is one per check function.
    check(in.table(self.inputs[0]), in.pane(self.inputs[1]), *in.log, in.name(self.inputs[1]));
}

// The PCH kind is fixed per entry at compile time, so npc-pch and item-pch share this body with
// different index files.
template <PchKind kind> void pchPresence(const CheckEntry& self, const CheckRun& in) {
    checkPchPresence(in.table(self.inputs[0]), kind, in.pane(self.inputs[1]), *in.log,
                     in.name(self.inputs[1]));
}

// A find of the Skilldata text (the first input) in another (the second).
template <void (*find)(const PaneLines&, const PaneLines&, const SkillToolOutput&, std::string_view,
                       std::string_view)>
void skillFind(const CheckEntry& self, const CheckRun& in) {
    // Writes through in.out, so a front end that runs a skill find must set it; the Skilldata
    // text's name is passed as well, for a refusal of that text.
    find(in.pane(self.inputs[0]), in.pane(self.inputs[1]), *in.out, in.name(self.inputs[0]),
         in.name(self.inputs[1]));
}

} // namespace

const std::vector<CheckEntry>& checkRegistry() {
    using S = CheckSubject;
    // Built once, on the first call, and never changed afterwards. The designated initializers
    // must follow CheckEntry's member order, and the fields left out keep their defaults: no
    // action, no command, Error severity. field-order has no inputs and a null run because the
    // loads make its findings, so a runner has to skip calling it.
    static const std::vector<CheckEntry> checks{
        {.name = "field-order",
         .inputs = {},
         .subject = "",
         .subjectIs = S::Rows,
         .run = nullptr,
         .summary =
             "Record lines whose fields stand in another order than the file's first record."},
        {.name = "npc-duplicates",
         .inputs = {"npcdata"},
         .subject = "npcdata",
         .subjectIs = S::Rows,
         .run = duplicates,
         .action = "FindDuplicates2",
         .title = "Find Duplicates",
         .summary = "NPCs that share a name or an ID with another NPC."},
        {.name = "item-duplicates",
         .inputs = {"itemdata"},
         .subject = "itemdata",
         .subjectIs = S::Rows,
         .run = duplicates,
         .action = "Findduplicates1",
         .title = "Find duplicates",
         .summary = "Items that share a name or an ID with another item."},
        {.name = "drop-numbers",
         .inputs = {"npcdata"},
         .subject = "npcdata",
         .subjectIs = S::Rows,
         .run = [](const CheckEntry&,
                   const CheckRun& in) { findDropNumberErrors(npc(in), in.divider, *in.log); },
         .action = "CheckifallIAexsists1",
         .title = "Find drop number errors",
         .command = "drop-numbers",
         .help = "Lists the drop entries of NPCDATA with an amount below 1 (wrong values) or a "
                 "chance below 0.1 (poor drops).",
         .summary = "Drop entries with an amount below 1 (errors) or a chance below 0.1 (poor "
                    "drops, warnings)."},
        {.name = "drop-group-shares",
         .inputs = {"npcdata"},
         .subject = "npcdata",
         .subjectIs = S::Rows,
         .run = [](const CheckEntry&,
                   const CheckRun& in) { checkDropGroupShares(npc(in), in.divider, *in.log); },
         .title = "Find drop groups over 100%",
         .command = "drop-group-shares",
         .help = "Lists the drop groups of NPCDATA whose entries' shares sum over 100: a draw "
                 "that cannot be made (under 100 the rest of the draw gives nothing). "
                 "correct-drops scales them to 100.",
         .summary = "Drop groups whose entries' shares sum over 100."},
        {.name = "items-exist",
         .inputs = {"npcdata", "itemdata"},
         .subject = "npcdata",
         .subjectIs = S::Rows,
         .run = [](const CheckEntry&,
                   const CheckRun& in) { checkItemsExist(npc(in), items(in), *in.log); },
         .action = "CheckifallitemsexistsinITEMData1",
         .title = "Check if all items exists in ITEMData",
         .command = "items-exist",
         .help = "Lists the items that the drop lists of NPCDATA name but ITEMDATA lacks.",
         .summary = "Items named in NPC drop lists that the item file lacks."},
        {.name = "items-not-dropped",
         .inputs = {"itemdata", "npcdata"},
         .subject = "itemdata",
         .subjectIs = S::Rows,
         .run = [](const CheckEntry&,
                   const CheckRun& in) { checkItemsNotDropped(items(in), npc(in), *in.log); },
         .action = "Showitemsnotused1",
         .title = "Show items not dropped/spoiled (check on NPCData)",
         .command = "not-dropped",
         .help = "Lists the items of ITEMDATA that no NPC of NPCDATA drops.",
         .summary = "Items that no NPC drops."},
        {.name = "monsters-exist",
         .inputs = {"npcpos", "npcdata"},
         .subject = "npcpos",
         .subjectIs = S::Lines,
         .run =
             [](const CheckEntry&, const CheckRun& in) {
                 // Reads the npcpos pane by its literal kind, not through self.inputs, so renaming
                 // that input kind means changing this line too.
                 checkMonstersExist(in.pane("npcpos"), npc(in), *in.log, in.name("npcpos"));
             },
         .action = "Checkifallmonstersexists1",
         .title = "Check if all monsters exists",
         .command = "monsters",
         .help = "Lists the NPCs that the npcpos file NPCPOS names but no NPC name of NPCDATA "
                 "contains (a part of a longer name counts as present).",
         .summary = "NPCs placed in npcpos that no NPC name contains."},
        {.name = "npcpos-npcs",
         .inputs = {"npcpos", "npcdata"},
         .subject = "npcpos",
         .subjectIs = S::Lines,
         .run =
             [](const CheckEntry&, const CheckRun& in) {
                 // The only entry here that passes the front end's progress callback; its CLI
                 // arguments come npcdata first through commandArgs, the reverse of inputs: "check
                 // npcpos NPCDATA NPCPOS".
                 checkNpcposNpcs(in.pane("npcpos"), npc(in), *in.log, in.progress,
                                 in.name("npcpos"));
             },
         .action = "FindifallnpcsinsideNPCPOSexists1",
         .title = "Find if all npcs inside NPCPOS exists",
         .command = "npcpos",
         .help = "Lists the NPCs that the npcpos file NPCPOS names but NPCDATA lacks, comparing "
                 "whole names.",
         .commandArgs = {"npcdata", "npcpos"},
         .summary = "NPCs placed in npcpos that the NPC file lacks."},
        {.name = "npcgrp",
         .inputs = {"npcdata", "npcgrp"},
         .subject = "npcdata",
         .subjectIs = S::Rows,
         .run = tableAgainstText<checkNpcgrp>,
         .action = "CheckpresenceinsideNPCPOS1",
         .title = "Check presence inside Client:npcgrp",
         .command = "npcgrp",
         .help = "Lists the NPCs of NPCDATA that the client dump NPCGRP lacks.",
         .summary = "NPCs that the client's npcgrp lacks."},
        {.name = "npcname",
         .inputs = {"npcdata", "npcname"},
         .subject = "npcdata",
         .subjectIs = S::Rows,
         .run = tableAgainstText<checkNpcname>,
         .action = "CheckpresenceinsideClientnpcname1",
         .title = "Check presence inside Client:npcname",
         .command = "npcname",
         .help = "Lists the NPCs of NPCDATA that the client dump NPCNAME lacks.",
         .summary = "NPCs that the client's npcname lacks."},
        {.name = "itemname",
         .inputs = {"itemdata", "itemname"},
         .subject = "itemdata",
         .subjectIs = S::Rows,
         .run = tableAgainstText<checkItemname>,
         .action = "CheckpresenceinsideClientitemname1",
         .title = "Check presence inside Client:itemname",
         .command = "itemname",
         .help = "Lists the items of ITEMDATA that the client dump ITEMNAME lacks.",
         .summary = "Items that the client's itemname lacks."},
        {.name = "grp",
         .inputs = {"itemdata", "weapongrp", "armorgrp", "etcitemgrp"},
         .subject = "itemdata",
         .subjectIs = S::Rows,
         .run =
             [](const CheckEntry&, const CheckRun& in) {
                 // Reads the three client dumps separately; sidesAsOne below has the front end
                 // refuse them only when all three are empty.
                 checkMergedGrp(items(in), in.pane("weapongrp"), in.pane("armorgrp"),
                                in.pane("etcitemgrp"), *in.log, in.name("weapongrp"),
                                in.name("armorgrp"), in.name("etcitemgrp"));
             },
         .action = "CheckpresenceinsideClient1",
         .title = "Check presence inside Client:WeaponGrp|ArmorGrp|EtcItemGrp (merged)",
         .command = "grp",
         .help = "Lists the items of ITEMDATA that none of the client dumps WEAPONGRP, ARMORGRP "
                 "and ETCITEMGRP holds.",
         .sidesAsOne = true,
         .summary = "Items that none of the client's weapongrp, armorgrp and etcitemgrp holds."},
        {.name = "npc-pch",
         .inputs = {"npcdata", "npc_pch"},
         .subject = "npcdata",
         .subjectIs = S::Rows,
         .run = pchPresence<PchKind::Npc>,
         .action = "CheckpresenceinsideNPCPCH1",
         .title = "Check presence inside NPC_PCH",
         .command = "npc-pch",
         .help = "Lists the NPCs of NPCDATA whose name the index file NPC_PCH lacks or holds "
                 "more than once.",
         .summary = "NPCs whose name the NPC index file lacks or holds more than once."},
        {.name = "item-pch",
         .inputs = {"itemdata", "item_pch"},
         .subject = "itemdata",
         .subjectIs = S::Rows,
         .run = pchPresence<PchKind::Item>,
         .action = "CheckpresenceinsideITEMPCH1",
         .title = "Check presence inside ITEM_PCH",
         .command = "item-pch",
         .help = "Lists the items of ITEMDATA whose name the index file ITEM_PCH lacks or holds "
                 "more than once.",
         .summary = "Items whose name the item index file lacks or holds more than once."},
        {.name = "skill-pch",
         .inputs = {"skilldata", "skill_pch"},
         .subject = "skilldata",
         .subjectIs = S::Lines,
         .run = skillFind<findInSkillPch>,
         .action = "FindallinsideSkillPCH1",
         .title = "Find all inside Skill_PCH",
         .summary = "Skills whose name the skill index file lacks."},
        {.name = "skillgrp",
         .inputs = {"skilldata", "skillgrp"},
         .subject = "skilldata",
         .subjectIs = S::Lines,
         .run = skillFind<findInSkillLines>,
         .action = "FindallinsideSkillgrp1",
         .title = "Find all inside Skillgrp",
         .summary = "Skills that the client's skillgrp lacks."},
        {.name = "skillname",
         .inputs = {"skilldata", "skillname"},
         .subject = "skilldata",
         .subjectIs = S::Lines,
         .run = skillFind<findInSkillLines>,
         .action = "FindallinsideSkillname1",
         .title = "Find all inside Skillname",
         .summary = "Skills that the client's skillname lacks."},
        {.name = "outliers",
         .inputs = {"npcdata"},
         .subject = "npcdata",
         .subjectIs = S::Rows,
         .run = [](const CheckEntry&,
                   const CheckRun& in) { findOutliers(npc(in), in.outliers, *in.log); },
         .command = "outliers",
         .help = "Lists the NPCs of NPCDATA whose experience, skill points or adena stand far "
                 "from the median of the NPCs of their type within two levels (a typo such as a "
                 "zero too many).",
         .summary = "NPC experience, skill points and adena far from those of NPCs like them.",
         .severity = Severity::Warning}};
    // Returns a reference to the static, which findCheck and findCheckByAction rely on when they
    // hand out element pointers.
    return checks;
}

const CheckEntry* findCheck(std::string_view name) {
    // Exact, case-sensitive match, the first in registry order; an unknown name gives nullptr.
    for (const CheckEntry& c : checkRegistry())
        if (name == c.name)
            return &c;
    return nullptr;
}

std::string checkSummary(std::string_view name) {
    // Registry entries are tried first; "outside-folder" is a finding the lint makes without an
    // entry, so its summary is kept here; any other name gives an empty string.
    if (const CheckEntry* c = findCheck(name))
        return c->summary;
    if (name == "outside-folder")
        return "Server files that are links leading out of the linted folder, which are not read.";
    return {};
}

Severity defaultSeverity(std::string_view check) {
    const CheckEntry* c = findCheck(check);
    // An unknown name, "outside-folder" among them, falls back to Error, the same default that
    // CheckEntry gives.
    return c ? c->severity : Severity::Error;
}

const CheckEntry* findCheckByAction(std::string_view action) {
    for (const CheckEntry& c : checkRegistry())
        if (c.action && action == c.action)
            return &c;
    return nullptr;
}

const std::vector<const char*>& commandArgsOf(const CheckEntry& check) {
    // In this registry only npcpos-npcs sets commandArgs; every other entry's arguments are its
    // inputs in order.
    return check.commandArgs.empty() ? check.inputs : check.commandArgs;
}

std::string commandUsageOf(const CheckEntry& check) {
    // Needs an entry whose command is set; the duplicates, field-order and skill entries have
    // none.
    std::string usage = std::string("check ") + check.command;
    for (const char* kind : commandArgsOf(check)) {
        usage += ' ';
        // Capitalises ASCII letters only, leaving '_' and digits as they are: items-exist gives
        // "check items-exist NPCDATA ITEMDATA", and item-pch gives "check item-pch ITEMDATA
        // ITEM_PCH".
        for (const char* c = kind; *c; ++c)
            usage += *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c;
    }
    return usage;
}

} // namespace aethrian
