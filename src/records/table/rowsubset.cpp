/*
 * Holds a row filter for whole-column commands and reads it against a table. shown() normalises
 * the caller's list once. rowsOf, reach and logScope each measure it against the table passed in,
 * so one subset still works after the table grows or shrinks.
 */
#include "records/table/rowsubset.h"

#include <algorithm>

namespace aethrian {

RowSubset RowSubset::shown(std::vector<size_t> rows, std::string scope) {
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // After sorting, the header row 0 can only be first, so one check drops it; e.g. {3,0,3,1}
    // becomes {1,3}.
    if (!rows.empty() && rows.front() == 0)
        rows.erase(rows.begin());
    RowSubset subset;
    subset.filtered_ = true;
    subset.rows_ = std::move(rows);
    subset.scope_ = std::move(scope);
    return subset;
}

std::vector<size_t> RowSubset::rowsOf(const Table& table) const {
    std::vector<size_t> out;
    if (filtered_) {
        // The rows are sorted, so lower_bound cuts at the first row not below rowCount; e.g. rows
        // {1,3,7} on a 5-row table give {1,3}.
        const auto end = std::lower_bound(rows_.begin(), rows_.end(), table.rowCount());
        out.assign(rows_.begin(), end);
        return out;
    }
    out.reserve(table.recordCount());
    for (size_t r = 1; r < table.rowCount(); ++r)
        out.push_back(r);
    return out;
}

std::string RowSubset::reach(const Table& table) const {
    const size_t all = table.recordCount();
    const std::string records = all == 1 ? " record" : " records";
    if (!filtered_)
        return (all == 1 ? "the one" : "all " + std::to_string(all)) + records;
    return std::to_string(rowsOf(table).size()) + " of " + std::to_string(all) + records +
           (scope_.empty() ? std::string() : " " + scope_);
}

void RowSubset::logScope(const Table& table, Log& log) const {
    if (!filtered_ || scope_.empty())
        return;
    log.add("applied to " + std::to_string(rowsOf(table).size()) + " of " +
            std::to_string(table.recordCount()) + " records " + scope_);
}

} // namespace aethrian
