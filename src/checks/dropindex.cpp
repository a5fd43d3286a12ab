/*
 * Maps each item name to the NPC drop lists that name it, and writes the "where dropped" log lines
 * from that map. The constructor walks each record row (row 0 is skipped, and whereDroppedLines
 * reads it for the list keys) and both drop columns, splitting cells with appendDropNames.
 * mentionsOf is a plain lookup, and whereDroppedLines formats its result.
 */
#include "checks/dropindex.h"

#include "checks/presence.h"
#include "records/table/npccolumns.h"

namespace aethrian {

DropIndex::DropIndex(const Table& npc) {
    std::vector<std::string_view> names;
    for (size_t r = 1; r < npc.rowCount(); ++r)
        for (size_t col : {kFlatDropColumn, kGroupedDropColumn}) {
            if (col >= npc.colCount())
                continue;
            // The entry scan of the presence checks, so both agree on what a list names.
            names.clear();
            // names is cleared just before this call, which only appends.
            appendDropNames(npc.cell(r, col), names);
            for (std::string_view name : names) {
                auto it = byItem_.find(name);
                if (it == byItem_.end())
                    it = byItem_.emplace(std::string(name), std::vector<DropMention>{}).first;
                // Rows and then columns are walked in order, so a mention of this same list can
                // only be the last one pushed. Comparing with back() is enough to drop a name
                // repeated within one list.
                if (it->second.empty() || it->second.back().row != r ||
                    it->second.back().column != col)
                    it->second.push_back({r, col});
            }
        }
}

const std::vector<DropMention>& DropIndex::mentionsOf(std::string_view item) const {
    // An item named nowhere gets this shared empty vector. The returned reference stays valid, and
    // the map gains no entry.
    static const std::vector<DropMention> none;
    const auto it = byItem_.find(item);
    return it == byItem_.end() ? none : it->second;
}

std::vector<std::string> whereDroppedLines(const Table& items, size_t row, const Table& npc,
                                           const DropIndex& index, std::vector<size_t>* rows) {
    const std::string name(items.text(row, kNameColumn));
    const std::vector<DropMention>& mentions = index.mentionsOf(name);
    std::vector<std::string> lines;
    const std::string item =
        "Item [" + name + "] (ID:" + std::string(items.text(row, kIdColumn)) + ")";
    lines.push_back(mentions.empty()
                        ? item + " is named in no NPC drop list."
                        : item + " is named in " + std::to_string(mentions.size()) +
                              (mentions.size() == 1 ? " NPC drop list:" : " NPC drop lists:"));
    // rows starts as {0} for the heading and then gets one NPC row per mention line, so its
    // indexes match those of lines.
    if (rows)
        rows->assign(1, 0);
    for (const DropMention& m : mentions) {
        // Cells 1 and 3 of the NPC row fill the name and the bracketed part; row 0 of the list's
        // column gives the list key.
        lines.push_back("  NPC [" + npc.cell(m.row, 1) + "] (" + npc.cell(m.row, 3) + ") in " +
                        npc.cell(0, m.column));
        if (rows)
            rows->push_back(m.row);
    }
    return lines;
}

} // namespace aethrian
