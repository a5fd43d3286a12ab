#pragma once

#include "app/log.h"
#include "records/table/rowsubset.h"
#include "records/table/table.h"
#include "records/table/tableedit.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace aethrian {

struct RemovedDrops {
    std::string cell;   // the list without the item's entries
    size_t entries = 0; // how many were taken out
};

// A drop list (flat or grouped) without every entry named `item` (the whole name, as the
// condition "drops" compares it). A group left without entries goes with its group chance, and a
// list left without anything is "{}". Everything else stays byte for byte. A list that names the
// item but does not keep to the drop-list syntax cannot be cut safely: OperationError.
RemovedDrops removeDropEntries(std::string_view list, std::string_view item);

// Remove drop: `item` out of the drop lists of every record of `rows`. Logs one line per record
// changed and the count; a cell that cannot be cut ends the run with its place, planning nothing.
TableEdit removeDropFromDatabase(const Table& table, std::string_view item, Log& log,
                                 const RowSubset& rows = {});

} // namespace aethrian
