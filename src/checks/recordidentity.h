#pragma once

#include "app/finding.h"
#include "records/table/table.h"

#include <vector>

namespace aethrian {

// The records of an NPC, item or pet table that a save would write without what tells them
// apart: a Name, Type or ID that is empty (or only blanks), or an ID an earlier record holds
// too. The server and every check find records by these, so a save asks before writing them.
// One finding per record, in row order: `at` its row, `record` and `id` its own, `values` the
// missing parts or the row whose ID it repeats. Linear in the records.
std::vector<Finding> recordsWithoutIdentity(const Table& table);

} // namespace aethrian
