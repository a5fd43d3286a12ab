#include "cli/command.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace aethrian::cli;

namespace {

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

std::string joinWords(const std::string& text) {
    std::string joined;
    for (const std::string& w : words(text))
        joined += (joined.empty() ? "" : " ") + w;
    return joined;
}

} // namespace

// The manual page is generated from these texts, and commands added later must bring their
// description along: every command answers COMMAND --help with its usage line and a description
// that keeps every word of the table's text, on lines that fit a terminal.
TEST(CommandHelp, EveryCommandDescribesItsArguments) {
    for (const Command& command : commands()) {
        SCOPED_TRACE(command.name);
        std::vector<std::string> args = words(command.name);
        args.push_back("--help");
        std::ostringstream out, err;
        EXPECT_EQ(run(args, out, err), 0);
        EXPECT_EQ(err.str(), "");
        const std::string text = out.str();
        const std::string usage = std::string("Usage: aethrian-cli ") + command.usage + "\n\n";
        ASSERT_EQ(text.substr(0, usage.size()), usage);
        const std::string description = text.substr(usage.size());
        EXPECT_GE(words(description).size(), 8u) << description;
        EXPECT_EQ(description.back(), '\n');
        EXPECT_EQ(joinWords(description), joinWords(command.help));
        std::istringstream lines(description);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 79u) << line;
    }
}

TEST(CommandHelp, OverviewListsEveryUsageWithItsDescriptionIndented) {
    std::ostringstream out, err;
    EXPECT_EQ(run({"--help"}, out, err), 0);
    const std::string text = out.str();
    for (const Command& command : commands()) {
        const std::string entry = std::string("\n  ") + command.usage + "\n      ";
        EXPECT_NE(text.find(entry), std::string::npos) << command.name;
    }
    EXPECT_NE(text.find("\nOptions:\n"), std::string::npos);
    EXPECT_NE(text.find("\nExit status:\n"), std::string::npos);
}

TEST(CommandHelp, HelpAfterTheDividerOptionAndVersion) {
    std::ostringstream out, err;
    EXPECT_EQ(run({"--divider", ".", "check", "npcpos", "--help"}, out, err), 0);
    EXPECT_EQ(out.str().rfind("Usage: aethrian-cli check npcpos NPCDATA NPCPOS\n\n", 0), 0u);
    std::ostringstream version, none;
    EXPECT_EQ(run({"--version"}, version, none), 0);
    EXPECT_EQ(version.str().rfind("aethrian-cli ", 0), 0u);
    EXPECT_EQ(none.str(), "");
}

// A call that fits no form of its command shows the command's usage line from the table, the one
// place each is written: a command wired to another's line, or a line of its own drifting from
// the table, fails here. Extra words fit no command but lint, whose wrong calls add a reason.
TEST(CommandHelp, EveryWrongCallShowsItsOwnUsageLine) {
    for (const Command& command : commands()) {
        const std::string name = command.name;
        SCOPED_TRACE(name);
        std::vector<std::string> args = words(name);
        if (name != "lint")
            args.insert(args.end(), 12, "x");
        std::ostringstream out, err;
        // merge answers 1 for a conflict and lint for findings: their wrong calls are 2.
        const int rc = run(args, out, err);
        EXPECT_EQ(rc, name == "merge" || name == "lint" ? 2 : 1);
        EXPECT_EQ(out.str(), "");
        EXPECT_EQ(err.str(), std::string(name == "lint" ? "lint needs a folder\n" : "") +
                                 "Usage: aethrian-cli " + command.usage + "\n");
    }
}

namespace {

// The option names a usage line shows: its words that start with '-', brackets and bars apart.
std::set<std::string> optionsShownIn(std::string usage) {
    for (char& c : usage)
        if (c == '[' || c == ']' || c == '(' || c == ')' || c == '|')
            c = ' ';
    std::set<std::string> shown;
    for (const std::string& w : words(usage))
        if (w[0] == '-')
            shown.insert(w);
    return shown;
}

} // namespace

// Every option a command takes is in its usage line and it takes no other: each option any
// command shows or declares, and -o, is given to every command among too many operands, so
// nothing is read, last without its value and then with one; only an option the line does not
// show may be unknown.
TEST(CommandHelp, EveryCommandTakesExactlyTheOptionsItsUsageLineShows) {
    std::set<std::string> every{"-o"};
    for (const Command& command : commands()) {
        every.merge(optionsShownIn(command.usage));
        for (const OptionSpec& option : command.options)
            every.insert(option.name);
    }
    for (const Command& command : commands()) {
        const std::set<std::string> shown = optionsShownIn(command.usage);
        for (const std::string& option : every) {
            for (const bool withValue : {false, true}) {
                SCOPED_TRACE(command.name + " " + option + (withValue ? " x" : ""));
                std::vector<std::string> args = words(command.name);
                args.insert(args.end(), 12, "x");
                args.push_back(option);
                if (withValue)
                    args.push_back("x");
                std::ostringstream out, err;
                EXPECT_NE(run(args, out, err), 0);
                const bool unknown =
                    err.str().find("Unknown option: " + option + "\n") != std::string::npos;
                EXPECT_EQ(unknown, shown.count(option) == 0) << err.str();
            }
        }
    }
}
