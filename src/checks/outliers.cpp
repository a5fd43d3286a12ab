/*
 * Finds NPCs whose experience rate, SP or adena range lies far from that of NPCs of the same type
 * and similar level, and logs each one as a warning. findOutliers reads each NPC's level and four
 * values, takes their logarithms, and sorts the NPCs by type, level and row. Each run of one type
 * goes to TypeBands::judge, which slides a window over the levels within levelBand of each level.
 * judgeLevel then compares each NPC at that level with the window's median, scaled by the median
 * absolute deviation, on the log scale, so distance is judged as a ratio.
 */
#include "checks/outliers.h"

#include "app/log.h"
#include "app/numbers.h"
#include "records/table/droplist.h"
#include "records/table/npccolumns.h"
#include "records/table/table.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace aethrian {

namespace {

// Quantity indexes: 0 exp rate, 1 SP, 2 adena minimum, 3 adena maximum, in the same order in
// kQuantityNames and in NpcValues' arrays.
constexpr size_t kQuantities = 4;
constexpr long long kLeast = std::numeric_limits<long long>::min();
constexpr long long kMost = std::numeric_limits<long long>::max();
constexpr const char* kQuantityNames[kQuantities] = {"acquire_exp_rate", "acquire_sp",
                                                     "adena minimum", "adena maximum"};

// One NPC's values, as texts (for the message) and their logarithms (for the comparison); a
// value that is zero, negative or not a number has no logarithm and takes no part.
struct NpcValues {
    size_t row = 0;
    long long level = 0;
    std::string_view text[kQuantities];
    std::optional<double> log[kQuantities];
};

std::optional<double> logOf(std::string_view text) {
    const std::optional<long double> v = tryReadCellNumber(text);
    // !(*v > 0) also rejects NaN. The finite test rejects a long double too large for a double,
    // such as 1E400, which would become infinite.
    if (!v || !(*v > 0) || !std::isfinite(static_cast<double>(*v)))
        return std::nullopt;
    return std::log(static_cast<double>(*v));
}

// The first adena entry of the NPC's drop lists.
std::optional<DropEntry> adenaOf(const Table& npc, size_t row) {
    // The grouped column is searched first, so an NPC with adena in both lists takes the grouped
    // entry.
    for (const size_t col : {kGroupedDropColumn, kFlatDropColumn}) {
        if (col >= npc.colCount())
            continue;
        for (const DropEntry& e : scanDropEntries(npc.cell(row, col)))
            if (e.name == "adena")
                return e;
    }
    return std::nullopt;
}

// Reorders the caller's vector and needs it non-empty. With an even count, the lower middle is the
// largest value left of mid after nth_element: for {4,1,3,2}, mid = 2, upper = 3, lower = 2, and
// the result is 2.5.
double median(std::vector<double>& v) {
    const size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid), v.end());
    const double upper = v[mid];
    if (v.size() % 2)
        return upper;
    return (*std::max_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(mid)) + upper) / 2;
}

std::string shown(double v) {
    return formatGeneral(static_cast<long double>(v), 6, '.');
}

// The values of the NPCs of one type, sorted by level, against the bands around each level.
class TypeBands {
  public:
    TypeBands(const Table& npc, const OutlierSettings& settings, Log& log)
        : npc_(npc), settings_(settings), log_(log) {}

    void judge(const std::vector<NpcValues>& npcs, size_t begin, size_t end) {
        // Levels ascend within a type, so lo and hi only move forward. [lo, hi) holds the NPCs
        // whose level lies in [level - band, level + band].
        size_t lo = begin, hi = begin;
        for (size_t at = begin; at < end;) {
            const long long level = npcs[at].level;
            size_t sameEnd = at;
            while (sameEnd < end && npcs[sameEnd].level == level)
                ++sameEnd;
            // Saturated: a level read from the file may be as large as a 64-bit number goes.
            const long long band = settings_.levelBand;
            // For example, with level = LLONG_MIN + 1 and band 5, level - band would overflow, so
            // from becomes kLeast.
            const long long from = level < kLeast + band ? kLeast : level - band;
            const long long to = level > kMost - band ? kMost : level + band;
            while (npcs[lo].level < from)
                ++lo;
            while (hi < end && npcs[hi].level <= to)
                ++hi;
            // All NPCs of one level share one window, so the window is measured once per quantity
            // for all of them.
            for (size_t q = 0; q < kQuantities; ++q)
                judgeLevel(npcs, lo, hi, at, sameEnd, q);
            at = sameEnd;
        }
    }

