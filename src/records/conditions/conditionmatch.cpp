#include "records/conditions/conditionmatch.h"

#include "app/numbers.h"
#include "app/parallel.h"
#include "records/conditions/regexmatch.h"
#include "records/table/droplist.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

namespace aethrian {

namespace {

using Test = Condition::Test;

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// A cell as a number, with either decimal point; NaN for every other text (never passes).
double cellNumber(std::string_view text) {
    const size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos)
        return kNotANumber;
    const char c = text[i];
    // Most texts that are not numbers (names, drop lists) are told by their first character.
    if (!(c >= '0' && c <= '9') && c != '-' && c != '+' && c != '.' && c != ',')
        return kNotANumber;
    // Stored numbers are written with ".", so the text is read as it stands first.
    auto v = tryParseFloat(text, '.');
    if (!v && text.find(',') != std::string_view::npos)
        v = tryParseFloat(dotRem(text, ','), ',');
    return v ? static_cast<double>(*v) : kNotANumber;
}

// A bound of a condition; empty means none (an open end of a range).
std::optional<double> boundOf(std::string_view text) {
    const size_t from = text.find_first_not_of(' ');
    if (from == std::string_view::npos)
        return std::nullopt;
    const double v = cellNumber(text.substr(from));
    return std::isnan(v) ? std::nullopt : std::optional<double>(v);
}

char fold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string folded(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = fold(c);
    return out;
}

// `lowNeedle` (already folded) inside `hay`, ignoring the case of A to Z.
bool containsFolded(std::string_view hay, std::string_view lowNeedle) {
    const size_t n = lowNeedle.size();
    if (n == 0)
        return true;
    if (hay.size() < n)
        return false;
    const char first = lowNeedle[0];
    for (size_t i = 0, last = hay.size() - n; i <= last; ++i) {
        if (fold(hay[i]) != first)
            continue;
        size_t k = 1;
        while (k < n && fold(hay[i + k]) == lowNeedle[k])
            ++k;
        if (k == n)
            return true;
    }
    return false;
}

bool equalsFolded(std::string_view text, std::string_view lowNeedle) {
    if (text.size() != lowNeedle.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (fold(text[i]) != lowNeedle[i])
            return false;
    return true;
}

// A text test prepared once and then run on many cells. The negated tests run as their positive
// ones; the caller turns the answer round for the whole record.
class TextTest {
  public:
    TextTest(const Condition& c, const CompiledRegex* regex, std::uint32_t matchLimit)
        : test_(c.test), ignoreCase_(c.ignoreCase), needle_(c.text), list_(c.list) {
        if (ignoreCase_) {
            needle_ = folded(needle_);
            for (std::string& item : list_)
                item = folded(item);
        }
        if (regex)
            regex_.emplace(*regex, matchLimit);
    }

    RegexAnswer matches(std::string_view cell) {
        switch (test_) {
        case Test::Is:
        case Test::IsNot:
            return answer(same(cell, needle_));
        case Test::Regex:
        case Test::NotRegex:
            return regex_->matches(cell);
        case Test::OneOf:
            return answer(std::any_of(list_.begin(), list_.end(),
                                      [&](const std::string& item) { return same(cell, item); }));
        case Test::Drops: {
            const std::vector<DropEntry> entries = scanDropEntries(cell);
            return answer(std::any_of(entries.begin(), entries.end(),
                                      [&](const DropEntry& e) { return same(e.name, needle_); }));
        }
        default:
            return answer(ignoreCase_ ? containsFolded(cell, needle_)
                                      : cell.find(needle_) != std::string_view::npos);
        }
    }

  private:
    static RegexAnswer answer(bool yes) { return yes ? RegexAnswer::Yes : RegexAnswer::No; }
    bool same(std::string_view cell, std::string_view want) const {
        return ignoreCase_ ? equalsFolded(cell, want) : cell == want;
    }

    Test test_;
    bool ignoreCase_;
    std::string needle_;
    std::vector<std::string> list_;
    std::optional<RegexMatcher> regex_;
};

bool isRegex(Test test) {
    return test == Test::Regex || test == Test::NotRegex;
}

// Cheaper conditions first: the later ones then visit fewer records.
int cost(const Condition& c) {
    const int spread = c.column == Condition::kAnyColumn ? 4 : 0;
    return spread + (isNumericTest(c.test) ? 0 : isRegex(c.test) ? 2 : 1);
}

// Runs body(from, to) over the records 1 .. rows - 1 in blocks shared among the cores: a
// condition on every column reads a million cells, a regular expression calls the engine for
// each. Each record's flag is written by one block only.
template <class Body>
void forRowBlocks(size_t rows, Body&& body, const std::function<void()>& tick = {}) {
    constexpr size_t kRowsPerBlock = 1024;
    parallelFor((rows + kRowsPerBlock - 1) / kRowsPerBlock,
                [&](size_t block) {
                    body(std::max<size_t>(1, block * kRowsPerBlock),
                         std::min(rows, (block + 1) * kRowsPerBlock));
                },
                tick);
}

} // namespace

bool isConditionNumber(std::string_view text) {
    return boundOf(text).has_value();
}

std::optional<double> conditionNumber(std::string_view text) {
    return boundOf(text);
}

// One run of match(): its deadline, the halt, and the first cell found too costly. Blocks stop
// at the first of these; below the costliest row found so far they go on, so the cell reported
// is the first in record order whatever the number of threads.
class ConditionMatcher::Run {
  public:
    Run(const MatchLimits& limits, const std::function<bool()>& halt)
        : deadline_(std::chrono::steady_clock::now() + limits.timeBudget), halt_(halt),
          caller_(std::this_thread::get_id()) {}

