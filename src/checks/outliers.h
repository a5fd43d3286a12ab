#pragma once

#include <cstddef>

namespace aethrian {

class Log;
class Table;

// The outliers check: an NPC whose experience, skill points or adena stand far from those of the
// NPCs like it, the commonest tuning typo (a zero too many), which no check of syntax or
// references finds.

// When a value counts as an outlier among its band: the NPCs of its type within `levelBand`
// levels of it.
struct OutlierSettings {
    size_t minNeighbours = 8; // fewer other NPCs in the band with the value: never a finding
    double madFactor = 6;     // distance from the band's median, in median absolute deviations,
    double minRatio = 3;      // and at least this factor from it, both on a logarithmic scale
    long long levelBand = 2;  // levels on either side
};

// Logs, about each NPC row, every value of acquire_exp_rate, acquire_sp and the minimum and
// maximum of its adena drop entry that is an outlier in its band: "acquire_exp_rate 4200000 of
// orc_lord (20120, level 40) is 120x the median 35000 of 14 warrior NPCs of levels 38 to 42". A
// zero is a choice, not a typo: it is neither judged nor counted, nor is a value that does not
// read as a number. Sorts the rows once by type and level and slides a window over them, so the
// work grows with the number of records times the band's width.
void findOutliers(const Table& npc, const OutlierSettings& settings, Log& log);

} // namespace aethrian
