#include "app/log.h"
#include "lint/checkregistry.h"
#include "lint/lint.h"
#include "records/document/recorddocument.h"
#include "records/document/tableio.h"
#include "records/text/textfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

using namespace aethrian;

namespace {

const std::string kExamples = std::string(AETHRIAN_SOURCE_DIR) + "/examples";

bool isKind(std::string_view kind) {
    const auto& kinds = serverFileKinds();
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

} // namespace

// The front ends trust an entry: the lint runs it when its inputs are present, the CLI reads its
// arguments by kind, the editor finds its menu item by name. An entry that breaks one of these
// would fail only when that check runs.
TEST(CheckRegistry, EveryEntryNamesWhatItsFrontEndsNeed) {
    std::set<std::string> names, commands, actions;
    for (const CheckEntry& c : checkRegistry()) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(names.insert(c.name).second) << "name twice";
        EXPECT_TRUE(isLintCheck(c.name));
        for (const char* kind : c.inputs)
            EXPECT_TRUE(isKind(kind)) << kind;
        if (!c.run) {
            // Only the field-order check runs without a function: the loads find its faults.
            EXPECT_TRUE(c.inputs.empty());
            EXPECT_EQ(c.command, nullptr);
            EXPECT_EQ(c.action, nullptr);
            continue;
        }
        EXPECT_NE(std::find(c.inputs.begin(), c.inputs.end(), std::string_view(c.subject)),
                  c.inputs.end())
            << "its findings concern a file it does not read";
        std::vector<std::string> args(commandArgsOf(c).begin(), commandArgsOf(c).end());
        std::vector<std::string> inputs(c.inputs.begin(), c.inputs.end());
        std::sort(args.begin(), args.end());
        std::sort(inputs.begin(), inputs.end());
        EXPECT_EQ(args, inputs) << "the command's arguments are not its inputs";
        if (c.command) {
            EXPECT_TRUE(commands.insert(c.command).second) << "command twice";
            EXPECT_STRNE(c.help, "");
        }
        if (c.action) {
            EXPECT_TRUE(actions.insert(c.action).second) << "menu item twice";
            ASSERT_NE(c.title, nullptr);
            EXPECT_EQ(findCheckByAction(c.action), &c);
        }
        EXPECT_TRUE(!c.sidesAsOne || c.inputs.size() > 2);
    }
    EXPECT_EQ(findCheck("no-such-check"), nullptr);
    EXPECT_EQ(commandUsageOf(*findCheck("npc-pch")), "check npc-pch NPCDATA NPC_PCH");
    EXPECT_EQ(commandUsageOf(*findCheck("npcpos-npcs")), "check npcpos NPCDATA NPCPOS");
}

// A check that reads a file its entry does not name would find no such table or pane in a front
// end that provides only the named ones (the CLI reads just its arguments).
TEST(CheckRegistry, EachCheckReadsOnlyTheInputsItNames) {
    std::map<std::string, Table, std::less<>> tables;
    std::map<std::string, SideText, std::less<>> panes;
    for (const char* kind : {"npcdata", "itemdata"}) {
        tables[kind] =
            RecordDocument::read(std::string_view(kind) == "npcdata" ? RecordFormat::Npc
                                                                     : RecordFormat::Item,
                                 kExamples + "/" + kind + ".txt")
                .table;
    }
    for (const std::string& kind : serverFileKinds())
        if (kind != "npcdata" && kind != "itemdata")
            panes.emplace(kind, readSideText(kExamples + "/" + kind + ".txt"));
    for (const CheckEntry& c : checkRegistry()) {
        if (!c.run)
            continue;
        SCOPED_TRACE(c.name);
        std::set<std::string, std::less<>> read;
        VectorLog log;
        SkillToolOutput out;
        size_t results = 0;
        out.message = [](const std::string&) {};
        out.result = [&](const std::string&) { ++results; };
        CheckRun run;
        run.table = [&](std::string_view kind) -> const Table& {
            read.emplace(kind);
            return tables.find(kind)->second;
        };
        run.pane = [&](std::string_view kind) -> const PaneLines& {
            read.emplace(kind);
            return panes.find(kind)->second.lines;
        };
        run.name = [](std::string_view kind) { return std::string(kind); };
        run.log = &log;
        run.out = &out;
        c.run(c, run);
        const std::set<std::string, std::less<>> named(c.inputs.begin(), c.inputs.end());
        EXPECT_EQ(read, named);
        if (c.name == std::string_view("outliers")) // no band of the examples holds 9 NPCs
            EXPECT_TRUE(log.lines.empty());
        else
            EXPECT_FALSE(log.lines.empty() && results == 0) << "the check reported nothing";
    }
}

