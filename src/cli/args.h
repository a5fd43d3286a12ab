#pragma once

#include "app/errors.h"
#include "cli/command.h"
#include "records/table/table.h"

#include <map>
#include <string>
#include <vector>

namespace aethrian::cli {

// A command's arguments: positional words and the options of its table entry (ctx.options), the
// only ones it can take. Values are taken as given, so "--add -1" is the option --add with the
// value -1. Unknown options, missing values, an option given twice that takes one use, a value of
// the wrong kind and an -o naming a folder are expected problems that name the option, so a typo
// in a script stops it before anything is read or written.
class Args {
  public:
    Args(const Context& ctx, const std::vector<std::string>& argv);

    const std::vector<std::string>& positional() const { return positional_; }
    bool has(const std::string& name) const { return values_.count(name) != 0; }
    const std::vector<std::string>& values(const std::string& name) const;
    std::string value(const std::string& name, const std::string& fallback = "") const;
    // The option's value; an absent option is the expected problem "missing <name>".
    std::string required(const std::string& name) const;
    // At most one of `names` given; two are an expected problem naming both.
    void atMostOne(const std::vector<std::string>& names) const;
    // Between `min` and `max` positional words, else the usage problem.
    void expectPositional(size_t min, size_t max, const std::string& usage) const;

  private:
    std::vector<std::string> positional_;
    std::map<std::string, std::vector<std::string>> values_;
};

// "Usage: aethrian-cli " and a command's usage line (Context's, from the table).
std::string usageLine(const std::string& usage);
// A call that does not fit its command: the problem shows the usage line alone.
ExpectedProblem usageProblem(const std::string& usage);

// A column given as a grid position (all digits) or as the header key of the first column that
// carries it. A column that is not in the table is an expected problem.
size_t resolveColumn(const Table& table, const std::string& spec);
// A grid row, 1 being the first record. Outside the table: an expected problem.
size_t resolveRow(const Table& table, const std::string& spec);

} // namespace aethrian::cli
