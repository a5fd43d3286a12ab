#include "editing/removedrop.h"

#include "app/errors.h"
#include "records/conditions/condition.h"
#include "records/table/droplist.h"
#include "records/table/recordplace.h"

#include <algorithm>
#include <vector>

namespace aethrian {

RemovedDrops removeDropEntries(std::string_view list, std::string_view item) {
    RemovedDrops out{std::string(list), 0};
    // A list that does not hold the name holds no entry of it: most lists are not taken apart.
    if (list.find(item) == std::string_view::npos)
        return out;
    std::optional<DropList> parts = readDropList(list, false);
    if (!parts) {
        // A list off the syntax cannot be cut safely where the scan finds the item in it: the
        // entry could be left behind, or a piece of another taken.
        for (const DropEntry& e : scanDropEntries(list))
            if (e.name == item)
                throw OperationError("The drop list names [" + std::string(item) +
                                     "] but does not read as a drop list, so the entry cannot "
                                     "be removed");
        return out;
    }
    const auto cut = [&](std::vector<DropItem>& entries) {
        const auto kept = std::remove_if(entries.begin(), entries.end(),
                                         [&](const DropItem& e) { return e.item == item; });
        out.entries += static_cast<size_t>(entries.end() - kept);
        entries.erase(kept, entries.end());
    };
    cut(parts->entries);
    // A group left without entries goes with its group chance.
    for (DropGroup& g : parts->groups)
        cut(g.entries);
    std::erase_if(parts->groups, [](const DropGroup& g) { return g.entries.empty(); });
    if (out.entries == 0)
        return out;
    // A list left without anything is "{}": there was a list, and the column still holds one.
    parts->blank = false;
    out.cell = dropListText(*parts);
    return out;
}

TableEdit removeDropFromDatabase(const Table& table, std::string_view item, Log& log,
                                 const RowSubset& rows) {
    TableEdit edit;
    edit.label = "Remove drop";
    edit.writes = CellWrites::WholeCells;
    log.add("Removing item [" + std::string(item) + "] from the drop lists");
    rows.logScope(table, log);
    size_t records = 0;
    const size_t last = std::min(table.colCount(), kLastDropListColumn + 1);
    for (const size_t r : rows.rowsOf(table)) {
        bool changed = false;
        for (size_t c = kFirstDropListColumn; c < last; ++c) {
            const std::string& old = table.cell(r, c);
            RemovedDrops cut =
                readingCell(table, r, c, [&] { return removeDropEntries(old, item); });
            if (cut.entries == 0)
                continue;
            changed = true;
            edit.cells.push_back({r, c, old, std::move(cut.cell)});
        }
        if (changed) {
            ++records;
            log.add("  " + table.cell(r, kNameColumn) + " (ID " + table.cell(r, kIdColumn) + ")");
        }
    }
    log.add("Removed from " + std::to_string(records) + " records");
    return edit;
}

} // namespace aethrian