    // Whether a block should stop before record `row`. On the calling thread this is where the
    // halt is polled, as the window's own thread is busy with a block of its own.
    bool stops(size_t row) {
        if (row > costlyRow_.load(std::memory_order_relaxed))
            return true;
        if (std::this_thread::get_id() == caller_)
            poll();
        if (!stopped_.load(std::memory_order_relaxed) &&
            std::chrono::steady_clock::now() > deadline_) {
            timedOut_.store(true);
            stopped_.store(true);
        }
        return stopped_.load(std::memory_order_relaxed);
    }
    // Polled on the calling thread only.
    void poll() {
        if (halt_ && !stopped_.load(std::memory_order_relaxed) && halt_()) {
            halted_ = true;
            stopped_.store(true);
        }
    }
    void tooCostly(size_t row, size_t column) {
        const std::lock_guard<std::mutex> lock(costlyMutex_);
        if (row < costlyRow_.load()) {
            costlyRow_.store(row);
            costlyColumn_ = column;
        }
    }
    bool failed() const {
        return stopped_.load() || costlyRow_.load() != std::numeric_limits<size_t>::max();
    }
    bool halted() const { return halted_; }
    bool timedOut() const { return timedOut_.load(); }
    size_t costlyRow() const { return costlyRow_.load(); }
    size_t costlyColumn() const { return costlyColumn_; }

  private:
    std::chrono::steady_clock::time_point deadline_;
    const std::function<bool()>& halt_;
    std::thread::id caller_;
    std::atomic<bool> stopped_{false}, timedOut_{false};
    bool halted_ = false; // written on the calling thread only
    std::atomic<size_t> costlyRow_{std::numeric_limits<size_t>::max()};
    size_t costlyColumn_ = 0;
    std::mutex costlyMutex_;
};

std::string ConditionMatcher::problem(const Condition& c) {
    if (isRegex(c.test)) {
        const std::string error = regexProblem(c.text);
        return error.empty() ? std::string() : "Not a regular expression: " + error;
    }
    if (!isNumericTest(c.test))
        return {};
    const bool blank = c.text.find_first_not_of(' ') == std::string::npos;
    bool bad = !blank && !boundOf(c.text);
    if (c.test == Test::Between)
        bad = bad || (c.upTo.find_first_not_of(' ') != std::string::npos && !boundOf(c.upTo));
    return bad ? "Not a number" : std::string();
}

std::vector<char> ConditionMatcher::match(const std::vector<Condition>& conditions,
                                          const std::function<bool()>& halt) {
    failure_.clear();
    failedCondition_ = -1;
    std::vector<char> shown(table_.rowCount(), 1);
    if (!shown.empty())
        shown[0] = 0;
    std::vector<size_t> order;
    for (size_t i = 0; i < conditions.size(); ++i)
        if (problem(conditions[i]).empty())
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return cost(conditions[a]) < cost(conditions[b]); });
    Run run(limits_, halt);
    for (size_t i : order) {
        narrow(conditions[i], shown, run);
        if (!run.failed())
            continue;
        failedCondition_ = static_cast<int>(i);
        failure_ = failureText(run);
        // Nothing of a run cut short is kept: every record passes, as with no condition.
        std::fill(shown.begin() + (shown.empty() ? 0 : 1), shown.end(), 1);
        break;
    }
    return shown;
}

std::string ConditionMatcher::failureText(const Run& run) const {
    if (run.halted())
        return "the filter was halted";
    if (run.timedOut()) {
        std::ostringstream seconds; // 30, or 0.05: no trailing zeros
        seconds << static_cast<double>(limits_.timeBudget.count()) / 1000.0;
        return "the filter took longer than " + seconds.str() + " s and was stopped";
    }
    const size_t row = run.costlyRow(), column = run.costlyColumn();
    std::string key = table_.cell(0, column);
    key.erase(0, key.find_first_not_of(' '));
    key.erase(key.find_last_not_of(' ') + 1);
    return "the expression is too costly on record " + table_.cell(row, kNameColumn) + "'s " +
           (key.empty() ? "column " + std::to_string(column) : key);
}

void ConditionMatcher::forgetColumns(size_t first, size_t last) {
    for (size_t c = first; c <= last && c < numbers_.size(); ++c)
        numbers_[c].clear();
}

