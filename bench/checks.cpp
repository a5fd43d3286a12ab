// Cross-file checks at full size: 10,000 NPCs, 10,000 items, 20,000 npcpos lines, client dumps.
#include "datagen.h"
#include "harness.h"
#include "suites.h"

#include "checks/pch.h"
#include "checks/presence.h"
#include "checks/skilltools.h"
#include "records/document/tableio.h"

#include <functional>

namespace aethrian::bench {

namespace {

// Every input of the checks held in memory: the two tables, pane lines built from their cells, and
// the PCH lines generated from each table.
struct Sides {
    Table npc, items;
    std::vector<std::string> npcpos, npcgrp, npcname, itemname, grp;
    std::vector<std::string> npcPch, itemPch;
};

PaneLines view(const std::vector<std::string>& lines) {
    return PaneLines(lines.begin(), lines.end());
}

Sides makeSides(size_t records) {
    Sides s;
    // Both tables come from the generators with seed 42 and are split into lines before loading.
    LoadTable(splitRecordLines(generateNpcData(records, records, 42)), kNpcMarks, s.npc);
    LoadTable(splitRecordLines(generateItemData(records, 42)), kItemMarks, s.items);
    // Produces 2 * records lines whose rows cycle through 1..records via 1 + i % records. Every
    // 97th line (i = 0, 97, 194, …) names ghost_i instead of a table row's cell.
    for (size_t i = 0; i < 2 * records; ++i) // every NPC twice, some unknown
        s.npcpos.push_back(
            "npc_begin\t[" +
            (i % 97 == 0 ? "ghost_" + std::to_string(i) : s.npc.cell(1 + i % records, 1)) +
            "]\tpos=anywhere\ttotal=1\trespawn=60sec\tnpc_end");
    // Rows r = 50, 100, … are left out of both npcgrp and npcname, giving the checks rows that
    // have no entry there.
    for (size_t r = 1; r < s.npc.rowCount(); ++r) {
        if (r % 50 != 0) {
            // Each line takes the ID from column 3 and the name from column 1 of the same row.
            s.npcgrp.push_back("npcgrp_begin\tnpc_id=" + s.npc.cell(r, 3) + "\tnpc_name=[" +
                               s.npc.cell(r, 1) + "]\tnpcgrp_end");
            s.npcname.push_back("npcname_begin\tid=" + s.npc.cell(r, 3) +
                                "\tname=[x]\tnpcname_end");
        }
    }
    // The same rule applies to items: column 3 is the ID in both itemname and grp lines, and every
    // 50th row is skipped.
    for (size_t r = 1; r < s.items.rowCount(); ++r) {
        if (r % 50 != 0) {
            s.itemname.push_back("item_name_begin\tid=" + s.items.cell(r, 3) +
                                 "\tname=[x]\titem_name_end");
            s.grp.push_back("item_begin\tobject_id=" + s.items.cell(r, 3) + "\tobject_name=[" +
                            s.items.cell(r, 1) + "]\titem_end");
        }
    }
    // The log from generating the PCH lines is not read; only the lines are kept.
    VectorLog log;
    generatePch(s.npc, PchKind::Npc, s.npcPch, log);
    generatePch(s.items, PchKind::Item, s.itemPch, log);
    return s;
}

} // namespace

void runSkillSuite() {
    // 30,000 skill lines in shuffled order, every 100th missing from the other files.
    const size_t lines = 30000;
    std::vector<std::string> data, pch, grp;
    for (size_t i = 0; i < lines; ++i) {
        // 7919 shares no factor with 30,000 (2⁴·3·5⁴), so k takes every value 0..29,999 exactly
        // once, in a scrambled order. For example, i = 1 gives k = 7919, id 2639 and level 3.
        const size_t k = (i * 7919) % lines;
        // Each id covers three consecutive k, with levels 1 to 3.
        const std::string id = std::to_string(k / 3), level = std::to_string(k % 3 + 1);
        data.push_back("skill_begin\tskill_name = [s_" + std::to_string(k) + "]\tskill_id = " + id +
                       " \tlevel = " + level + " \toperate_type = A1 \tskill_end");
        // Lines with k % 100 == 0 (300 of 30,000) get no pch or grp entry.
        if (k % 100 != 0) {
            pch.push_back("[s_" + std::to_string(k) + "]\t=\t" + std::to_string(k));
            grp.push_back("skill_begin\tskill_id = " + id + " \tlevel = " + level + " \tskill_end");
        }
    }
    // Both callbacks take a string and do nothing, so no output is produced inside the timings.
    const SkillToolOutput quiet{[](const std::string&) {}, [](const std::string&) {}, {}, {}};
    printRow("skills: sort by ID and level", lines, 0,
             measure([&] { sortSkillLines(view(data), SkillPane::Skilldata, quiet); }), 0);
    printRow("skills: find inside Skill_PCH", lines, 0,
             measure([&] { findInSkillPch(view(data), view(pch), quiet); }), 0);
    printRow("skills: find inside Skillgrp", lines, 0,
             measure([&] { findInSkillLines(view(data), view(grp), quiet); }), 0);
}

void runChecksSuite(const std::string& /*dir*/) {
    runSkillSuite();
    // Sides is built once per size, outside the measured lambdas, so only the checks themselves
    // are timed.
    for (size_t records : {10000u, 20000u}) {
        const Sides s = makeSides(records);
        // Each measured call gets a fresh VectorLog, so entries from one run do not pile up into
        // the next.
        const auto run = [&](const char* label, const std::function<void(Log&)>& check) {
            printRow(label, records, 0, measure([&] {
                         VectorLog log;
                         check(log);
                     }),
                     0);
        };
        run("check items exist (drop lists)", [&](Log& l) { checkItemsExist(s.npc, s.items, l); });
        run("check items not dropped", [&](Log& l) { checkItemsNotDropped(s.items, s.npc, l); });
        run("check monsters (npcpos pane)",
            [&](Log& l) { checkMonstersExist(view(s.npcpos), s.npc, l); });
        run("check npcs inside npcpos", [&](Log& l) { checkNpcposNpcs(view(s.npcpos), s.npc, l); });
        run("check npcgrp", [&](Log& l) { checkNpcgrp(s.npc, view(s.npcgrp), l); });
        run("check npcname", [&](Log& l) { checkNpcname(s.npc, view(s.npcname), l); });
        run("check itemname", [&](Log& l) { checkItemname(s.items, view(s.itemname), l); });
        run("check merged grp", [&](Log& l) {
            // Three dumps of a third each: an empty one would be refused.
            const PaneLines grp = view(s.grp);
            // third is converted to long for the iterator arithmetic; the last slice takes the
            // remainder, so 10 lines give slices of 3, 3 and 4.
            const auto third = static_cast<long>(grp.size() / 3);
            const PaneLines weapon(grp.begin(), grp.begin() + third);
            const PaneLines armor(grp.begin() + third, grp.begin() + 2 * third);
            const PaneLines etc(grp.begin() + 2 * third, grp.end());
            checkMergedGrp(s.items, weapon, armor, etc, l);
        });
        run("check presence in NPC_PCH",
            [&](Log& l) { checkPchPresence(s.npc, PchKind::Npc, view(s.npcPch), l); });
        // Generating into a local vector times generatePch alone; the lines are dropped after each
        // call.
        run("generate NPC_PCH", [&](Log& l) {
            std::vector<std::string> lines;
            generatePch(s.npc, PchKind::Npc, lines, l);
        });
        // The same NPC_PCH lines are passed on both sides.
        run("compare NPC_PCH", [&](Log& l) { comparePch(view(s.npcPch), view(s.npcPch), l); });
    }
}

} // namespace aethrian::bench
