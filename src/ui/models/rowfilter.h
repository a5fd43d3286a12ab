#pragma once

#include "records/table.h"

#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace aethrian::ui {

// One condition of a table filter, as the filter bar holds it.
struct FilterCondition {
    enum class Test {
        Contains,
        Equals,
        NotContains,
        Regex,
        NumberEquals,
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
        Between, // text <= value <= upTo
    };
    static constexpr int kAnyColumn = -1;

    int column = kAnyColumn; // a table column, or any column ("does not contain": none of them)
    Test test = Test::Contains;
    QString text;
    QString upTo; // the upper end of Between
};

// What one filter run may spend. A cell past the match limit, or a run past its time, ends the run
// as a failure instead of reading as "no match": a record that silently went missing from the
// filter would also be missing from the commands that act on the records shown.
struct FilterLimits {
    // Steps of the expression on one cell: PCRE2's own default, which the editor has always
    // matched with, so no cell that was answered before is refused now.
    static constexpr std::uint32_t kMatchLimit = 10'000'000;
    // Many cells each just inside the limit still add up; the window offers HALT! long before
    // this, which bounds a run that nobody halts.
    static constexpr std::chrono::milliseconds kTimeBudget{30'000};

    std::uint32_t matchLimit = kMatchLimit;
    std::chrono::milliseconds timeBudget = kTimeBudget;
};

// Which records of a table pass a set of conditions combined with AND. A condition with an empty
// text passes every record; one that cannot be read (a bad regular expression, a bound that is not
// a number) passes every record too and reports why through problem(). A run that cannot finish
// (an expression too costly on a cell, the time budget spent, a halt) passes every record and
// says why through failure().
//
// Matching is linear in the cells it reads: each condition is prepared once (a regular expression
// compiled once, bounds read once), a condition only visits the records that passed the ones
// before it, and the numbers of a column are read once and kept until the column changes. Texts
// ignore the case of the letters A to Z when asked, as the table's sort does.
class RowFilter {
  public:
    explicit RowFilter(const Table& table) : table_(table) {}

    // One flag per table row (row 0, the header, is never shown): true where the record passes.
    // `halt` is polled on the calling thread while the run goes on (it may repaint the window);
    // true stops the run.
    std::vector<char> match(const std::vector<FilterCondition>& conditions, bool ignoreCase,
                            const std::function<bool()>& halt = {});
    // Why the last match() let every record through, "" when it ran to its end: "the expression
    // is too costly on record orc_grunt's name", the time spent, or the halt.
    const QString& failure() const { return failure_; }
    // The index, among the conditions given, of the one that failed; -1 when none did.
    int failedCondition() const { return failedCondition_; }
    void setLimits(const FilterLimits& limits) { limits_ = limits; }
    // Why a condition cannot be read, or "" when it can.
    static QString problem(const FilterCondition& condition);
    // A condition with a text to test that can be read: one that keeps records out.
    static bool inForce(const FilterCondition& condition);

    // The numbers kept for these columns are stale (their cells changed).
    void forgetColumns(size_t first, size_t last);
    // Every kept number is stale (rows moved, were added or the table was replaced).
    void forgetAll() { numbers_.clear(); }

  private:
    class Run;
    const std::vector<double>& numbers(size_t column);
    void narrow(const FilterCondition& c, bool ignoreCase, std::vector<char>& shown, Run& run);
    QString failureText(const Run& run) const;

    const Table& table_;
    std::vector<std::vector<double>> numbers_; // per column; empty until a condition reads it
    FilterLimits limits_;
    QString failure_;
    int failedCondition_ = -1;
};

} // namespace aethrian::ui
