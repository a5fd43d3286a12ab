#pragma once

#include "cli/args.h"
#include "cli/command.h"
#include "records/conditions/condition.h"
#include "records/table/rowsubset.h"
#include "records/table/table.h"

namespace aethrian::cli {

// The conditions of every --where of `args`, read against the table's header; one that does not
// read is an expected problem naming it.
std::vector<Condition> whereConditions(const Table& table, const Args& args);
// The records of `table` that pass every --where of `args` (every record without one), with the
// line "applied to N of M records that pass --where" on stderr. A condition that does not read,
// or no record passing, is an expected problem: the command then writes nothing.
RowSubset whereRows(Context& ctx, const Table& table, const Args& args);

} // namespace aethrian::cli
