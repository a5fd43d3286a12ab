#include "editing/dropedits.h"

#include "app/errors.h"
#include "editing/adddrop.h"
#include "records/document/celllaw.h"

#include <algorithm>

namespace aethrian {

namespace {

// One record's drop list as read, with the column it stands in.
struct HeldList {
    const DropListColumn& column;
    const std::string& cell;
    DropList list;
};

HeldList readHeld(const Table& npc, size_t row, size_t column) {
    const auto at = std::find_if(dropListColumns().begin(), dropListColumns().end(),
                                 [&](const DropListColumn& c) { return c.column == column; });
    if (at == dropListColumns().end() || row == 0 || row >= npc.rowCount() ||
        column >= npc.colCount())
        throw ExpectedProblem("Not a drop list of an NPC");
    const std::string& cell = npc.cell(row, column);
    std::optional<DropList> list = readDropList(cell, at->grouped);
    if (!list)
        throw ExpectedProblem("The drop list does not read as a drop list: " + cell);
    return {*at, cell, std::move(*list)};
}

// The entries of group `group` (from 1) of a grouped list, or of a flat list (`group` 0).
std::vector<DropItem>& entriesOf(DropList& list, size_t group) {
    if (!list.grouped) {
        if (group != 0)
            throw ExpectedProblem("A flat list has no groups");
        return list.entries;
    }
    if (group == 0)
        throw ExpectedProblem("In a grouped list an entry stands in a group");
    if (group > list.groups.size())
        throw ExpectedProblem("The list has no such group");
    return list.groups[group - 1].entries;
}

// A group has at least one entry, a list holds at least one group when it holds anything:
// "{{};5}" does not read as a list.
void dropEmptyGroup(DropList& list, size_t group) {
    if (group != 0 && list.groups[group - 1].entries.empty())
        list.groups.erase(list.groups.begin() + static_cast<std::ptrdiff_t>(group - 1));
}

void requireNewEntry(const DropItem& entry) {
    // An empty text reads back, yet no operator means a drop without an item or an amount.
    if (entry.item.empty() || entry.min.empty() || entry.max.empty() || entry.chance.empty())
        throw ExpectedProblem("A new entry needs its item, min, max and chance");
    if (entry.item.find_first_of("[]{};") != std::string::npos)
        throw ExpectedProblem(kItemNameSyntaxMessage);
}

std::string entryText(const DropItem& e) {
    return "{[" + e.item + "];" + e.min + ";" + e.max + ";" + e.chance + "}";
}

// The edit that writes `now` into the held cell, after the checks every writer of a drop list
// passes: read back, it is the list meant, and the cell law allows it.
TableEdit writeList(const Table& npc, size_t row, const HeldList& held, DropList now,
                    const char* label, const std::string& what) {
    if (now.empty()) {
        // An emptied list is "{}" whatever the cell held before: remove-drop writes it so, and
        // every reader takes it for the empty list of the column's shape.
        now.blank = false;
        now.grouped = held.column.grouped;
    } else {
        now.blank = false; // a list with entries has braces, whatever the cell held
    }
    std::string after = dropListText(now);
    if (readDropList(after, held.column.grouped) != now)
        throw ExpectedProblem(what + " would break the drop list: a name cannot hold \"]\", a "
                                     "number none of \"{}[];\"");
    TableEdit edit;
    edit.label = label;
    edit.writes = CellWrites::WholeCells;
    if (after != held.cell)
        edit.cells.push_back({row, held.column.column, held.cell, std::move(after)});
    requireLawfulEdit(npc, RecordFormat::Npc, edit);
    return edit;
}

} // namespace

TableEdit addDropListEntry(const Table& npc, size_t row, size_t column, size_t group,
                           const DropItem& entry) {
    requireNewEntry(entry);
    HeldList held = readHeld(npc, row, column);
    entriesOf(held.list, group).push_back(entry);
    return writeList(npc, row, held, held.list, "Add drop entry", entryText(entry));
}

TableEdit addDropListGroup(const Table& npc, size_t row, size_t column, const std::string& chance,
                           const DropItem& entry) {
    requireNewEntry(entry);
    if (chance.empty())
        throw ExpectedProblem("A new group needs its chance");
    HeldList held = readHeld(npc, row, column);
    if (!held.list.grouped)
        throw ExpectedProblem("A flat list has no groups");
    held.list.groups.push_back({{entry}, chance});
    return writeList(npc, row, held, held.list, "Add drop group",
                     "{{" + entryText(entry) + "};" + chance + "}");
}

TableEdit removeDropListEntry(const Table& npc, size_t row, const DropPlace& at) {
    HeldList held = readHeld(npc, row, at.column);
    std::vector<DropItem>& entries = entriesOf(held.list, at.group);
    if (at.entry == 0 || at.entry > entries.size())
        throw ExpectedProblem("The list has no such entry");
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(at.entry - 1));
    dropEmptyGroup(held.list, at.group);
    return writeList(npc, row, held, held.list, "Remove drop entry", "The list");
}

TableEdit removeDropListGroup(const Table& npc, size_t row, size_t column, size_t group) {
    HeldList held = readHeld(npc, row, column);
    if (group == 0)
        throw ExpectedProblem("The list has no such group");
    entriesOf(held.list, group).clear();
    dropEmptyGroup(held.list, group);
    return writeList(npc, row, held, held.list, "Remove drop group", "The list");
}

TableEdit moveDropListEntry(const Table& npc, size_t row, const DropPlace& from, size_t toGroup) {
    HeldList held = readHeld(npc, row, from.column);
    std::vector<DropItem>& source = entriesOf(held.list, from.group);
    if (from.entry == 0 || from.entry > source.size())
        throw ExpectedProblem("The list has no such entry");
    std::vector<DropItem>& target = entriesOf(held.list, toGroup);
    if (&target == &source)
        throw ExpectedProblem("The entry is in that group already");
    target.push_back(source[from.entry - 1]);
    source.erase(source.begin() + static_cast<std::ptrdiff_t>(from.entry - 1));
    dropEmptyGroup(held.list, from.group);
    return writeList(npc, row, held, held.list, "Move drop entry", "The list");
}

} // namespace aethrian
