#pragma once

#include "app/log.h"
#include "records/table/droplist.h"
#include "records/table/rowsubset.h"
#include "records/table/table.h"
#include "records/table/tableedit.h"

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

} // namespace aethrian
