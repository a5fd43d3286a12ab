/*
 * Turns an x-rate NPC comparison grid into per-monster level and ratio records, then groups those
 * records into chart places. ratesByLevel reads every row after the header. It skips rows marked
 * "N/A", rows with an empty name and rows whose level cannot be read. Experience and skill point
 * ratios come from "Nx" cells, and adena from the first list column that yields one. ratePoints
 * then merges, per series, the records that share an exact level and ratio into one RatePoint.
 */
#include "rates/ratesbylevel.h"

#include "app/numbers.h"

#include <bit>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace aethrian {

namespace {

std::optional<double> number(std::string_view text, char divider) {
    const std::optional<long double> v = tryParseFloat(dotRem(text, divider), divider);
    if (!v)
        return std::nullopt;
    return static_cast<double>(*v);
}

// A compared value "(first <> second)" stands for the first file's value.
std::string_view firstValue(std::string_view cell) {
    const size_t sep = cell.find(" <> ");
    // For "(3 <> 4)", sep is 2, so the substring from 1 of length sep - 1 gives "3"; a plain value
    // comes back whole.
    if (cell.size() > 5 && cell.front() == '(' && cell.back() == ')' && sep != cell.npos)
        return cell.substr(1, sep - 1);
    return cell;
}

// The first key that names a column wins, so experience is taken from "acquire_exp_rate" before
// "exp"; npos when none exists.
size_t column(const Table& grid, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (const size_t c = grid.findColumn(key); c != Table::npos)
            return c;
    return Table::npos;
}

} // namespace

std::optional<double> cellRatio(std::string_view cell, char divider) {
    // "2x" reads "2"; a lone "x" or a cell such as "0" that lacks the trailing x gives none.
    if (cell.size() < 2 || cell.back() != 'x')
        return std::nullopt;
    return number(cell.substr(0, cell.size() - 1), divider);
}

std::optional<double> adenaRatio(std::string_view listRatio, char divider) {
    constexpr std::string_view entry = "[adena];";
    const size_t at = listRatio.find(entry);
    if (at == listRatio.npos)
        return std::nullopt;
    const std::string_view rest = listRatio.substr(at + entry.size());
    // A paired entry reads "2x;..."; one the second list lacks keeps its plain minimum "42;".
    return cellRatio(rest.substr(0, rest.find(';')), divider);
}

std::vector<LevelRates> ratesByLevel(const Table& grid, char divider) {
    std::vector<LevelRates> out;
    if (grid.rowCount() == 0)
        return out;
    const size_t level = column(grid, {"level"});
    const size_t exp = column(grid, {"acquire_exp_rate", "exp"});
    const size_t sp = column(grid, {"acquire_sp"});
    const size_t lists[] = {grid.findColumn("additional_make_multi_list"),
                            grid.findColumn("corpse_make_list"),
                            grid.findColumn("additional_make_list")};
    // Row 0 is the header.
    for (size_t r = 1; r < grid.rowCount(); ++r) {
        if (grid.text(r, 0) == "N/A" || grid.text(r, kNameColumn).empty())
            continue;
        const std::optional<double> lv = number(firstValue(grid.text(r, level)), divider);
        if (!lv)
            continue;
        LevelRates rates;
        rates.row = r;
        rates.name = grid.cell(r, kNameColumn);
        rates.level = *lv;
        rates.exp = cellRatio(grid.text(r, exp), divider);
        rates.sp = cellRatio(grid.text(r, sp), divider);
        // The three lists are tried in this order; once one gives an adena ratio, the rest are not
        // read.
        for (size_t c : lists)
            if (!rates.adena)
                rates.adena = adenaRatio(grid.text(r, c), divider);
        out.push_back(std::move(rates));
    }
    return out;
}

std::array<std::vector<RatePoint>, 3> ratePoints(const std::vector<LevelRates>& rates) {
    struct PlaceHash {
        size_t operator()(const std::pair<std::uint64_t, std::uint64_t>& p) const {
            return std::hash<std::uint64_t>()(p.first * 0x9E3779B97F4A7C15ull ^ p.second);
        }
    };
    // Adding 0.0 makes -0 and 0 one place.
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v + 0.0); };
    std::array<std::vector<RatePoint>, 3> out;
    for (int s = 0; s < 3; ++s) {
        std::unordered_map<std::pair<std::uint64_t, std::uint64_t>, size_t, PlaceHash> places;
        places.reserve(rates.size());
        for (size_t k = 0; k < rates.size(); ++k) {
            const LevelRates& r = rates[k];
            const std::optional<double>& v = s == 0 ? r.exp : s == 1 ? r.sp : r.adena;
            if (!v)
                continue;
            // Places are keyed by exact bit patterns, so only identical doubles share a place; a
            // new place takes the next index in out[s], which keeps first-appearance order.
            const auto [at, added] = places.try_emplace({bits(r.level), bits(*v)}, out[s].size());
            if (added)
                out[s].push_back({r.level, *v, {}});
            // k rises through the loop, so each place lists its monsters in grid order.
            out[s][at->second].rates.push_back(k);
        }
    }
    return out;
}

} // namespace aethrian
