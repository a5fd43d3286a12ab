// The whole-server check on a generated 20,000-record server folder with every file present,
// next to the floor of reading and decoding all its files.
#include "datagen.h"
#include "harness.h"
#include "suites.h"

#include "lint/checkregistry.h"
#include "lint/lint.h"
#include "lint/serverquery.h"
#include "query/serverdb.h"
#include "records/document/tableio.h"
#include "records/text/textfile.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace aethrian::bench {

namespace {

// Each line gets a CRLF ending, the last one included, so {"a", "b"} gives "a\r\nb\r\n" and an
// empty list gives an empty string.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines)
        s += l + "\r\n";
    return s;
}

// Writes the server's fifteen files into `dir`; returns their total UTF-8 size in MB. Every 50th
// record is missing from the client files and the PCH, every 97th npcpos name is unknown, so each
// check has findings to report.
double writeServer(const std::string& dir, size_t records) {
    // The adena replacement below resumes its search where the last replacement began; "[item_0]"
    // holds no "[adena]", so the search moves on to the next occurrence. The 7 is the length of
    // "[adena]".
    std::string npcText = generateNpcData(records, records, 42);
    // The generated drop lists name adena, which the generated itemdata lacks: a real server
    // does not report every NPC.
    for (size_t at = npcText.find("[adena]"); at != std::string::npos;
         at = npcText.find("[adena]", at))
        npcText.replace(at, 7, "[item_0]");
    const std::string itemText = generateItemData(records, 42);
    Table npc, items;
    // Column 1 of these tables supplies the names written below and column 3 the IDs; the loops
    // read rows from 1 up.
    LoadTable(splitRecordLines(npcText), kNpcMarks, npc);
    LoadTable(splitRecordLines(itemText), kItemMarks, items);
    std::vector<std::string> npcpos, npcgrp, npcname, npcPch, itemname, itemPch, grp[3];
    std::vector<std::string> skills, skillPch, skillgrp, skillname;
    // Twice as many spawns as records, each record named twice through 1 + i % records, which
    // needs the table to hold rows 1 to records. Each index divisible by 97 names ghost_<index>
    // instead: 413 of the 40,000 spawns at 20,000 records.
    for (size_t i = 0; i < 2 * records; ++i)
        npcpos.push_back(
            "npc_begin\t[" +
            (i % 97 == 0 ? "ghost_" + std::to_string(i) : npc.cell(1 + i % records, 1)) +
            "]\tpos=anywhere\ttotal=1\trespawn=60sec\tnpc_end");
    for (size_t r = 1; r < npc.rowCount(); ++r) {
        // Rows 50, 100, ... get no client or PCH entry: 400 of them when the rows run from 1 to
        // 20,000.
        if (r % 50 == 0)
            continue;
        npcgrp.push_back("npcgrp_begin\tnpc_id=" + npc.cell(r, 3) + "\tnpc_name=[" +
                         npc.cell(r, 1) + "]\tnpcgrp_end");
        npcname.push_back("npcname_begin\tid=" + npc.cell(r, 3) + "\tname=[x]\tnpcname_end");
        // The NPC PCH value is the ID offset by 1,000,000, so ID 1234 gives 1001234; std::stol
        // throws if the cell is not a number.
        npcPch.push_back("[" + npc.cell(r, 1) + "]\t=\t" +
                         std::to_string(1000000 + std::stol(npc.cell(r, 3))));
    }
    for (size_t r = 1; r < items.rowCount(); ++r) {
        if (r % 50 == 0)
            continue;
        itemname.push_back("item_name_begin\tid=" + items.cell(r, 3) + "\tname=[x]\titem_name_end");
        // Items rotate over the three group files by r % 3: row 3 goes to weapongrp, row 4 to
        // armorgrp and row 5 to etcitemgrp. Unlike the NPC PCH, the item PCH keeps the plain ID.
        grp[r % 3].push_back("item_begin\tobject_id=" + items.cell(r, 3) + "\tobject_name=[" +
                             items.cell(r, 1) + "]\titem_end");
        itemPch.push_back("[" + items.cell(r, 1) + "]\t=\t" + items.cell(r, 3));
    }
    for (size_t i = 0; i < records; ++i) {
        // 7919 shares no factor with 20,000, so at that size k takes every value from 0 to 19,999
        // once, in scattered order.
        const size_t k = (i * 7919) % records;
        // Three levels per skill ID: k = 10 gives skill 3 at level 2.
        const std::string id = std::to_string(k / 3), level = std::to_string(k % 3 + 1);
        skills.push_back("skill_begin\tskill_name = [s_" + std::to_string(k) +
                         "]\tskill_id = " + id + " \tlevel = " + level +
                         " \toperate_type = A1 \tmp_consume2 = 11 \tskill_end");
        // Skills with k divisible by 50 stay in skilldata but get no PCH, grp or name entry: 400
        // of them at 20,000 records.
        if (k % 50 == 0)
            continue;
        skillPch.push_back("[s_" + std::to_string(k) + "]\t=\t" + std::to_string(k));
        skillgrp.push_back("skill_begin\tskill_id = " + id + " \tlevel = " + level +
                           " \tskill_end");
        skillname.push_back("skillname_begin\tskill_id = " + id + " \tskill_level = " + level +
                            " \tlevel = " + level + " \tname = [x] \tskillname_end");
    }
    const std::vector<std::pair<const char*, std::string>> files{
        {"npcdata.txt", npcText},
        {"itemdata.txt", itemText},
        {"skilldata.txt", joinLines(skills)},
        {"npcpos.txt", joinLines(npcpos)},
        {"npcgrp.txt", joinLines(npcgrp)},
        {"npcname.txt", joinLines(npcname)},
        {"npc_pch.txt", joinLines(npcPch)},
        {"itemname.txt", joinLines(itemname)},
        {"item_pch.txt", joinLines(itemPch)},
        {"weapongrp.txt", joinLines(grp[0])},
        {"armorgrp.txt", joinLines(grp[1])},
        {"etcitemgrp.txt", joinLines(grp[2])},
        {"skill_pch.txt", joinLines(skillPch)},
        {"skillgrp.txt", joinLines(skillgrp)},
        {"skillname.txt", joinLines(skillname)}};
    size_t bytes = 0;
    for (const auto& [name, text] : files) {
        writeGenerated(dir, name, text);
        // The size summed is that of the UTF-8 text, not of the UTF-16LE file writeGenerated makes
        // of it, and 1e6 bytes count as one MB.
        bytes += text.size();
    }
    return static_cast<double>(bytes) / 1e6;
}

