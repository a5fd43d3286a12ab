#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace aethrian {
struct CheckEntry;
}

namespace aethrian::cli {

// What an option's values must read as, checked before the command reads any file.
enum class ValueKind {
    Text,
    Whole,  // a whole number ("--seed 7")
    Number, // a number with "." or "," as decimal point ("--multiply 1,5")
};

// How a usage line shows an option: "--column X", "[--kind K]", or "[--skip CHECK]..." for one
// whose repetition is not already in its values' names.
enum class Shown { Required, Optional, Repeated };

// One option of a command, written once in the command's table entry: the parser (Args) takes
// exactly these, and the usage line shows them, so neither can know an option the other lacks.
struct OptionSpec {
    std::string name;    // "--add"; "-o" is the one short name
    std::string values;  // the names of its values in the usage line: "V", "FROM TO", ""
    bool repeat = false; // each use adds its values (else a second use is refused)
    ValueKind kind = ValueKind::Text;
    Shown shown = Shown::Optional;
    // Options of one nonzero group are alternatives, shown in one pair of brackets (parentheses
    // when the first of them is Required).
    int group = 0;

    // Values taken after the name: one per name in `values`, so the usage line and the parser
    // cannot disagree on how many.
    int arity() const;
};

struct Context {
    char divider;
    std::ostream& out;
    std::ostream& err;
    // The running command's line of the table, which a call that does not fit it shows: each
    // usage text is written once, there.
    const char* usage;
    // The running command's options, from the same line: what its arguments are parsed with.
    const std::vector<OptionSpec>& options;
    // The registry's check a "check" command runs (lint/checkregistry.h); nullptr for the others.
    const CheckEntry* check = nullptr;
};

using CommandFn = int (*)(Context& ctx, const std::vector<std::string>& args);

struct Command {
    std::string name;
    CommandFn run;
    // The words of the usage line before the options: "npc|item|pet FILE".
    std::string operands;
    std::vector<OptionSpec> options;
    // What the arguments mean, in a sentence or two: shown by COMMAND --help and under the usage
    // line in --help, which the manual page is generated from.
    std::string help = "";
    const CheckEntry* check = nullptr; // what `run` runs, for the registry's checks
    // The name, the operands and the options as one line, shown by --help and by a wrong call;
    // made by commands() from the fields above.
    std::string usage = "";
};

// Runs one command line (the words after the program name), printing to `out` and `err`.
// Returns the exit code: 0, 1 for an expected problem, 2 for an error that ended the operation.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Every command of the CLI, in the order --help lists them.
const std::vector<Command>& commands();

} // namespace aethrian::cli
