#pragma once

#include "records/table/droplist.h"
#include "records/table/table.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace aethrian {

// One drop entry of one NPC as a row: where it stands (the record's row, the list, its group
// counted from 1, 0 in a flat list), the texts as written and the chance a kill gives it. The
// texts are views into the table's cell, valid while the table is.
struct DropRow {
    size_t row = 0;
    const DropListColumn* list = nullptr;
    size_t group = 0;
    std::string_view groupChance; // "" in a flat list
    DropEntry entry;
    std::optional<long double> perKill; // nullopt when a number does not read
};

// A list that does not read as a drop list: its record's row and its column. It is named, never
// guessed at.
struct UnreadList {
    size_t row = 0;
    const DropListColumn* list = nullptr;
};

// The drop entries of the NPC rows `rows`, in row, list and entry order; only those naming `item`
// when it is given. Lists that do not read go to `unread`.
// The same entries handed to `visit` one by one as they are read (the row it is given is reused
// for the next entry), so a file's hundreds of thousands of drops are never all held at once.
void forEachDropRow(const Table& npc, std::span<const size_t> rows,
                    std::optional<std::string_view> item, char divider,
                    std::vector<UnreadList>& unread,
                    const std::function<void(const DropRow&)>& visit);
std::vector<DropRow> dropRows(const Table& npc, const std::vector<size_t>& rows,
                              std::optional<std::string_view> item, char divider,
                              std::vector<UnreadList>& unread);

} // namespace aethrian