// The server as SQL tables: the export against reading the files it holds (within 3x), and a
// question joining every NPC with its drops, from the folder to the last row (under 1 s).
void sqlRows(const std::string& scratch, const std::string& dir, size_t records, double mb) {
    // The inner join gives one row per NPC source that has drops, with its drop count and summed
    // per_kill_n.
    static const char* const kJoin =
        "SELECT n.name, n.level_n, count(*), sum(d.per_kill_n) FROM npc n "
        "JOIN drops d ON d.source = n.source GROUP BY n.source";
    double tablesFloor = 0;
    // Only files whose kind is among the database file kinds and that the folder holds add to the
    // floor; an absent kind adds nothing.
    const ServerFiles present = findServerFiles(dir);
    for (const std::string& kind : databaseFileKinds())
        if (const auto at = present.find(kind); at != present.end())
            tablesFloor += floorMs(at->second);
    const std::string db = scratch + "/server.db";
    // The timed export includes loading the folder, as the floor includes reading it.
    const Measurement exported = measure([&] {
        const LoadedServer server = loadServerFolder(dir);
        exportServerDatabase(server.tables, ',', db, true);
    });
    // A command that writes has the writing of its output in its floor: the database's bytes
    // written as export writes them (a temporary file beside it, flushed, renamed over it).
    const size_t dbBytes = static_cast<size_t>(std::filesystem::file_size(db));
    const std::string written = scratch + "/floor.db";
    std::string bytes;
    // The buffer is filled in the untimed first function, so only writeFileAtomic is timed. Its
    // file is removed right after, so it does not stay in scratch.
    const Measurement writing =
        measure([&] { bytes.assign(dbBytes, '\x5a'); }, [&] { writeFileAtomic(written, bytes); });
    std::filesystem::remove(written);
    const double exportFloor = tablesFloor + writing.ms;
    // Floor rows pass their own time as both the measurement and the floor.
    printRow("floor: read + decode the files export sqlite reads", records, mb,
             Measurement{tablesFloor, 0}, tablesFloor);
    printRow("floor: the same + write a file of the database's size", records, mb,
             Measurement{exportFloor, 0}, exportFloor);
    printRow("export sqlite", records, mb, exported, exportFloor);
    std::printf("  (target: export sqlite at most 3x its floor; the database is %.1f MB)\n",
                static_cast<double>(dbBytes) / 1e6);
    // Timed from the folder to the last row (loading, opening the tables and the query), against
    // the files' read floor alone.
    printRow("query: npc join drops, grouped", records, mb, measure([&] {
                 const LoadedServer server = loadServerFolder(dir);
                 const ServerDatabase tables = openServerDatabase(server.tables, ',');
                 Progress quiet;
                 runQuery(tables, kJoin, QueryLimits{}, quiet);
             }),
             tablesFloor);
    // The same join on the exported file skips loading the folder. It is still printed against the
    // folder's read floor for comparison.
    printRow("query on the exported file, same join", records, mb, measure([&] {
                 const ServerDatabase file = openDatabaseFile(db);
                 Progress quiet;
                 runQuery(file, kJoin, QueryLimits{}, quiet);
             }),
             tablesFloor);
    std::printf("  (target: the query from the folder under 1000 ms in all)\n");
    std::filesystem::remove(db);
}

} // namespace

