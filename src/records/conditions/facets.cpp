#include "records/conditions/facets.h"

#include "records/conditions/conditionmatch.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

namespace aethrian {

namespace {

// Where `v` falls among `bins` equal parts of [min, max]. Halved first, so a range as wide as the
// doubles reach does not overflow into infinity and lose every value to one part.
size_t binOf(double v, double min, double max, size_t bins) {
    if (bins <= 1 || max <= min)
        return 0;
    const double at = (v / 2 - min / 2) / (max / 2 - min / 2);
    if (!(at > 0))
        return 0;
    return std::min(bins - 1, static_cast<size_t>(at * static_cast<double>(bins)));
}

// The numbers of the distinct values, or none when one of them is not a finite number or all are
// empty: an infinity has no place among equal parts of a range.
struct Counted {
    std::string_view value;
    size_t count;
};

std::optional<FacetNumbers> numbersOf(const std::vector<Counted>& distinct, size_t bins) {
    std::vector<double> read(distinct.size());
    FacetNumbers out;
    bool any = false;
    for (size_t i = 0; i < distinct.size(); ++i) {
        if (distinct[i].value.empty()) {
            out.empty = distinct[i].count;
            continue;
        }
        const std::optional<double> v = conditionNumber(distinct[i].value);
        if (!v || !std::isfinite(*v))
            return std::nullopt;
        read[i] = *v;
        // Equal numbers written two ways ("1,5", "1.5") give the same text whatever the order
        // the values were counted in.
        const std::string_view text = distinct[i].value;
        if (!any || *v < out.min || (*v == out.min && text < out.minText)) {
            out.min = *v;
            out.minText = text;
        }
        if (!any || *v > out.max || (*v == out.max && text < out.maxText)) {
            out.max = *v;
            out.maxText = text;
        }
        any = true;
    }
    if (!any)
        return std::nullopt;
    out.bins.assign(out.max > out.min ? std::max<size_t>(bins, 1) : 1, 0);
    for (size_t i = 0; i < distinct.size(); ++i)
        if (!distinct[i].value.empty())
            out.bins[binOf(read[i], out.min, out.max, out.bins.size())] += distinct[i].count;
    return out;
}

} // namespace

Facet facetOf(const Table& table, const RowSubset& rows, size_t column, size_t valueLimit,
              size_t bins) {
    Facet out;
    if (column >= table.colCount())
        return out;
    const std::vector<size_t> chosen = rows.rowsOf(table);
    out.records = chosen.size();
    // Views into the table's own cells: nothing is copied until the values are chosen.
    std::unordered_map<std::string_view, size_t> counts;
    for (size_t r : chosen)
        ++counts[table.cell(r, column)];
    std::vector<Counted> distinct;
    distinct.reserve(counts.size());
    for (const auto& [value, count] : counts)
        distinct.push_back({value, count});
    out.numbers = numbersOf(distinct, bins);
    // The map's order differs between libraries; the order shown depends on the values alone.
    const auto first = [](const Counted& a, const Counted& b) {
        return a.count != b.count ? a.count > b.count : a.value < b.value;
    };
    const size_t kept = std::min(valueLimit, distinct.size());
    std::partial_sort(distinct.begin(), distinct.begin() + static_cast<std::ptrdiff_t>(kept),
                      distinct.end(), first);
    out.moreValues = distinct.size() - kept;
    out.values.reserve(kept);
    for (size_t i = 0; i < kept; ++i)
        out.values.push_back({std::string(distinct[i].value), distinct[i].count});
    return out;
}

} // namespace aethrian
