#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace aethrian {
struct CheckEntry;
}

namespace aethrian::cli {

struct Context {
    char divider;
    std::ostream& out;
    std::ostream& err;
    // The running command's line of the table, which a call that does not fit it shows: each
    // usage text is written once, there.
    const char* usage;
    // The registry's check a "check" command runs (lint/checkregistry.h); nullptr for the others.
    const CheckEntry* check = nullptr;
};

using CommandFn = int (*)(Context& ctx, const std::vector<std::string>& args);

struct Command {
    std::string name;
    CommandFn run;
    std::string usage; // one line, shown by --help
    // What the arguments mean, in a sentence or two: shown by COMMAND --help and under the usage
    // line in --help, which the manual page is generated from.
    std::string help = "";
    const CheckEntry* check = nullptr; // what `run` runs, for the registry's checks
};

// Runs one command line (the words after the program name), printing to `out` and `err`.
// Returns the exit code: 0, 1 for an expected problem, 2 for an error that ended the operation.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// Every command of the CLI, in the order --help lists them.
const std::vector<Command>& commands();

} // namespace aethrian::cli