  private:
    // The NPCs [at, sameEnd) of one level against the band [lo, hi) around it.
    void judgeLevel(const std::vector<NpcValues>& npcs, size_t lo, size_t hi, size_t at,
                    size_t sameEnd, size_t q) {
        logs_.clear();
        for (size_t i = lo; i < hi; ++i)
            if (npcs[i].log[q])
                logs_.push_back(*npcs[i].log[q]);
        // Each NPC is judged against the others: the band less itself must hold enough.
        if (logs_.size() < settings_.minNeighbours + 1)
            return;
        const size_t others = logs_.size() - 1;
        const double mid = median(logs_);
        // The median has already used the order of logs_, so the deviations can overwrite it in
        // place.
        for (double& v : logs_)
            v = std::fabs(v - mid);
        const double mad = median(logs_);
        // The limit is madFactor deviations, but never less than log(minRatio). With minRatio 10,
        // a band of equal values (mad 0) still flags only a value above 10x or below 1/10 of the
        // median.
        const double least = std::max(settings_.madFactor * mad, std::log(settings_.minRatio));
        for (size_t i = at; i < sameEnd; ++i) {
            const NpcValues& n = npcs[i];
            if (!n.log[q] || !(std::fabs(*n.log[q] - mid) > least))
                continue;
            const double ratio = std::exp(*n.log[q] - mid);
            // A ratio below 1 is shown as its reciprocal: 0.25 reads "1/4 of the median".
            const std::string how = ratio >= 1 ? shown(ratio) + "x the median"
                                               : "1/" + shown(1 / ratio) + " of the median";
            Finding f;
            f.at = n.row;
            f.severity = Severity::Warning; // a value far out may be meant (a raid boss)
            // The positions here are the v[0]..v[10] the message below is built from. The band's
            // levels are those of its first and last NPC.
            f.values = {kQuantityNames[q],
                        std::string(n.text[q]),
                        npc_.cell(n.row, kNameColumn),
                        npc_.cell(n.row, kIdColumn),
                        std::to_string(n.level),
                        how,
                        shown(std::exp(mid)),
                        std::to_string(others),
                        npc_.cell(n.row, kTypeColumn),
                        std::to_string(npcs[lo].level),
                        std::to_string(npcs[hi - 1].level)};
            const std::vector<std::string>& v = f.values;
            // Reads like "acquire_sp 50000 of <name> (<id>, level 40) is 12.5x the median 4000 of
            // 30 <type> NPCs of levels 35 to 45".
            f.message = v[0] + " " + v[1] + " of " + v[2] + " (" + v[3] + ", level " + v[4] +
                        ") is " + v[5] + " " + v[6] + " of " + v[7] + " " + v[8] +
                        " NPCs of levels " + v[9] + " to " + v[10];
            log_.found(f);
        }
    }

    const Table& npc_;
    const OutlierSettings& settings_;
    Log& log_;
    std::vector<double> logs_; // the band's values of one quantity, reused
};

} // namespace

void findOutliers(const Table& npc, const OutlierSettings& settings, Log& log) {
    // A missing column leaves that quantity's texts empty, so it has no logarithm and takes no
    // part.
    const size_t exp = npc.findColumn("acquire_exp_rate");
    const size_t sp = npc.findColumn("acquire_sp");
    std::vector<NpcValues> npcs;
    npcs.reserve(npc.recordCount());
    for (size_t r = 1; r < npc.rowCount(); ++r) {
        // Without a level column no NPC has a band, so the loop ends at once.
        if (kLevelColumn >= npc.colCount())
            break;
        const std::optional<std::int64_t> level = tryParseInt64(npc.cell(r, kLevelColumn));
        if (!level)
            continue; // an NPC of no level has no band
        NpcValues v;
        v.row = r;
        v.level = *level;
        if (exp != Table::npos)
            v.text[0] = npc.cell(r, exp);
        if (sp != Table::npos)
            v.text[1] = npc.cell(r, sp);
        if (const std::optional<DropEntry> adena = adenaOf(npc, r)) {
            v.text[2] = adena->min;
            v.text[3] = adena->max;
        }
        for (size_t q = 0; q < kQuantities; ++q)
            v.log[q] = logOf(v.text[q]);
        npcs.push_back(v);
    }
    // judge needs ascending levels within one type, and the loop below needs each type in one run.
    // Sorting by row last makes the order, and so the order of findings, fixed.
    std::sort(npcs.begin(), npcs.end(), [&](const NpcValues& a, const NpcValues& b) {
        const std::string& ta = npc.cell(a.row, kTypeColumn);
        const std::string& tb = npc.cell(b.row, kTypeColumn);
        return ta != tb ? ta < tb : a.level != b.level ? a.level < b.level : a.row < b.row;
    });
    TypeBands bands(npc, settings, log);
    for (size_t begin = 0; begin < npcs.size();) {
        size_t end = begin;
        // A run ends at the first NPC whose type cell differs from the run's first.
        while (end < npcs.size() &&
               npc.cell(npcs[end].row, kTypeColumn) == npc.cell(npcs[begin].row, kTypeColumn))
            ++end;
        bands.judge(npcs, begin, end);
        begin = end;
    }
}

} // namespace aethrian
