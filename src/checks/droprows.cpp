/*
 * Walks the drop entries of the chosen NPC rows list by list and hands each one, with its per-kill
 * chance, to a callback as a DropRow. forEachDropRow parses each cell with readDropEntries,
 * records the lists that fail to read in `unread`, and keeps only the entries of the given item
 * when one is asked for. dropRows collects what the callback receives into a vector.
 */
#include "checks/droprows.h"

namespace aethrian {

void forEachDropRow(const Table& npc, std::span<const size_t> rows,
                    std::optional<std::string_view> item, char divider,
                    std::vector<UnreadList>& unread,
                    const std::function<void(const DropRow&)>& visit) {
    // This one object is refilled for every entry, so visit sees the same reference each time and
    // must copy anything it keeps.
    DropRow current;
    std::vector<DropEntryAt> entries; // one list's entries at a time, its storage reused
    for (size_t row : rows) {
        for (const DropListColumn& list : dropListColumns()) {
            if (list.column >= npc.colCount())
                continue;
            // A mention of the item is looked for before the list is taken apart: most lists do
            // not name it.
            const std::string& cell = npc.cell(row, list.column);
            // The substring test is only a cheap prefilter. It also passes a cell where the item's
            // name is part of a longer name, so the entries are compared exactly below.
            if (item && cell.find(*item) == std::string::npos)
                continue;
            if (!readDropEntries(cell, entries)) {
                unread.push_back({row, &list});
                continue;
            }
            for (const DropEntryAt& e : entries) {
                if (item && e.entry.name != *item)
                    continue;
                current.row = row;
                current.list = &list;
                current.group = e.group;
                current.groupChance = e.groupChance;
                current.entry = e.entry;
                // The third argument tells perKillChance whether the entry sits in a group (group
                // counted from 1) or in a flat list (0).
                current.perKill =
                    perKillChance(e.groupChance, e.entry.chance, e.group != 0, divider);
                visit(current);
            }
        }
    }
}

std::vector<DropRow> dropRows(const Table& npc, const std::vector<size_t>& rows,
                              std::optional<std::string_view> item, char divider,
                              std::vector<UnreadList>& unread) {
    std::vector<DropRow> out;
    // Each DropRow is copied into out, since forEachDropRow reuses the one it passes.
    forEachDropRow(npc, rows, item, divider, unread, [&](const DropRow& d) { out.push_back(d); });
    return out;
}

} // namespace aethrian
