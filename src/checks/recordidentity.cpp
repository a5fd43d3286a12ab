/*
 * Finds in one pass over the rows the records that lack a name, type or ID, or that share an ID
 * with an earlier record, remembering the first row of each trimmed ID.
 */
#include "checks/recordidentity.h"

#include "records/text/textscan.h"

#include <string_view>
#include <unordered_map>

namespace aethrian {

std::vector<Finding> recordsWithoutIdentity(const Table& table) {
    std::vector<Finding> found;
    // The first row holding each ID: a repeat names it, so the pair is found from either side.
    std::unordered_map<std::string_view, size_t> firstWithId;
    for (size_t r = 1; r < table.rowCount(); ++r) {
        const std::string_view id = trimBlanks(table.text(r, kIdColumn));
        std::vector<std::string> missing;
        for (const auto& [col, part] : {std::pair{kNameColumn, "name"},
                                        std::pair{kTypeColumn, "type"}, std::pair{kIdColumn, "ID"}})
            if (trimBlanks(table.text(r, col)).empty())
                missing.emplace_back(part);
        size_t repeats = 0;
        if (!id.empty()) {
            // An empty ID is reported only as missing and never enters the map. `repeats` holds
            // the first row with the ID, and since rows start at 1, a 0 means no repeat.
            const auto [at, first] = firstWithId.emplace(id, r);
            if (!first)
                repeats = at->second;
        }
        if (missing.empty() && repeats == 0)
            continue;
        Finding f;
        f.at = r;
        f.record = std::string(table.text(r, kNameColumn));
        f.id = std::string(id);
        std::string what;
        // All three parts empty gives "no name, no type and no ID". Row 7 named orc repeating row
        // 3's ID 20120 gives "Record 7 [orc]: ID 20120 is also record 3's", plus row 3's trimmed
        // name in parentheses when it has one.
        for (size_t i = 0; i < missing.size(); ++i)
            what +=
                (i == 0 ? "no " : (i + 1 == missing.size() ? " and no " : ", no ")) + missing[i];
        if (repeats != 0) {
            what += (what.empty() ? "" : "; ") + std::string("ID ") + std::string(id) +
                    " is also record " + std::to_string(repeats) + "'s";
            const std::string_view other = trimBlanks(table.text(repeats, kNameColumn));
            if (!other.empty())
                what += " (" + std::string(other) + ")";
        }
        const bool named = missing.empty() || missing[0] != "name";
        f.message =
            "Record " + std::to_string(r) + (named ? " [" + f.record + "]" : "") + ": " + what;
        f.values = std::move(missing);
        if (repeats != 0)
            f.values.push_back(std::to_string(repeats));
        found.push_back(std::move(f));
    }
    return found;
}

} // namespace aethrian
