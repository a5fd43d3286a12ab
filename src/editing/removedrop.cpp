#include "editing/removedrop.h"

#include "app/errors.h"
#include "records/conditions/condition.h"
#include "records/table/droplist.h"
#include "records/table/recordplace.h"

#include <vector>

namespace aethrian {

namespace {

// The end (one past the closing "}") of the braced element that opens at `from`, with the
// bracketed names skipped, since a name may hold braces and ";"; npos when it does not close.
size_t closeOf(std::string_view s, size_t from) {
    int depth = 0;
    for (size_t i = from; i < s.size(); ++i) {
        if (s[i] == '[') {
            const size_t close = s.find(']', i);
            if (close == std::string_view::npos)
                return std::string_view::npos;
            i = close;
        } else if (s[i] == '{') {
            ++depth;
        } else if (s[i] == '}' && --depth == 0) {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// The elements of a braced list "{a;b;...}", each itself braced; nullopt off the syntax.
std::optional<std::vector<std::string_view>> elementsOf(std::string_view list) {
    if (list.size() < 2 || list.front() != '{' || closeOf(list, 0) != list.size())
        return std::nullopt;
    std::vector<std::string_view> out;
    const std::string_view inner = list.substr(1, list.size() - 2);
    for (size_t at = 0; at < inner.size();) {
        const size_t end = inner[at] == '{' ? closeOf(inner, at) : std::string_view::npos;
        if (end == std::string_view::npos)
            return std::nullopt;
        out.push_back(inner.substr(at, end - at));
        if (end == inner.size())
            break;
        if (inner[end] != ';' || end + 1 == inner.size())
            return std::nullopt;
        at = end + 1;
    }
    return out;
}

std::string braced(const std::vector<std::string_view>& elements) {
    std::string out = "{";
    for (size_t i = 0; i < elements.size(); ++i)
        (out += i == 0 ? "" : ";") += elements[i];
    return out += "}";
}

bool names(std::string_view entry, std::string_view item) {
    std::string_view rest = entry;
    return droptext::takeName(rest) == item;
}

[[noreturn]] void offSyntax(std::string_view item) {
    throw OperationError("The drop list names [" + std::string(item) +
                         "] but does not read as a drop list, so the entry cannot be removed");
}

} // namespace

RemovedDrops removeDropEntries(std::string_view list, std::string_view item) {
    RemovedDrops out{std::string(list), 0};
    const std::vector<DropEntry> scanned = scanDropEntries(list);
    bool named = false;
    for (const DropEntry& e : scanned)
        named = named || e.name == item;
    if (!named)
        return out;
    // What the scan reads and what the rebuild below reads agree only on a list that reads as
    // one: elsewhere the item could be left behind where the scan still finds it.
    if (!dropListShape(list))
        offSyntax(item);
    const auto elements = elementsOf(list);
    if (!elements)
        offSyntax(item);
    std::vector<std::string> kept; // groups are rebuilt, entries kept as they stand
    for (std::string_view element : *elements) {
        if (element.substr(0, 2) == "{[") {
            if (names(element, item))
                ++out.entries;
            else
                kept.emplace_back(element);
            continue;
        }
        // A group: "{" entries-list ";" group chance "}".
        const size_t listEnd = closeOf(element, 1);
        const auto entries = listEnd == std::string_view::npos
                                 ? std::nullopt
                                 : elementsOf(element.substr(1, listEnd - 1));
        if (!entries)
            offSyntax(item);
        std::vector<std::string_view> left;
        for (std::string_view entry : *entries) {
            if (names(entry, item))
                ++out.entries;
            else
                left.push_back(entry);
        }
        if (left.size() == entries->size())
            kept.emplace_back(element);
        else if (!left.empty())
            kept.push_back("{" + braced(left) + std::string(element.substr(listEnd)));
    }
    std::vector<std::string_view> views(kept.begin(), kept.end());
    out.cell = braced(views);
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
