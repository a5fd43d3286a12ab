#pragma once

#include "records/conditions/condition.h"
#include "records/table/rowsubset.h"
#include "records/table/table.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace aethrian {

// What one run may spend. A cell past the match limit, or a run past its time, ends the run as a
// failure instead of reading as "no match": a record that silently went missing would also be
// missing from the commands that act on the records that pass.
struct MatchLimits {
    // Steps of the expression on one cell: the library's own default, which the editor has always
    // matched with, so no cell that was answered before is refused now.
    static constexpr std::uint32_t kMatchLimit = 10'000'000;
    // Many cells each just inside the limit still add up; the window offers HALT! long before
    // this, which bounds a run that nobody halts.
    static constexpr std::chrono::milliseconds kTimeBudget{30'000};

    std::uint32_t matchLimit = kMatchLimit;
    std::chrono::milliseconds timeBudget = kTimeBudget;
};

// A text read as a number with either decimal divider, as the numeric tests read cells.
bool isConditionNumber(std::string_view text);
// Its value, as a numeric test reads it; none for a text that is not a number.
std::optional<double> conditionNumber(std::string_view text);

// Which records of a table pass a set of conditions combined with AND. A condition that cannot be
// read (a bad regular expression, a bound that is not a number) passes every record and problem()
// says why. A run that cannot finish (an expression too costly on a cell, the time budget spent,
// a halt) passes every record and says why through failure().
//
// Matching is linear in the cells it reads: each condition is prepared once (a regular expression
// compiled once, bounds read once), a condition only visits the records that passed the ones
// before it, blocks of records run on every core, and the numbers of a column are read once and
// kept until the column changes.
class ConditionMatcher {
  public:
    explicit ConditionMatcher(const Table& table) : table_(table) {}

    // One flag per table row (row 0, the header, is never passed): true where the record passes.
    // `halt` is polled on the calling thread while the run goes on; true stops the run.
    std::vector<char> match(const std::vector<Condition>& conditions,
                            const std::function<bool()>& halt = {});
    // Why the last match() let every record through, "" when it ran to its end.
    const std::string& failure() const { return failure_; }
    // The index, among the conditions given, of the one that failed; -1 when none did.
    int failedCondition() const { return failedCondition_; }
    void setLimits(const MatchLimits& limits) { limits_ = limits; }
    // Why a condition cannot be read, or "" when it can.
    static std::string problem(const Condition& condition);

    // The numbers kept for these columns are stale (their cells changed).
    void forgetColumns(size_t first, size_t last);
    // Every kept number is stale (rows moved, were added or the table was replaced).
    void forgetAll() { numbers_.clear(); }

  private:
    class Run;
    const std::vector<double>& numbers(size_t column);
    void narrow(const Condition& c, std::vector<char>& shown, Run& run);
    void narrowByNumber(const Condition& c, std::vector<char>& shown);
    std::string failureText(const Run& run) const;

    const Table& table_;
    std::vector<std::vector<double>> numbers_; // per column; empty until a condition reads it
    MatchLimits limits_;
    std::string failure_;
    int failedCondition_ = -1;
};

// The records of `table` that pass every condition, for the commands that act on them; their
// log line reads "applied to N of M records " + `scope`. A condition that cannot be read or a run
// that cannot finish is an ExpectedProblem: nothing has been chosen.
RowSubset rowsPassing(const Table& table, const std::vector<Condition>& conditions,
                      const std::string& scope);

} // namespace aethrian
