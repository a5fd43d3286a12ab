/*
 * Runs one invocation from its argument list and turns its outcome into an exit status. It first
 * reads the global options before the command (--help, --version, --divider), then finds the
 * command whose space-separated words match the next arguments, taking the longest match. It also
 * handles "COMMAND --help" and first words shared by several commands, then calls the command with
 * a Context. Problems are caught here: ExpectedProblem gives 1, OperationError and other
 * std::exception give 2. In each case stdout is flushed first, and the message goes to stderr line
 * by line through printMessage. The --help text is built from the same commands() table.
 */
#include "cli/command.h"

#include "app/errors.h"
#include "app/numbers.h"
#include "app/version.h"
#include "cli/args.h"
#include "records/table/recordplace.h"
#include "records/text/terminaltext.h"

#include <algorithm>
#include <ostream>
#include <string>

namespace aethrian::cli {

namespace {

// Words of `text` on lines of at most 79 columns, each starting with `indent` spaces.
void printWrapped(std::ostream& os, const std::string& text, size_t indent) {
    // Counts printed columns so that no line goes past 79 when another word is added. Words are
    // split at single spaces only.
    size_t column = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const size_t length = end - start;
        // A word that does not fit starts a new line. The first word of a line is always written,
        // so a word longer than the space is printed whole and overflows.
        if (column > 0 && column + 1 + length > 79) {
            os << '\n';
            column = 0;
        }
        // A new line gets `indent` spaces; a later word on the same line is preceded by one space.
        if (column == 0) {
            os << std::string(indent, ' ');
            column = indent;
        } else {
            os << ' ';
            ++column;
        }
        os.write(text.data() + start, static_cast<std::streamsize>(length));
        column += length;
        // Skips exactly one space, so two spaces in a row give an empty word, which prints as one
        // extra space.
        start = end + 1;
    }
    // Empty text prints only this newline.
    os << '\n';
}

// The layout help2man turns into the manual page: a description, commands as tagged
// paragraphs, options, exit status.
void printUsage(std::ostream& os) {
    os << "Usage: aethrian-cli [--divider C] COMMAND ...\n\n";
    printWrapped(os,
                 "Runs the Aethrian Script Editor's operations on a game server's text data files "
                 "(npcdata, itemdata, skilldata, PCH index files, npcpos, client text dumps) "
                 "without its window and prints the texts the editor shows. Files written with -o "
                 "are saved as the editor saves them (UTF-16LE with byte-order mark, CR LF), "
                 "atomically.",
                 0);
    os << "\nCommands:\n";
    // Each usage line is indented two columns and its help six, wrapped to 79.
    for (const auto& c : commands()) {
        os << "  " << c.usage << '\n';
        printWrapped(os, c.help, 6);
    }
    os << "\nA column X is a grid position when all digits (0 the margin, 1 Name, 2 Type, 3 ID,\n"
          "4 the first field), otherwise the header key of the first column that carries it;\n"
          "a row R is the grid row (1 = the first record).\n"
          "\nOptions:\n"
          "  --divider C    the decimal separator numbers are read and written with: \",\"\n"
          "                 (the default) or \".\"\n"
          "  --help         this text; COMMAND --help describes one command\n"
          "  --version      the program's version\n"
          "\nExit status:\n"
          "  0  success\n"
          "  1  an expected problem (missing file, bad arguments): the message on stderr,\n"
          "     nothing written\n"
          "  2  an error that ended the operation (such as a text that is not a number):\n"
          "     what was printed so far stays, nothing written\n";
}

std::vector<std::string> splitWords(const std::string& s) {
    std::vector<std::string> words;
    size_t start = 0;
    // The `<=` lets a trailing space, or an empty string, give one final empty word, while
    // consecutive spaces give empty words between them.
    while (start <= s.size()) {
        const size_t sp = s.find(' ', start);
        words.push_back(s.substr(start, sp == std::string::npos ? std::string::npos : sp - start));
        if (sp == std::string::npos)
            break;
        start = sp + 1;
    }
    return words;
}

// The usage line and the description that COMMAND --help prints.
void printCommandHelp(std::ostream& os, const Command& c) {
    // The usage line, a blank line, then the help wrapped with no indent.
    os << usageLine(c.usage) << "\n\n";
    printWrapped(os, c.help, 0);
}

// The commands named by `word` and a further word ("git" for "git setup"), in the table's order.
std::vector<const Command*> commandsUnder(const std::string& word) {
    std::vector<const Command*> members;
    for (const auto& c : commands()) {
        const std::string_view name = c.name;
        // The word must be followed by a space in the name, so "git" matches "git setup", but a
        // name equal to the word, or merely starting with its letters, does not.
        if (name.size() > word.size() && name.starts_with(word) && name[word.size()] == ' ')
            members.push_back(&c);
    }
    return members;
}

// A message on standard error: each of its lines escaped, for messages carry file names and
// cell values that came from someone else's file.
void printMessage(std::ostream& err, std::string_view message) {
    // Each line is passed through shownOnTerminal before printing. A message ending in a newline
    // prints a final empty line.
    size_t start = 0;
    for (;;) {
        const size_t end = message.find('\n', start);
        err << shownOnTerminal(message.substr(start, end - start)) << '\n';
        if (end == std::string_view::npos)
            return;
        start = end + 1;
    }
}

} // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Stays the default until a --divider appears among the leading options.
    char divider = kDefaultDivider;
    try {
        size_t i = 0;
        // Only arguments that start with "--" and come before the command are read as global
        // options. The first other argument is taken as the command.
        while (i < args.size() && args[i].rfind("--", 0) == 0) {
            if (args[i] == "--help") {
                printUsage(out);
                return 0;
            }
            if (args[i] == "--version") {
                out << "aethrian-cli " << kVersion << '\n';
                return 0;
            }
            // A --divider with no following argument is not matched here, so it falls through to
            // "Unknown option".
            if (args[i] == "--divider" && i + 1 < args.size()) {
                // The value must be one character that isValidDivider accepts; the usage text
                // names "," and ".".
                if (args[i + 1].size() != 1 || !isValidDivider(args[i + 1][0]))
                    throw ExpectedProblem("The float divider must be \",\" or \".\"");
                divider = args[i + 1][0];
                i += 2;
                continue;
            }
            throw ExpectedProblem("Unknown option: " + args[i]);
        }
        if (i >= args.size())
            throw ExpectedProblem("Usage: aethrian-cli [--divider C] COMMAND ... (see --help)");
        // Command names may have several words ("check duplicates"): the longest match wins.
        const Command* best = nullptr;
        size_t bestWords = 0;
        for (const auto& c : commands()) {
            const std::vector<std::string> words = splitWords(c.name);
            // A candidate is skipped unless it has more words than the best match so far and fits
            // in the remaining arguments. Among equal lengths the earlier table entry stays the
            // winner; for example "check duplicates FILE" picks the two-word entry.
            if (words.size() <= bestWords || i + words.size() > args.size())
                continue;
            // Compares the command's words with the arguments starting at `i`, word for word.
            if (std::equal(words.begin(), words.end(), args.begin() + static_cast<long>(i))) {
                best = &c;
                bestWords = words.size();
            }
        }
        if (!best) {
            // The first word of several commands ("git", "check") is no command itself: its
            // --help describes them all, anything else names them.
            const std::vector<const Command*> members = commandsUnder(args[i]);
            if (members.empty())
                throw ExpectedProblem("Unknown command: " + args[i]);
            // "check --help" prints the help of every "check" command, separated by blank lines,
            // in table order.
            if (i + 1 < args.size() && args[i + 1] == "--help") {
                for (const Command* c : members) {
                    if (c != members.front())
                        out << '\n';
                    printCommandHelp(out, *c);
                }
                return 0;
            }
            // With a following word, as in "git foo", the message names both words; with none it
            // calls the command incomplete. Either way the usage of every member follows.
            std::string message = i + 1 < args.size()
                                      ? "Unknown command: " + args[i] + " " + args[i + 1]
                                      : "Incomplete command: " + args[i];
            message += "\nUsage:";
            for (const Command* c : members)
                message += "\n  aethrian-cli " + c->usage;
            throw ExpectedProblem(message);
        }
        // The arguments after the command's words go to the command unparsed.
        std::vector<std::string> rest(args.begin() + static_cast<long>(i + bestWords), args.end());
        // --help counts only right after the command words; later it is left to the command.
        if (!rest.empty() && rest[0] == "--help") {
            printCommandHelp(out, *best);
            return 0;
        }
        // Holds a pointer to the static table's usage string, and to the check entry for registry
        // commands (for other entries it holds the member's default).
        Context ctx{divider, out, err, best->usage.c_str(), best->options, best->check};
        const int rc = best->run(ctx, rest);
        // Flushed before returning, so the printed output is complete when the caller exits with
        // the status.
        out.flush();
        return rc;
    } catch (const ExpectedProblem& e) {
        // Flushing stdout before writing to stderr keeps the output written before the error ahead
        // of the message when both go to one terminal.
        out.flush();
        printMessage(err, e.what());
        return 1;
    } catch (const OperationError& e) {
        out.flush();
        printMessage(err, e.what());
        // The message stays the first line, as the editor shows it; the cell follows for a reader.
        if (e.cell)
            printMessage(err, cellPlaceLine(*e.cell));
        return 2;
    } catch (const std::exception& e) {
        out.flush();
        printMessage(err, e.what());
        return 2;
    }
}

} // namespace aethrian::cli
