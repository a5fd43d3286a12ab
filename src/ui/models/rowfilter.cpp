#include "ui/models/rowfilter.h"

#include "app/numbers.h"
#include "app/parallel.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>

// Both widths by their full names: ASCII cells in 8 bits, every other cell in 16.
#define PCRE2_CODE_UNIT_WIDTH 0
#include <pcre2.h>

namespace aethrian::ui {

namespace {

using Test = FilterCondition::Test;

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

bool isNumeric(Test test) {
    return test >= Test::NumberEquals;
}

// A cell as a number, with either decimal point; NaN for every other text (never matches).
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

// A bound typed by the user; empty means none.
std::optional<double> boundOf(const QString& text, bool& bad) {
    const std::string t = text.trimmed().toStdString();
    if (t.empty())
        return std::nullopt;
    const double v = cellNumber(t);
    bad = bad || std::isnan(v);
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

// True when every byte of `text` is below 0x80, read eight bytes at a time.
bool isAscii(std::string_view text) {
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

// A deleter that calls the library's own free function.
template <auto free> struct Freed {
    template <class T> void operator()(T* p) const { free(p); }
};

// The pattern compiled once per run and then only read, so every block shares it. The options
// are QRegularExpression's own (UTF and the case), so the answers are the ones it gave:
// - ASCII cells (nearly every cell) go through the 8-bit library where they lie, without being
//   widened to UTF-16; ASCII is the same code points in both widths.
// - every other cell goes through the 16-bit library, as QRegularExpression would run it (one
//   width for all, so even \C reads the same units), but with the limits of the run.
// Null codes: a pattern that does not compile here.
struct RegexCode {
    std::unique_ptr<pcre2_code_8, Freed<pcre2_code_free_8>> ascii;
    std::unique_ptr<pcre2_code_16, Freed<pcre2_code_free_16>> wide;
    bool asciiJit = false, wideJit = false; // compiled to machine code
    // No shorter ASCII text can match (the library's own bound): most cells of a record are
    // short numbers, which a longer pattern then passes by without a call.
    std::uint32_t minLength = 0;
    int error = 0; // why a code is null
};

RegexCode regexCode(const QString& pattern, bool ignoreCase, bool jit = true) {
    // Groups keep capturing: a back reference such as (.)\1 needs its group.
    const std::uint32_t options = PCRE2_UTF | (ignoreCase ? PCRE2_CASELESS : 0U);
    int error8 = 0, error16 = 0;
    PCRE2_SIZE offset = 0;
    RegexCode code;
    const QByteArray utf8 = pattern.toUtf8();
    code.ascii.reset(pcre2_compile_8(reinterpret_cast<PCRE2_SPTR8>(utf8.constData()),
                                     static_cast<PCRE2_SIZE>(utf8.size()), options, &error8,
                                     &offset, nullptr));
    code.wide.reset(pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(pattern.utf16()),
                                     static_cast<PCRE2_SIZE>(pattern.size()), options, &error16,
                                     &offset, nullptr));
    code.error = code.wide ? error8 : error16;
    // Without the JIT (a system that refuses executable memory) the pattern is interpreted.
    code.asciiJit =
        jit && code.ascii && pcre2_jit_compile_8(code.ascii.get(), PCRE2_JIT_COMPLETE) == 0;
    code.wideJit =
        jit && code.wide && pcre2_jit_compile_16(code.wide.get(), PCRE2_JIT_COMPLETE) == 0;
    if (code.ascii &&
        pcre2_pattern_info_8(code.ascii.get(), PCRE2_INFO_MINLENGTH, &code.minLength) != 0)
        code.minLength = 0;
    return code;
}

// Why the pattern does not compile in either width (the library's words, as QRegularExpression
// gives them), "" when it compiles in both.
QString regexError(const QString& pattern) {
    const RegexCode code = regexCode(pattern, false, false);
    if (code.ascii && code.wide)
        return {};
    std::array<PCRE2_UCHAR16, 256> text{};
    if (pcre2_get_error_message_16(code.error, text.data(), text.size()) < 0)
        return QStringLiteral("error %1").arg(code.error);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text.data()));
}

enum class Answer { No, Yes, TooCostly };

// A match whose JIT stack ran out is run again by the interpreter, which keeps its backtracking
// on the heap; what is left is a limit of the run, never a "no match".
template <class Code, class Char, class Data, class Context, class Jit, class Match>
Answer runMatch(const Code* code, bool jit, const Char* subject, size_t length, Data* data,
                Context* context, Jit jitMatch, Match match) {
    int rc = jit ? jitMatch(code, subject, length, 0, 0, data, context)
                 : match(code, subject, length, 0, PCRE2_NO_UTF_CHECK, data, context);
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
        rc = match(code, subject, length, 0, PCRE2_NO_UTF_CHECK | PCRE2_NO_JIT, data, context);
    if (rc >= 0)
        return Answer::Yes;
    return rc == PCRE2_ERROR_NOMATCH ? Answer::No : Answer::TooCostly;
}

// The JIT's stack grows from 32 KB up to 512 KB, as QRegularExpression's does.
constexpr size_t kJitStackStart = 32 * 1024, kJitStackMax = 512 * 1024;

// A match context of either width with the run's limit and its JIT stack.
template <class Context, class Stack, class SetLimit, class Assign>
void limit(Context* context, Stack* stack, std::uint32_t matchLimit, SetLimit setMatchLimit,
           SetLimit setDepthLimit, Assign assign) {
    setMatchLimit(context, matchLimit);
    setDepthLimit(context, matchLimit);
    assign(context, nullptr, stack);
}

// The regular expression's match state for one block of records: match data, the limits and a
// JIT stack per width, and the UTF-16 buffer, reused from cell to cell.
class RegexMatcher {
  public:
    RegexMatcher(const RegexCode& code, std::uint32_t matchLimit) : code_(code) {
        data8_.reset(pcre2_match_data_create_8(1, nullptr));
        context8_.reset(pcre2_match_context_create_8(nullptr));
        stack8_.reset(pcre2_jit_stack_create_8(kJitStackStart, kJitStackMax, nullptr));
        limit(context8_.get(), stack8_.get(), matchLimit, pcre2_set_match_limit_8,
              pcre2_set_depth_limit_8, pcre2_jit_stack_assign_8);
        data16_.reset(pcre2_match_data_create_16(1, nullptr));
        context16_.reset(pcre2_match_context_create_16(nullptr));
        stack16_.reset(pcre2_jit_stack_create_16(kJitStackStart, kJitStackMax, nullptr));
        limit(context16_.get(), stack16_.get(), matchLimit, pcre2_set_match_limit_16,
              pcre2_set_depth_limit_16, pcre2_jit_stack_assign_16);
    }

