#pragma once

#include "editing/dropshares.h"
#include "records/table/droplist.h"
#include "records/table/table.h"
#include "records/table/tableedit.h"

#include <string>

namespace aethrian {

// The Drops panel's edits of one record's drop list that change its shape: an entry or a group
// added, removed or moved. Each reads the cell as a drop list, changes its structure and writes it
// back, every other byte of the cell kept. An empty list is written "{}", as remove-drop leaves a
// list it emptied; a new entry goes at the end of its group or list, as Add drop and Add spoil put
// theirs. Each is refused (ExpectedProblem, nothing changed) when the cell is not a drop list of
// the NPC table or does not read as one, the place is not in it, or the new text would not read
// back as the list meant or would break the cell law. The edit writes whole cells: it may change
// the list's shape.

// `entry` appended to group `group` (from 1) of a grouped list, or to a flat list (`group` 0). A
// new entry has all four texts, and its name none of "[]{};" (Add drop's rule).
TableEdit addDropListEntry(const Table& npc, size_t row, size_t column, size_t group,
                           const DropItem& entry);
// A new group at the end of a grouped list: its chance and its one entry.
TableEdit addDropListGroup(const Table& npc, size_t row, size_t column, const std::string& chance,
                           const DropItem& entry);
// The entry at `at` taken out; a group left without entries goes with it.
TableEdit removeDropListEntry(const Table& npc, size_t row, const DropPlace& at);
// Group `group` (from 1) of a grouped list taken out, entries and all.
TableEdit removeDropListGroup(const Table& npc, size_t row, size_t column, size_t group);
// The entry at `from` put at the end of group `toGroup` (from 1) of the same list; the group it
// left goes when it has no entries left.
TableEdit moveDropListEntry(const Table& npc, size_t row, const DropPlace& from, size_t toGroup);

} // namespace aethrian
