#pragma once

#include "records/conditions/conditionmatch.h"
#include "records/table/table.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace aethrian::ui {

// One condition of a table filter, as the filter bar holds it: its texts as typed.
struct FilterCondition {
    // The core's tests; the bar holds those up to NumberNotEquals (its test box lists them in
    // this order), not the list or drops.
    using Test = Condition::Test;
    static constexpr int kAnyColumn = Condition::kAnyColumn;

    int column = kAnyColumn; // a table column, or any column ("does not contain": none of them)
    Test test = Test::Contains;
    QString text;
    QString upTo; // the upper end of Between
};

using FilterLimits = MatchLimits;

// The core's condition for a bar's row: bounds trimmed, the case as the bar's check box says.
Condition coreCondition(const FilterCondition& condition, bool ignoreCase);
// The bar's row for a core condition; nullopt for the tests the bar does not hold (a list, drops).
std::optional<FilterCondition> barCondition(const Condition& condition);

// Which records of a table pass the bar's conditions combined with AND, through the core's
// ConditionMatcher (prepared once, blocks of records on every core, numbers of a column kept).
// A condition with an empty text passes every record; one that cannot be read (a bad regular
// expression, a bound that is not a number) passes every record too and reports why through
// problem(). A run that cannot finish (an expression too costly on a cell, the time budget spent,
// a halt) passes every record and says why through failure().
class RowFilter {
  public:
    explicit RowFilter(const Table& table) : matcher_(table) {}

    // One flag per table row (row 0, the header, is never shown): true where the record passes.
    // `halt` is polled on the calling thread while the run goes on (it may repaint the window);
    // true stops the run.
    std::vector<char> match(const std::vector<FilterCondition>& conditions, bool ignoreCase,
                            const std::function<bool()>& halt = {});
    // Why the last match() let every record through, "" when it ran to its end.
    const QString& failure() const { return failure_; }
    // The index, among the conditions given, of the one that failed; -1 when none did.
    int failedCondition() const { return failedCondition_; }
    void setLimits(const FilterLimits& limits) { matcher_.setLimits(limits); }
    // Why a condition cannot be read, or "" when it can.
    static QString problem(const FilterCondition& condition);
    // A condition with a text to test that can be read: one that keeps records out.
    static bool inForce(const FilterCondition& condition);

    // The numbers kept for these columns are stale (their cells changed).
    void forgetColumns(size_t first, size_t last) { matcher_.forgetColumns(first, last); }
    // Every kept number is stale (rows moved, were added or the table was replaced).
    void forgetAll() { matcher_.forgetAll(); }

  private:
    ConditionMatcher matcher_;
    QString failure_;
    int failedCondition_ = -1;
};

} // namespace aethrian::ui