    Answer matches(std::string_view cell) {
        if (isAscii(cell)) {
            if (cell.size() < code_.minLength) // ASCII: a byte is a character
                return Answer::No;
            return runMatch(code_.ascii.get(), code_.asciiJit,
                            reinterpret_cast<PCRE2_SPTR8>(cell.data()), cell.size(), data8_.get(),
                            context8_.get(), pcre2_jit_match_8, pcre2_match_8);
        }
        const QString& text = utf16(cell);
        return runMatch(code_.wide.get(), code_.wideJit,
                        reinterpret_cast<PCRE2_SPTR16>(text.utf16()),
                        static_cast<size_t>(text.size()), data16_.get(), context16_.get(),
                        pcre2_jit_match_16, pcre2_match_16);
    }

  private:
    // The cell in UTF-16. Only cells that are not ASCII come here (ASCII ones are matched as
    // they are stored), so each needs the decoder.
    const QString& utf16(std::string_view cell) {
        buffer_ = QString::fromUtf8(cell.data(), static_cast<qsizetype>(cell.size()));
        return buffer_;
    }

    const RegexCode& code_;
    std::unique_ptr<pcre2_match_data_8, Freed<pcre2_match_data_free_8>> data8_;
    std::unique_ptr<pcre2_match_context_8, Freed<pcre2_match_context_free_8>> context8_;
    std::unique_ptr<pcre2_jit_stack_8, Freed<pcre2_jit_stack_free_8>> stack8_;
    std::unique_ptr<pcre2_match_data_16, Freed<pcre2_match_data_free_16>> data16_;
    std::unique_ptr<pcre2_match_context_16, Freed<pcre2_match_context_free_16>> context16_;
    std::unique_ptr<pcre2_jit_stack_16, Freed<pcre2_jit_stack_free_16>> stack16_;
    QString buffer_;
};

// A text test prepared once and then run on many cells. "does not contain" runs as "contains";
// the caller turns the answer round for the whole record.
class TextTest {
  public:
    TextTest(const FilterCondition& c, bool ignoreCase, const RegexCode& code,
             std::uint32_t matchLimit)
        : test_(c.test), ignoreCase_(ignoreCase), needle_(c.text.toStdString()) {
        if (ignoreCase_)
            needle_ = folded(needle_);
        if (test_ == Test::Regex)
            regex_.emplace(code, matchLimit);
    }

    Answer matches(std::string_view cell) {
        switch (test_) {
        case Test::Equals:
            return answer(ignoreCase_ ? equalsFolded(cell, needle_) : cell == needle_);
        case Test::Regex:
            return regex_->matches(cell);
        default:
            return answer(ignoreCase_ ? containsFolded(cell, needle_)
                                      : cell.find(needle_) != std::string_view::npos);
        }
    }

  private:
    static Answer answer(bool yes) { return yes ? Answer::Yes : Answer::No; }

