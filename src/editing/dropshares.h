#pragma once

#include "app/log.h"
#include "records/table/droplist.h"
#include "records/table/rowsubset.h"
#include "records/table/table.h"
#include "records/table/tableedit.h"

#include <optional>
#include <string>

namespace aethrian {

// The groups of the NPC table's grouped lists whose entries' shares sum over 100: a draw that
// cannot be made. Each is a finding at its record: its ID, the list's key, the group (from 1) and
// the sum. Under 100 is allowed (the rest of the draw gives nothing) and not reported; a group
// whose share does not read is left to the drop-number check.
void checkDropGroupShares(const Table& npc, char divider, Log& log);

// "Correct list drops": each group the check above reports has its shares scaled to sum exactly
// 100, written with at most 4 decimals, the rounding rest put on its largest share; every other
// byte of the list stays. One finding (info) per changed group at its record. The records of
// `rows` only (all when empty).
TableEdit correctDropShares(const Table& npc, char divider, Log& log, const RowSubset& rows = {});

// Set drop: the entries naming `item` get the amounts and chance given (each only when given),
// texts as the files write numbers.
struct DropEntryChange {
    std::string item;
    std::optional<std::string> min, max, chance;
    size_t group = 0; // only the entries of this group of the grouped lists (from 1); 0: every one
};

// Every drop list of the records of `rows` (all when empty): each entry naming the item, in the
// group asked for, takes the new texts; every other byte stays. A list naming the item that does
// not read as a drop list is refused (OperationError naming its cell): nothing changes.
TableEdit setDropEntries(const Table& npc, const DropEntryChange& change, Log& log,
                         const RowSubset& rows = {});

// A group's shares summed as the check sums them (ten-thousandths, so 58.8121 + 41.1879 is 100):
// the sum as the files write numbers and whether it is over 100; nullopt when a share does not
// read.
struct ShareSum {
    std::string text;
    bool over = false;
};
std::optional<ShareSum> dropGroupShareSum(const DropGroup& group, char divider);

// One value of one record's drop list: an entry's item, min, max or chance, or a group's chance.
enum class DropField { Item, Min, Max, Chance, GroupChance };
struct DropPlace {
    size_t column = 0; // a column of dropListColumns()
    size_t group = 0;  // from 1 in a grouped list; 0 in a flat one
    size_t entry = 0;  // from 1; 0 for the group itself (GroupChance)
};

// The edit that gives that one value the text `text`, every other byte of the cell kept; empty
// when the text is already there. Refused (ExpectedProblem, nothing changed) when the cell does not
// read as a drop list, the place is not in it, or the text would not read back as that same value
// (a "]" in a name, a ";" or a brace in a number: the list would be split or broken).
TableEdit setDropValue(const Table& npc, size_t row, const DropPlace& place, DropField field,
                       const std::string& text);

} // namespace aethrian
