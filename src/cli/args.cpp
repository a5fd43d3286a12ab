/*
 * Parses a command's words against the option specs of its table entry, then answers the command's
 * lookups. The constructor walks argv once. Words that are not options are kept as positional.
 * Each option takes as many following words as its spec's arity, and each value is checked for its
 * kind as it is taken. The accessors only read the parsed map. resolveColumn and resolveRow turn a
 * spec into a table position or an expected problem.
 */
#include "cli/args.h"

#include "app/errors.h"
#include "app/numbers.h"

#include <algorithm>
#include <filesystem>

namespace aethrian::cli {

namespace {

bool allDigits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// Counts space-separated words, so "FROM TO" gives 2, "V" gives 1 and "" gives 0; leading,
// trailing or doubled spaces add nothing.
int OptionSpec::arity() const {
    int count = 0;
    bool inWord = false;
    for (const char c : values) {
        if (c != ' ' && !inWord)
            ++count;
        inWord = c != ' ';
    }
    return count;
}

Args::Args(const Context& ctx, const std::vector<std::string>& argv) {
    const std::vector<OptionSpec>& spec = ctx.options;
    for (size_t i = 0; i < argv.size(); ++i) {
        const std::string& a = argv[i];
        // Only words starting with "--" and the exact word "-o" are options, so a lone "-1" is
        // positional; a value like "-1" after an option is taken by the ++i below before this test
        // ever sees it.
        if (!(a.size() > 1 && a[0] == '-' && a[1] == '-') && a != "-o") {
            positional_.push_back(a);
            continue;
        }
        auto it = std::find_if(spec.begin(), spec.end(),
                               [&](const OptionSpec& o) { return o.name == a; });
        if (it == spec.end())
            throw ExpectedProblem("Unknown option: " + a);
        const size_t arity = static_cast<size_t>(it->arity());
        // The option needs `arity` more words after index i: with 3 words and an option at index
        // 2, 2 + 1 >= 3, so its value is missing.
        if (arity > 0 && i + arity >= argv.size())
            throw ExpectedProblem("Missing value for " + a);
        if (!it->repeat && values_.count(a))
            throw ExpectedProblem(a + " is given twice");
        if (a == "-o") {
            // Refused here, before the input is read, rather than by the write at the end.
            std::error_code ec;
            if (std::filesystem::is_directory(argv[i + 1], ec))
                throw ExpectedProblem("-o names a folder: " + argv[i + 1]);
        }
        // The entry is created even for an option that takes no values, which is what makes has()
        // true for a flag.
        auto& vals = values_[a];
        for (size_t k = 0; k < arity; ++k) {
            const std::string& v = argv[++i];
            if (it->kind == ValueKind::Whole && !tryParseInt64(v))
                throw ExpectedProblem(a + " takes a whole number, not '" + v + "'");
            if (it->kind == ValueKind::Number && !tryReadCellNumber(v))
                throw ExpectedProblem(a + " takes a number, not '" + v + "'");
            vals.push_back(v);
        }
    }
}

const std::vector<std::string>& Args::values(const std::string& name) const {
    // A static empty vector lets an absent name return a reference that stays valid after the
    // call.
    static const std::vector<std::string> none;
    auto it = values_.find(name);
    return it == values_.end() ? none : it->second;
}

std::string Args::value(const std::string& name, const std::string& fallback) const {
    const auto& v = values(name);
    return v.empty() ? fallback : v.front();
}

std::string Args::required(const std::string& name) const {
    if (!has(name))
        throw ExpectedProblem("Missing " + name);
    return value(name);
}

void Args::atMostOne(const std::vector<std::string>& names) const {
    const std::string* first = nullptr;
    for (const std::string& name : names) {
        if (!has(name))
            continue;
        if (first)
            throw ExpectedProblem(*first + " and " + name + " cannot be given together");
        first = &name;
    }
}

void Args::expectPositional(size_t min, size_t max, const std::string& usage) const {
    if (positional_.size() < min || positional_.size() > max)
        throw usageProblem(usage);
}

std::string usageLine(const std::string& usage) {
    return "Usage: aethrian-cli " + usage;
}

ExpectedProblem usageProblem(const std::string& usage) {
    return ExpectedProblem(usageLine(usage));
}

size_t resolveColumn(const Table& table, const std::string& spec) {
    return columnNamed(table, spec);
}

size_t resolveRow(const Table& table, const std::string& spec) {
    // At most nine digits keeps stoul within range. Row 0 and rows at or past rowCount are
    // refused, so "0" and "1234567890" both give "No such row".
    if (allDigits(spec) && spec.size() <= 9) {
        const size_t row = std::stoul(spec);
        if (row >= 1 && row < table.rowCount())
            return row;
    }
    throw ExpectedProblem("No such row: " + spec);
}

} // namespace aethrian::cli