const std::vector<double>& ConditionMatcher::numbers(size_t column) {
    if (numbers_.size() != table_.colCount())
        numbers_.assign(table_.colCount(), {});
    std::vector<double>& v = numbers_[column];
    if (v.size() != table_.rowCount()) {
        v.assign(table_.rowCount(), kNotANumber);
        for (size_t r = 1; r < v.size(); ++r)
            v[r] = cellNumber(table_.cell(r, column));
    }
    return v;
}

void ConditionMatcher::narrowByNumber(const Condition& c, std::vector<char>& shown) {
    const auto a = boundOf(c.text);
    const auto b = boundOf(c.upTo);
    // A range reads either way round; an empty end leaves that side open.
    double low = a.value_or(-std::numeric_limits<double>::infinity());
    double high = b.value_or(std::numeric_limits<double>::infinity());
    if (c.test == Test::Between && a && b && low > high)
        std::swap(low, high);
    const double x = low;
    const auto passes = [&](double v) {
        switch (c.test) {
        case Test::NumberEquals:
            return v == x;
        case Test::NumberNotEquals:
            return !std::isnan(v) && v != x;
        case Test::Less:
            return v < x;
        case Test::LessOrEqual:
            return v <= x;
        case Test::Greater:
            return v > x;
        case Test::GreaterOrEqual:
            return v >= x;
        default:
            return v >= low && v <= high; // NaN fails every comparison
        }
    };
    const size_t rows = shown.size();
    if (c.column == Condition::kAnyColumn) {
        // Across every column the cells are read row by row, where they lie together in memory,
        // and only until one passes; keeping 90 columns of numbers would cost more than it saves.
        forRowBlocks(rows, [&](size_t from, size_t to) {
            for (size_t r = from; r < to; ++r) {
                if (!shown[r])
                    continue;
                const Table::Row& row = table_.row(r);
                shown[r] = std::any_of(row.begin(), row.end(), [&](const std::string& cell) {
                    return passes(cellNumber(cell));
                });
            }
        });
        return;
    }
    const std::vector<double>& v = numbers(static_cast<size_t>(c.column));
    for (size_t r = 1; r < rows; ++r)
        shown[r] = shown[r] && passes(v[r]);
}

// Clears the flag of every shown record that fails `c`.
void ConditionMatcher::narrow(const Condition& c, std::vector<char>& shown, Run& run) {
    const size_t columns = table_.colCount();
    const bool any = c.column == Condition::kAnyColumn && c.test != Test::Drops;
    size_t first = any ? 0 : static_cast<size_t>(c.column);
    size_t end = any ? columns : first + 1;
    if (c.test == Test::Drops) {
        first = kFirstDropListColumn;
        end = std::min(columns, kLastDropListColumn + 1);
    } else if (!any && (c.column < 0 || first >= columns)) {
        return;
    }
    if (isNumericTest(c.test)) {
        narrowByNumber(c, shown);
        return;
    }
    const size_t rows = shown.size();
    // Each block of records has a test of its own, as the regular expression keeps match state;
    // the compiled pattern is only read, so it is shared.
    const bool invert = isNegatedTest(c.test);
    std::optional<CompiledRegex> regex;
    if (isRegex(c.test)) {
        regex.emplace(c.text, c.ignoreCase);
        if (!regex->ok())
            return; // problem() has refused the pattern
    }
    forRowBlocks(
        rows,
        [&](size_t from, size_t to) {
            TextTest test(c, regex ? &*regex : nullptr, limits_.matchLimit);
            for (size_t r = from; r < to; ++r) {
                if (!shown[r])
                    continue;
                if (run.stops(r))
                    return;
                const Table::Row& row = table_.row(r);
                // A cell too costly decides nothing while another cell of the record may match.
                bool hit = false;
                size_t costly = end;
                for (size_t col = first; col < end && !hit; ++col) {
                    const RegexAnswer a = test.matches(row[col]);
                    hit = a == RegexAnswer::Yes;
                    if (a == RegexAnswer::TooCostly && costly == end)
                        costly = col;
                }
                if (!hit && costly != end) {
                    run.tooCostly(r, costly);
                    return;
                }
                shown[r] = hit != invert;
            }
        },
        [&run] { run.poll(); });
}

RowSubset rowsPassing(const Table& table, const std::vector<Condition>& conditions,
                      const std::string& scope) {
    for (const Condition& c : conditions) {
        const std::string problem = ConditionMatcher::problem(c);
        if (!problem.empty())
            throw ExpectedProblem(problem + ": " + printCondition(c, table));
    }
    ConditionMatcher matcher(table);
    const std::vector<char> flags = matcher.match(conditions);
    if (!matcher.failure().empty())
        throw ExpectedProblem("The conditions could not be applied (" + matcher.failure() +
                              "), so nothing was changed.");
    std::vector<size_t> rows;
    for (size_t r = 1; r < flags.size(); ++r)
        if (flags[r])
            rows.push_back(r);
    return RowSubset::shown(std::move(rows), scope);
}

} // namespace aethrian
