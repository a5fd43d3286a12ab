/*
 * Tests the edits that add, remove and move entries and groups, or set one value, in a single
 * NPC's drop list cell. A fixed table of cases checks that each edit rewrites exactly that cell to
 * the expected text or throws ExpectedProblem. A seeded random run then builds lists with
 * droplistgen, applies a random edit, and compares the read-back result with the same list edited
 * by hand in memory. Where the command-line text functions (appendDropEntry, appendDropGroup,
 * setDropEntries, removeDropEntries) cover the same operation, their output must equal the edit's
 * cell text.
 */
#include "app/errors.h"
#include "editing/adddrop.h"
#include "editing/dropedits.h"
#include "editing/removedrop.h"

#include "records/droplistgen.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>

using namespace aethrian;
using namespace aethrian::droplistgen;

namespace {

// One NPC whose four drop lists hold `lists` (by column), "{}" where none is given.
Table oneNpc(const std::vector<std::pair<size_t, std::string>>& lists) {
    // The header has 23 placeholder cells with a blank first one; every other cell of the record
    // is 0, and each drop list column starts as {} unless `lists` gives it text.
    std::vector<std::string> header(23, "k");
    header[0] = " ";
    Table::Row row(23, "0");
    row[kNameColumn] = "orc";
    row[kIdColumn] = "7";
    for (const DropListColumn& c : dropListColumns())
        row[c.column] = "{}";
    for (const auto& [column, text] : lists)
        row[column] = text;
    Table table;
    // With only these two rows the NPC is record 1, the row every edit call below names.
    table.adoptRows({header, row}, 23);
    return table;
}

// The list with each byte of a broken "é" made an "e": a table's cells are text, a file being
// decoded before it is read.
DropList asText(DropList list) {
    // A valid é (C3 A9) is copied whole and every other byte at or above 0x80 becomes e, so each
    // string is valid UTF-8, as a decoded cell would be.
    const auto fix = [](std::string& s) {
        std::string out;
        for (size_t i = 0; i < s.size(); ++i) {
            if (s.compare(i, 2, "\xc3\xa9") == 0)
                out += s.substr(i++, 2);
            else
                out += static_cast<unsigned char>(s[i]) >= 0x80 ? 'e' : s[i];
        }
        s = out;
    };
    const auto fixItem = [&](DropItem& e) {
        for (std::string* t : {&e.item, &e.min, &e.max, &e.chance})
            fix(*t);
    };
    for (DropItem& e : list.entries)
        fixItem(e);
    for (DropGroup& g : list.groups) {
        for (DropItem& e : g.entries)
            fixItem(e);
        // The group's own chance gets the same treatment as its entries' fields.
        fix(g.chance);
    }
    return list;
}

std::string after(const Table& table, const TableEdit& edit, size_t column) {
    // An empty edit leaves the cell as it was, so the record's current text is the result;
    // otherwise the first changed cell's after is the one cell a drop edit writes.
    return edit.empty() ? table.cell(1, column) : edit.cells.at(0).after;
}

} // namespace

