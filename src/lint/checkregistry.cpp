#include "lint/checkregistry.h"

#include "checks/pch.h"
#include "editing/cleanup.h"

namespace aethrian {

namespace {

const Table& npc(const CheckRun& in) {
    return in.table("npcdata");
}

const Table& items(const CheckRun& in) {
    return in.table("itemdata");
}

void duplicatesOf(const CheckRun& in, std::string_view kind) {
    findDuplicates(in.table(kind), in.divider, *in.log);
}

void pchOf(const CheckRun& in, PchKind kind) {
    const char* pch = kind == PchKind::Npc ? "npc_pch" : "item_pch";
    checkPchPresence(in.table(kind == PchKind::Npc ? "npcdata" : "itemdata"), kind, in.pane(pch),
                     *in.log, in.name(pch));
}

void skillLinesOf(const CheckRun& in, const char* other) {
    findInSkillLines(in.pane("skilldata"), in.pane(other), *in.out, in.name("skilldata"),
                     in.name(other));
}

} // namespace

const std::vector<CheckEntry>& checkRegistry() {
    using S = CheckSubject;
    static const std::vector<CheckEntry> checks{
        {"field-order", {}, "", S::Rows, nullptr},
        {"npc-duplicates",
         {"npcdata"},
         "npcdata",
         S::Rows,
         [](const CheckRun& in) { duplicatesOf(in, "npcdata"); }},
        {"item-duplicates",
         {"itemdata"},
         "itemdata",
         S::Rows,
         [](const CheckRun& in) { duplicatesOf(in, "itemdata"); }},
        {"drop-numbers",
         {"npcdata"},
         "npcdata",
         S::Rows,
         [](const CheckRun& in) { findDropNumberErrors(npc(in), in.divider, *in.log); },
         nullptr,
         nullptr,
         "drop-numbers",
         "Lists the drop entries of NPCDATA with an amount below 1 (wrong values) or a chance "
         "below 0.1 (poor drops)."},
        {"items-exist",
         {"npcdata", "itemdata"},
         "npcdata",
         S::Rows,
         [](const CheckRun& in) { checkItemsExist(npc(in), items(in), *in.log); },
         "CheckifallitemsexistsinITEMData1",
         "Check if all items exists in ITEMData",
         "items-exist",
         "Lists the items that the drop lists of NPCDATA name but ITEMDATA lacks."},
        {"items-not-dropped",
         {"itemdata", "npcdata"},
         "itemdata",
         S::Rows,
         [](const CheckRun& in) { checkItemsNotDropped(items(in), npc(in), *in.log); },
         "Showitemsnotused1",
         "Show items not dropped/spoiled (check on NPCData)",
         "not-dropped",
         "Lists the items of ITEMDATA that no NPC of NPCDATA drops."},
        {"monsters-exist",
         {"npcpos", "npcdata"},
         "npcpos",
         S::Lines,
         [](const CheckRun& in) {
             checkMonstersExist(in.pane("npcpos"), npc(in), *in.log, in.name("npcpos"));
         },
         "Checkifallmonstersexists1",
         "Check if all monsters exists",
         "monsters",
         "Lists the NPCs that the npcpos file NPCPOS names but no NPC name of NPCDATA contains "
         "(a part of a longer name counts as present)."},
        {"npcpos-npcs",
         {"npcpos", "npcdata"},
         "npcpos",
         S::Lines,
         [](const CheckRun& in) {
             checkNpcposNpcs(in.pane("npcpos"), npc(in), *in.log, in.progress, in.name("npcpos"));
         },
         "FindifallnpcsinsideNPCPOSexists1",
         "Find if all npcs inside NPCPOS exists",
         "npcpos",
         "Lists the NPCs that the npcpos file NPCPOS names but NPCDATA lacks, comparing whole "
         "names.",
         {"npcdata", "npcpos"}},
        {"npcgrp",
         {"npcdata", "npcgrp"},
         "npcdata",
         S::Rows,
         [](const CheckRun& in) {
             checkNpcgrp(npc(in), in.pane("npcgrp"), *in.log, in.name("npcgrp"));
         },
         "CheckpresenceinsideNPCPOS1",
         "Check presence inside Client:npcgrp",
         "npcgrp",
         "Lists the NPCs of NPCDATA that the client dump NPCGRP lacks."},
        {"npcname",
         {"npcdata", "npcname"},
         "npcdata",
         S::Rows,
         [](const CheckRun& in) {
             checkNpcname(npc(in), in.pane("npcname"), *in.log, in.name("npcname"));
         },
         "CheckpresenceinsideClientnpcname1",
         "Check presence inside Client:npcname",
         "npcname",
         "Lists the NPCs of NPCDATA that the client dump NPCNAME lacks."},
        {"itemname",
         {"itemdata", "itemname"},
         "itemdata",
         S::Rows,
         [](const CheckRun& in) {
             checkItemname(items(in), in.pane("itemname"), *in.log, in.name("itemname"));
         },
         "CheckpresenceinsideClientitemname1",
         "Check presence inside Client:itemname",
         "itemname",
         "Lists the items of ITEMDATA that the client dump ITEMNAME lacks."},
        {"grp",
         {"itemdata", "weapongrp", "armorgrp", "etcitemgrp"},
         "itemdata",
         S::Rows,
         [](const CheckRun& in) {
             checkMergedGrp(items(in), in.pane("weapongrp"), in.pane("armorgrp"),
                            in.pane("etcitemgrp"), *in.log, in.name("weapongrp"),
                            in.name("armorgrp"), in.name("etcitemgrp"));
         },
         "CheckpresenceinsideClient1",
         "Check presence inside Client:WeaponGrp|ArmorGrp|EtcItemGrp (merged)",
         "grp",
         "Lists the items of ITEMDATA that none of the client dumps WEAPONGRP, ARMORGRP and "
         "ETCITEMGRP holds.",
         {},
         true},
        {"npc-pch",
         {"npcdata", "npc_pch"},
         "npcdata",
         S::Rows,
         [](const CheckRun& in) { pchOf(in, PchKind::Npc); },
         "CheckpresenceinsideNPCPCH1",
         "Check presence inside NPC_PCH",
         "npc-pch",
         "Lists the NPCs of NPCDATA whose name the index file NPC_PCH lacks or holds more than "
         "once."},
        {"item-pch",
         {"itemdata", "item_pch"},
         "itemdata",
         S::Rows,
         [](const CheckRun& in) { pchOf(in, PchKind::Item); },
         "CheckpresenceinsideITEMPCH1",
         "Check presence inside ITEM_PCH",
         "item-pch",
         "Lists the items of ITEMDATA whose name the index file ITEM_PCH lacks or holds more than "
         "once."},
        {"skill-pch",
         {"skilldata", "skill_pch"},
         "skilldata",
         S::Lines,
         [](const CheckRun& in) {
             findInSkillPch(in.pane("skilldata"), in.pane("skill_pch"), *in.out,
                            in.name("skilldata"), in.name("skill_pch"));
         },
         "FindallinsideSkillPCH1",
         "Find all inside Skill_PCH"},
        {"skillgrp",
         {"skilldata", "skillgrp"},
         "skilldata",
         S::Lines,
         [](const CheckRun& in) { skillLinesOf(in, "skillgrp"); },
         "FindallinsideSkillgrp1",
         "Find all inside Skillgrp"},
        {"skillname",
         {"skilldata", "skillname"},
         "skilldata",
         S::Lines,
         [](const CheckRun& in) { skillLinesOf(in, "skillname"); },
         "FindallinsideSkillname1",
         "Find all inside Skillname"},
    };
    return checks;
}

const CheckEntry* findCheck(std::string_view name) {
    for (const CheckEntry& c : checkRegistry())
        if (name == c.name)
            return &c;
    return nullptr;
}

const CheckEntry* findCheckByAction(std::string_view action) {
    for (const CheckEntry& c : checkRegistry())
        if (c.action && action == c.action)
            return &c;
    return nullptr;
}

const std::vector<const char*>& commandArgsOf(const CheckEntry& check) {
    return check.commandArgs.empty() ? check.inputs : check.commandArgs;
}

std::string commandUsageOf(const CheckEntry& check) {
    std::string usage = std::string("check ") + check.command;
    for (const char* kind : commandArgsOf(check)) {
        usage += ' ';
        for (const char* c = kind; *c; ++c)
            usage += *c >= 'a' && *c <= 'z' ? static_cast<char>(*c - 'a' + 'A') : *c;
    }
    return usage;
}

} // namespace aethrian
