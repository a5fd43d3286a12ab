#include "checks/droprows.h"

namespace aethrian {

void forEachDropRow(const Table& npc, const std::vector<size_t>& rows,
                    std::optional<std::string_view> item, char divider,
                    std::vector<UnreadList>& unread,
                    const std::function<void(const DropRow&)>& visit) {
    DropRow current;
    const auto add = [&](size_t row, const DropListColumn& list, size_t group,
                         const std::string& groupChance, const DropItem& entry) {
        if (item && entry.item != *item)
            return;
        current.row = row;
        current.list = &list;
        current.group = group;
        current.groupChance = groupChance;
        current.entry = entry;
        current.perKill = perKillChance(groupChance, entry.chance, group != 0, divider);
        visit(current);
    };
    const std::string none;
    for (size_t row : rows) {
        for (const DropListColumn& list : dropListColumns()) {
            if (list.column >= npc.colCount())
                continue;
            // A mention of the item is looked for before the list is taken apart: most lists do
            // not name it.
            const std::string& cell = npc.cell(row, list.column);
            if (item && cell.find(*item) == std::string::npos)
                continue;
            const std::optional<DropList> parts = readDropList(cell, list.grouped);
            if (!parts) {
                unread.push_back({row, &list});
                continue;
            }
            for (const DropItem& entry : parts->entries)
                add(row, list, 0, none, entry);
            for (size_t g = 0; g < parts->groups.size(); ++g)
                for (const DropItem& entry : parts->groups[g].entries)
                    add(row, list, g + 1, parts->groups[g].chance, entry);
        }
    }
}

std::vector<DropRow> dropRows(const Table& npc, const std::vector<size_t>& rows,
                              std::optional<std::string_view> item, char divider,
                              std::vector<UnreadList>& unread) {
    std::vector<DropRow> out;
    forEachDropRow(npc, rows, item, divider, unread, [&](const DropRow& d) { out.push_back(d); });
    return out;
}

} // namespace aethrian