void runSqlSuite(const std::string& scratch) {
    const size_t records = 20000;
    const std::string dir = scratch + "/server";
    std::filesystem::create_directories(dir);
    const double mb = writeServer(dir, records);
    sqlRows(scratch, dir, records, mb);
    // With AETHRIAN_BENCH_KEEP set, the folder is moved to that path, and the remove_all below
    // then finds no folder to remove.
    if (std::getenv("AETHRIAN_BENCH_KEEP"))
        std::filesystem::rename(dir, std::getenv("AETHRIAN_BENCH_KEEP"));
    std::filesystem::remove_all(dir);
}

void runLintSuite(const std::string& scratch) {
    const size_t records = 20000;
    const std::string dir = scratch + "/server";
    std::filesystem::create_directories(dir);
    const double mb = writeServer(dir, records);
    double floor = 0;
    // The floor sums every file that findServerFiles reports in the folder.
    for (const auto& [kind, path] : findServerFiles(dir))
        floor += floorMs(path);
    printRow("floor: read + decode a server's 15 files", records, mb, Measurement{floor, 0}, floor);
    printRow("lint a whole server", records, mb,
             measure([&] { lintServer(findServerFiles(dir), {}, ','); }), floor);
    std::printf("  (target: lint at most 3x the floor)\n");
    // Ten rules of the kinds operators write: numeric typos, text tests, a regular expression, a
    // drop list, over both record tables.
    std::vector<CustomRule> rules;
    // Names rules by their order, rule-1 to rule-10, all with origin "bench".
    const auto rule = [&](const char* file, std::vector<std::string> where, const char* message) {
        CustomRule r;
        r.name = "rule-" + std::to_string(rules.size() + 1);
        r.file = file;
        r.where = std::move(where);
        r.message = message;
        r.origin = "bench";
        rules.push_back(std::move(r));
    };
    rule("npcdata", {"acquire_exp_rate > 1e9"},
         "{name} ({id}) gives {acquire_exp_rate} experience");
    rule("npcdata", {"acquire_sp > 15", "level < 10"}, "{name} gives {acquire_sp} SP");
    rule("npcdata", {"level in 70..80", "acquire_exp_rate < 1"}, "{name} at {level}");
    rule("npcdata", {"name ~ \"^npc_1[0-9]*7$\""}, "{name}");
    rule("npcdata", {"clan contains/i ORC", "level > 60"}, "{name} of {clan}");
    rule("npcdata", {"drops sword_17"}, "{name} drops sword_17");
    rule("npcdata", {"any contains/i sword_99"}, "{name}");
    rule("itemdata", {"weight > 1000"}, "{name} weighs {weight}");
    rule("itemdata", {"crystal_type is none", "weight < 10"}, "{name}");
    rule("itemdata", {"name !~ ^item_"}, "{name}");
    printRow("lint a whole server, 10 custom rules", records, mb,
             measure([&] { lintServer(findServerFiles(dir), {}, ',', nullptr, {}, rules); }),
             floor);
    // The SQL rows run here too, on the same folder, before it is kept or removed.
    sqlRows(scratch, dir, records, mb);
    // The outliers check alone, on NPCs whose drop lists keep their adena entries (the server
    // above renames them), so it judges all four of its values.
    const std::string npcDir = scratch + "/npc-only";
    std::filesystem::create_directories(npcDir);
    const std::string npcText = generateNpcData(records, records, 42);
    writeGenerated(npcDir, "npcdata.txt", npcText);
    const double npcFloor = floorMs(npcDir + "/npcdata.txt");
    const double npcMb = static_cast<double>(npcText.size()) / 1e6;
    // Every registered check except outliers, passed as the set to leave out, so outliers runs
    // alone.
    std::set<std::string> others;
    for (const CheckEntry& c : checkRegistry())
        if (c.name != std::string_view("outliers"))
            others.insert(c.name);
    printRow("floor: read + decode npcdata", records, npcMb, Measurement{npcFloor, 0}, npcFloor);
    printRow("lint npcdata, outliers check alone", records, npcMb,
             measure([&] { lintServer(findServerFiles(npcDir), others, ','); }), npcFloor);
    std::filesystem::remove_all(npcDir);
    // As in the SQL suite, the folder is kept under AETHRIAN_BENCH_KEEP and otherwise removed.
    if (std::getenv("AETHRIAN_BENCH_KEEP"))
        std::filesystem::rename(dir, std::getenv("AETHRIAN_BENCH_KEEP"));
    std::filesystem::remove_all(dir);
}

} // namespace aethrian::bench