    Test test_;
    bool ignoreCase_;
    std::string needle_;
    std::optional<RegexMatcher> regex_;
};

// Cheaper conditions first: the later ones then visit fewer records.
int cost(const FilterCondition& c) {
    const int spread = c.column == FilterCondition::kAnyColumn ? 4 : 0;
    return spread + (isNumeric(c.test) ? 0 : c.test == Test::Regex ? 2 : 1);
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

// One run of match(): its deadline, the halt, and the first cell found too costly. Blocks stop
// at the first of these; below the costliest row found so far they go on, so the cell reported
// is the first in record order whatever the number of threads.
class RowFilter::Run {
  public:
    Run(const FilterLimits& limits, const std::function<bool()>& halt)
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

QString RowFilter::problem(const FilterCondition& c) {
    if (c.test == Test::Regex) {
        const QString error = regexError(c.text);
        return error.isEmpty() ? QString()
                               : QStringLiteral("Not a regular expression: %1").arg(error);
    }
    if (!isNumeric(c.test))
        return {};
    bool bad = false;
    boundOf(c.text, bad);
    if (c.test == Test::Between)
        boundOf(c.upTo, bad);
    return bad ? QStringLiteral("Not a number") : QString();
}

bool RowFilter::inForce(const FilterCondition& c) {
    const bool hasText =
        !c.text.trimmed().isEmpty() || (c.test == Test::Between && !c.upTo.trimmed().isEmpty());
    return hasText && problem(c).isEmpty();
}

std::vector<char> RowFilter::match(const std::vector<FilterCondition>& conditions, bool ignoreCase,
                                   const std::function<bool()>& halt) {
    failure_.clear();
    failedCondition_ = -1;
    std::vector<char> shown(table_.rowCount(), 1);
    if (!shown.empty())
        shown[0] = 0;
    std::vector<size_t> order;
    for (size_t i = 0; i < conditions.size(); ++i)
        if (inForce(conditions[i]))
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return cost(conditions[a]) < cost(conditions[b]); });
    Run run(limits_, halt);
    for (size_t i : order) {
        narrow(conditions[i], ignoreCase, shown, run);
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

QString RowFilter::failureText(const Run& run) const {
    if (run.halted())
        return QStringLiteral("the filter was halted");
    if (run.timedOut())
        return QStringLiteral("the filter took longer than %1 s and was stopped")
            .arg(static_cast<double>(limits_.timeBudget.count()) / 1000.0);
    const size_t row = run.costlyRow(), column = run.costlyColumn();
    const QString key = QString::fromUtf8(table_.cell(0, column)).trimmed();
    return QStringLiteral("the expression is too costly on record %1's %2")
        .arg(QString::fromUtf8(table_.cell(row, kNameColumn)),
             key.isEmpty() ? QStringLiteral("column %1").arg(column) : key);
}

void RowFilter::forgetColumns(size_t first, size_t last) {
    for (size_t c = first; c <= last && c < numbers_.size(); ++c)
        numbers_[c].clear();
}

const std::vector<double>& RowFilter::numbers(size_t column) {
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

// Clears the flag of every shown record that fails `c`.
void RowFilter::narrow(const FilterCondition& c, bool ignoreCase, std::vector<char>& shown,
                       Run& run) {
    const size_t columns = table_.colCount();
    const bool any = c.column == FilterCondition::kAnyColumn;
    if (!any && (c.column < 0 || static_cast<size_t>(c.column) >= columns))
        return;
    const size_t first = any ? 0 : static_cast<size_t>(c.column);
    const size_t end = any ? columns : first + 1;
    const size_t rows = shown.size();

    if (isNumeric(c.test)) {
        bool bad = false;
        const auto a = boundOf(c.text, bad);
        const auto b = boundOf(c.upTo, bad);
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
        if (any) {
            // Across every column the cells are read row by row, where they lie together in
            // memory, and only until one passes; keeping 90 columns of numbers would cost more
            // than it saves.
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
        const std::vector<double>& v = numbers(first);
        for (size_t r = 1; r < rows; ++r)
            shown[r] = shown[r] && passes(v[r]);
        return;
    }

    // Each block of records has a test of its own, as the regular expression keeps match state
    // and the test a conversion buffer; the compiled pattern is only read, so it is shared.
    const bool invert = c.test == Test::NotContains;
    const RegexCode code = c.test == Test::Regex ? regexCode(c.text, ignoreCase) : RegexCode();
    if (c.test == Test::Regex && !(code.ascii && code.wide))
        return; // not in force: problem() has refused the pattern
    forRowBlocks(
        rows,
        [&](size_t from, size_t to) {
            TextTest test(c, ignoreCase, code, limits_.matchLimit);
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
                    const Answer a = test.matches(row[col]);
                    hit = a == Answer::Yes;
                    if (a == Answer::TooCostly && costly == end)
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

} // namespace aethrian::ui