// Find duplicates is one check for the lint, the CLI and the menus; only the editor wants the
// table it leaves sorted by ID, and gets it from the same run.
TEST(CheckRegistry, FindDuplicatesHandsItsIdSortToAFrontEndThatAsks) {
    Table t;
    t.setColCount(4);
    t.setRowCount(1);
    for (const auto& [name, id] : {std::pair{"b", "20"}, {"a", "3"}, {"b", "7"}}) {
        Table::Row row(4);
        row[kNameColumn] = name;
        row[kIdColumn] = id;
        t.appendRow(row);
    }
    const CheckEntry& check = *findCheck("npc-duplicates");
    VectorLog log;
    TableEdit sorted;
    CheckRun run;
    run.table = [&](std::string_view) -> const Table& { return t; };
    run.log = &log;
    run.edit = &sorted;
    check.run(check, run);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"b (ID:7) is a duplicate of b(ID:20)",
                                                   "Found 1 duplicates"}));
    EXPECT_EQ(sorted.order, (std::vector<size_t>{1, 2, 0}));
    run.edit = nullptr; // the lint's run: nothing planned, nothing written
    check.run(check, run);
}

// A value a check cannot read as a number ends it; the error must name the record and the cell,
// or the operator is left with "'' is not a valid floating point value" and a file of thousands
// of records. Every check of the registry, every cell of a record of each table it reads, empty,
// a word, and drop lists holding one.
TEST(CheckRegistry, AValueACheckCannotReadNamesItsRecordAndCell) {
    std::map<std::string, Table, std::less<>> tables;
    std::map<std::string, SideText, std::less<>> panes;
    for (const char* kind : {"npcdata", "itemdata"})
        tables[kind] =
            RecordDocument::read(std::string_view(kind) == "npcdata" ? RecordFormat::Npc
                                                                     : RecordFormat::Item,
                                 kExamples + "/" + kind + ".txt")
                .table;
    for (const std::string& kind : serverFileKinds())
        if (kind != "npcdata" && kind != "itemdata")
            panes.emplace(kind, readSideText(kExamples + "/" + kind + ".txt"));
    const std::vector<std::string> bad = {"", "x", "{{[adena];x;1;5}}", "{{[adena];1;1;}}",
                                          "{{{{[adena];1;1;100}};x}}"};
    const size_t row = 2;
    size_t ended = 0;
    for (const CheckEntry& c : checkRegistry()) {
        if (!c.run)
            continue;
        for (const char* kind : c.inputs) {
            if (!tables.count(kind))
                continue;
            for (size_t col = 1; col < tables[kind].colCount(); ++col)
                for (const std::string& text : bad) {
                    std::map<std::string, Table, std::less<>> changed = tables;
                    changed[kind].setCell(row, col, text);
                    VectorLog log;
                    SkillToolOutput out;
                    out.message = [](const std::string&) {};
                    out.result = [](const std::string&) {};
                    CheckRun run;
                    run.table = [&](std::string_view k) -> const Table& {
                        return changed.find(k)->second;
                    };
                    run.pane = [&](std::string_view k) -> const PaneLines& {
                        return panes.find(k)->second.lines;
                    };
                    run.name = [](std::string_view k) { return std::string(k); };
                    run.log = &log;
                    run.out = &out;
                    try {
                        c.run(c, run);
                    } catch (const OperationError& e) {
                        ++ended;
                        SCOPED_TRACE(std::string(c.name) + " " + kind + " column " +
                                     std::to_string(col) + " \"" + text + "\": " + e.what());
                        ASSERT_TRUE(e.cell.has_value());
                        EXPECT_EQ(e.cell->table, &changed[kind]);
                        EXPECT_EQ(e.cell->row, row);
                        EXPECT_EQ(e.cell->column, col);
                        EXPECT_EQ(e.cell->id, changed[kind].cell(row, kIdColumn));
                    }
                }
        }
    }
    EXPECT_GT(ended, 0u) << "no check read a number";
}