// Each shape edit gives the list meant with every other byte kept, or is refused: a place not in
// the list, a group in a flat list, a name or number that would split the list, a cell the law
// refuses.
TEST(DropListEdits, EachEditGivesTheListMeantOrIsRefused) {
    // Group 1 holds a and b at a group chance of 10, and group 2 holds c at 5. Group and entry
    // numbers below count from 1, and group 0 addresses a flat list.
    const std::string grouped = "{{{{[a];1;1;70};{[b];1,5;2;30}};10};{{{[c];1;3;0.10}};5}}";
    const Table table = oneNpc({{21, grouped}, {19, "{{[s];1;1;300}}"}, {18, ""}});
    const DropItem d{"d", "1", "2", "40"};
    using Plan = std::function<TableEdit(const Table&)>;
    struct Case {
        const char* what;
        size_t column;
        Plan plan;
        const char* cell; // nullptr: refused
    };
    const Case cases[] = {
        {"entry into group 2", 21, [&](auto& t) { return addDropListEntry(t, 1, 21, 2, d); },
         "{{{{[a];1;1;70};{[b];1,5;2;30}};10};{{{[c];1;3;0.10};{[d];1;2;40}};5}}"},
        {"entry into the flat list", 19, [&](auto& t) { return addDropListEntry(t, 1, 19, 0, d); },
         "{{[s];1;1;300};{[d];1;2;40}}"},
        {"entry into an empty flat list", 19,
         [&](auto&) {
             // Builds its own table, so the flat list starts from an empty cell rather than {}.
             return addDropListEntry(oneNpc({{19, ""}}), 1, 19, 0, d);
         },
         "{{[d];1;2;40}}"},
        {"entry outside a group", 21, [&](auto& t) { return addDropListEntry(t, 1, 21, 0, d); },
         nullptr},
        {"entry into group 3", 21, [&](auto& t) { return addDropListEntry(t, 1, 21, 3, d); },
         nullptr},
        {"entry into a flat list's group", 19,
         [&](auto& t) { return addDropListEntry(t, 1, 19, 1, d); }, nullptr},
        {"entry without a max", 19,
         [&](auto& t) {
             return addDropListEntry(t, 1, 19, 0, {"x", "1", "", "1"});
         },
         nullptr},
        {"group without a chance", 21, [&](auto& t) { return addDropListGroup(t, 1, 21, "", d); },
         nullptr},
        {"entry without a name", 19,
         [&](auto& t) {
             return addDropListEntry(t, 1, 19, 0, {"", "1", "1", "1"});
         },
         nullptr},
        {"a name holding ]", 19,
         [&](auto& t) {
             return addDropListEntry(t, 1, 19, 0, {"x]", "1", "1", "1"});
         },
         nullptr},
        {"a name holding ;", 19,
         [&](auto& t) {
             return addDropListEntry(t, 1, 19, 0, {"x;y", "1", "1", "1"});
         },
         nullptr},
        {"a chance that makes two entries", 19,
         [&](auto& t) {
             // The chance holds };{ and would close the entry and open a second one, so the edit
             // is refused.
             return addDropListEntry(t, 1, 19, 0, {"x", "1", "1", "5};{[y];1;1;5"});
         },
         nullptr},
        {"a number splitting the entry", 19,
         [&](auto& t) {
             return addDropListEntry(t, 1, 19, 0, {"x", "1;1", "1", "1"});
         },
         nullptr},
        {"a name holding a line separator", 19,
         [&](auto& t) {
             // A line separator, like the TAB below, is refused here as it is in fillColumn's
             // cells.
             return addDropListEntry(t, 1, 19, 0, {"x\u2028y", "1", "1", "1"});
         },
         nullptr},
        {"a name holding a TAB", 19,
         [&](auto& t) {
             return addDropListEntry(t, 1, 19, 0, {"x\ty", "1", "1", "1"});
         },
         nullptr},
        {"group at the end", 21,
         [&](auto& t) {
             // A new group goes after the existing ones, with the group chance given and the
             // entry's own chance kept.
             return addDropListGroup(t, 1, 21, "7", {"d", "1", "2", "100"});
         },
         "{{{{[a];1;1;70};{[b];1,5;2;30}};10};{{{[c];1;3;0.10}};5};{{{[d];1;2;100}};7}}"},
        {"group into an empty cell", 18,
         [&](auto& t) {
             return addDropListGroup(t, 1, 18, "7", {"d", "1", "2", "100"});
         },
         "{{{{[d];1;2;100}};7}}"},
        {"group into a flat list", 19, [&](auto& t) { return addDropListGroup(t, 1, 19, "7", d); },
         nullptr},
        {"group chance splitting the list", 21,
         [&](auto& t) { return addDropListGroup(t, 1, 21, "7}", d); }, nullptr},
        {"first entry", 21,
         [&](auto& t) {
             // Removing a from group 1 leaves b on its own there.
             return removeDropListEntry(t, 1, {21, 1, 1});
         },
         "{{{{[b];1,5;2;30}};10};{{{[c];1;3;0.10}};5}}"},
        {"a group's last entry", 21,
         [&](auto& t) {
             // Removing a group's only entry drops the whole group, so group 2 disappears.
             return removeDropListEntry(t, 1, {21, 2, 1});
         },
         "{{{{[a];1;1;70};{[b];1,5;2;30}};10}}"},
        {"a flat list's last entry", 19,
         [&](auto& t) {
             // An emptied list is written as {}, not as an empty cell.
             return removeDropListEntry(t, 1, {19, 0, 1});
         },
         "{}"},
        {"entry 3", 21,
         [&](auto& t) {
             return removeDropListEntry(t, 1, {21, 1, 3});
         },
         nullptr},
        {"group 1", 21, [&](auto& t) { return removeDropListGroup(t, 1, 21, 1); },
         "{{{{[c];1;3;0.10}};5}}"},
        {"the last group", 21,
         [&](auto&) {
             return removeDropListGroup(oneNpc({{21, "{{{{[c];1;3;0.10}};5}}"}}), 1, 21, 1);
         },
         "{}"},
        {"group 3", 21, [&](auto& t) { return removeDropListGroup(t, 1, 21, 3); }, nullptr},
        {"a flat list's group", 19, [&](auto& t) { return removeDropListGroup(t, 1, 19, 1); },
         nullptr},
        {"move to group 2", 21,
         [&](auto& t) {
             // The moved entry goes to the end of the target group.
             return moveDropListEntry(t, 1, {21, 1, 2}, 2);
         },
         "{{{{[a];1;1;70}};10};{{{[c];1;3;0.10};{[b];1,5;2;30}};5}}"},
        {"move a group's last entry", 21,
         [&](auto& t) {
             // Group 2's only entry moves, so its now empty group is removed.
             return moveDropListEntry(t, 1, {21, 2, 1}, 1);
         },
         "{{{{[a];1;1;70};{[b];1,5;2;30};{[c];1;3;0.10}};10}}"},
        {"move into its own group", 21,
         [&](auto& t) {
             return moveDropListEntry(t, 1, {21, 1, 1}, 1);
         },
         nullptr},
        {"move in a flat list", 19,
         [&](auto& t) {
             return moveDropListEntry(t, 1, {19, 0, 1}, 1);
         },
         nullptr},
        {"a list that does not read", 21,
         [&](auto&) {
             // The cell lacks its last closing brace and does not read as a list, so the edit is
             // refused.
             return removeDropListEntry(oneNpc({{21, "{{{{[c];1;3;0.10}};5}"}}), 1, {21, 1, 1});
         },
         nullptr},
        {"not a drop list", 5,
         [&](auto& t) {
             return removeDropListEntry(t, 1, {5, 0, 1});
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.cell) {
            // A refusal must throw from plan; the table is const, so no case can change it for the
            // next one.
            EXPECT_THROW(c.plan(table), ExpectedProblem);
            continue;
        }
        const TableEdit edit = c.plan(table);
        // A planned edit touches exactly one cell, in the case's column of record 1, and replaces
        // it whole.
        ASSERT_EQ(edit.cells.size(), 1u);
        EXPECT_EQ(edit.cells[0].col, c.column);
        EXPECT_EQ(edit.writes, CellWrites::WholeCells);
        EXPECT_EQ(edit.cells[0].after, c.cell);
    }
}

// Random lists, random edits: read back, each edit gives the structure meant; where the command
// line has the same operation (add-drop's new group of the multi list, add-spoil's entry, set-drop,
// remove-drop), the text is the one it writes.
TEST(DropListEdits, EveryEditReadsBackAsMeantAndMatchesTheCommandLine) {
    // The fixed seed makes every run draw the same 20000 lists, and SCOPED_TRACE prints the text
    // of any list that fails.
    std::mt19937 rng(20261214);
    size_t compared = 0;
    for (int i = 0; i < 20000; ++i) {
        const DropListColumn& column = dropListColumns()[rng() % dropListColumns().size()];
        const std::string text = dropListText(asText(randomList(rng)));
        const Table table = oneNpc({{column.column, text}});
        // The text was written from a generated list, so it is dereferenced without a check.
        const DropList list = *readDropList(text, column.grouped);
        SCOPED_TRACE(text);
        const size_t groups = list.groups.size();
        // A grouped list with groups gets a group from 1 to groups, anything else 0; entries then
        // points at that group's entries, at the flat entries, or at nothing when a grouped list
        // has no group.
        const size_t group = list.grouped ? (groups ? 1 + rng() % groups : 0) : 0;
        const std::vector<DropItem>* entries =
            list.grouped ? (group ? &list.groups[group - 1].entries : nullptr) : &list.entries;
        // Entry 0 means there is no entry to remove, move or change, and those cases skip the
        // round.
        const size_t entry = entries && !entries->empty() ? 1 + rng() % entries->size() : 0;
        DropItem added = asText({false, false, {randomItem(rng)}, {}}).entries[0];
        // Three times in four the name is built from allowed characters with é or x added;
        // otherwise randomItem's own name is kept, and the allowed check further down may expect a
        // refusal.
        if (rng() % 4) // mostly a name Add drop takes, sometimes one it refuses
            added.item = randomText(rng, "abz_'0 ", 11) + (rng() % 2 ? "\xc3\xa9" : "x");

        // meant starts as the read list and gets the same change made directly on its vectors.
        DropList meant = list;
        std::optional<std::string> cli; // what the command line writes for the same edit
        std::function<TableEdit()> plan;
        bool adds = false; // a new entry, whose name must be one Add drop allows
        switch (rng() % 6) {
        case 0: // an entry added
            // A grouped list with no group has nowhere to put an entry.
            if (list.grouped && !group)
                continue;
            plan = [&] { return addDropListEntry(table, 1, column.column, group, added); };
            adds = true;
            (list.grouped ? meant.groups[group - 1].entries : meant.entries).push_back(added);
            // appendDropEntry writes only the flat drop column, so only there can its text be
            // compared.
            if (column.column == kFlatDropColumn && !list.grouped)
                cli = appendDropEntry(text, added.item, added.min, added.max, added.chance).cell;
            break;
        case 1: { // a group added, its entry at 100 as Add drop writes it
            if (!list.grouped)
                continue;
            added.chance = "100";
            std::string chance = randomNumber(rng);
            // An empty group chance is refused, as the table cases show, so 5 is used instead.
            if (chance.empty())
                chance = "5";
            // chance is copied into the lambda because its case block ends before plan() runs; the
            // variables captured by reference live through the whole round.
            plan = [&, chance] { return addDropListGroup(table, 1, column.column, chance, added); };
            adds = true;
            meant.groups.push_back({{added}, chance});
            if (column.column == kGroupedDropColumn)
                cli = appendDropGroup(text, added.item, added.min, added.max, chance).cell;
            break;
        }
        case 2: // an entry removed
            if (!entry)
                continue;
            plan = [&] { return removeDropListEntry(table, 1, {column.column, group, entry}); };
            if (group) {
                auto& e = meant.groups[group - 1].entries;
                e.erase(e.begin() + static_cast<std::ptrdiff_t>(entry - 1));
                // As in the table cases, a group that loses its last entry is removed too.
                if (e.empty())
                    meant.groups.erase(meant.groups.begin() +
                                       static_cast<std::ptrdiff_t>(group - 1));
            } else {
                meant.entries.erase(meant.entries.begin() + static_cast<std::ptrdiff_t>(entry - 1));
            }
            break;
        case 3: // a group removed
            if (!group)
                continue;
            plan = [&] { return removeDropListGroup(table, 1, column.column, group); };
            meant.groups.erase(meant.groups.begin() + static_cast<std::ptrdiff_t>(group - 1));
            break;
        case 4: { // an entry moved to another group
            if (!entry || groups < 2)
                continue;
            // For example, with groups = 3 and group = 2, k = r % 2 is 0 or 1, giving 1 + (2 + 0)
            // % 3 = 3 and 1 + (2 + 1) % 3 = 1, never 2.
            const size_t to = 1 + (group + rng() % (groups - 1)) % groups; // never `group`
            plan = [&, to] {
                return moveDropListEntry(table, 1, {column.column, group, entry}, to);
            };
            // The entry is added to its target before the source entry is erased, so a source
            // group that empties and is removed cannot shift the index `to` refers to.
            meant.groups[to - 1].entries.push_back((*entries)[entry - 1]);
            auto& e = meant.groups[group - 1].entries;
            e.erase(e.begin() + static_cast<std::ptrdiff_t>(entry - 1));
            if (e.empty())
                meant.groups.erase(meant.groups.begin() + static_cast<std::ptrdiff_t>(group - 1));
            break;
        }
        default: { // a value changed, and every entry of an item removed
            if (!entry)
                continue;
            const DropItem& e = (*entries)[entry - 1];
            const std::string value = randomNumber(rng);
            const DropField field =
                std::array{DropField::Min, DropField::Max, DropField::Chance}[rng() % 3];
            const TableEdit edit =
                setDropValue(table, 1, {column.column, group, entry}, field, value);
            size_t named = 0;
            for (const DropEntry& s : scanDropEntries(text))
                named += s.name == e.item;
            // setDropEntries picks entries by name, so its result is compared only when the name
            // occurs once in the whole text, where it must address the same entry as setDropValue.
            if (named == 1) {
                VectorLog log;
                DropEntryChange change{e.item, std::nullopt, std::nullopt, std::nullopt, group};
                (field == DropField::Min   ? change.min
                 : field == DropField::Max ? change.max
                                           : change.chance) = value;
                const TableEdit same = setDropEntries(table, change, log);
                EXPECT_EQ(after(table, edit, column.column), after(table, same, column.column));
                ++compared;
            }
            // remove-drop takes out every entry naming the item: here one by one, the last first.
            Table t = table;
            // Each pass rereads the current cell and takes out the last entry with the name: flat
            // entries are scanned first, then groups in order, so a later match overwrites `last`.
            for (size_t n = 0; n < named; ++n) {
                const DropList now = *readDropList(t.cell(1, column.column), column.grouped);
                DropPlace last{column.column, 0, 0};
                const auto find = [&](const std::vector<DropItem>& in, size_t g) {
                    for (size_t k = 0; k < in.size(); ++k)
                        if (in[k].item == e.item)
                            last = {column.column, g, k + 1};
                };
                find(now.entries, 0);
                for (size_t g = 0; g < now.groups.size(); ++g)
                    find(now.groups[g].entries, g + 1);
                const TableEdit cut = removeDropListEntry(t, 1, last);
                // The result is written back so the next pass reads the list with that entry
                // already gone.
                t.setCell(1, column.column, cut.cells.at(0).after);
            }
            EXPECT_EQ(t.cell(1, column.column), removeDropEntries(text, e.item).cell) << e.item;
            // The set and remove checks end the round here, before the shared read-back below.
            continue;
        }
        }
        // The name and all three numbers must be non-empty and the name free of [ ] { } ;, as the
        // table cases refuse; an edit that adds an entry breaking this must throw.
        const bool allowed = !added.item.empty() && !added.min.empty() && !added.max.empty() &&
                             !added.chance.empty() &&
                             added.item.find_first_of("[]{};") == std::string::npos;
        if (adds && !allowed) {
            EXPECT_THROW(plan(), ExpectedProblem) << added.item;
            continue;
        }
        const TableEdit edit = plan();
        const std::string now = after(table, edit, column.column);
        // Removing the last entry or group leaves {}, with nothing left to read back.
        if (meant.empty()) {
            EXPECT_EQ(now, "{}");
            continue;
        }
        // The edited cell always holds list text, so the blank flag carried over from the starting
        // list is cleared before the comparison.
        meant.blank = false;
        EXPECT_EQ(readDropList(now, column.grouped), meant) << now;
        if (cli) {
            EXPECT_EQ(now, *cli);
            ++compared;
        }
    }
    // More than 2000 of the 20000 rounds must reach a text comparison, so a change that makes most
    // rounds skip fails here.
    EXPECT_GT(compared, 2000u); // the comparisons ran, not only the skips
}
