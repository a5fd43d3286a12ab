/*
 * Shared guards and helpers for checks that read side texts: blank detection, the messages that
 * refuse empty texts, and the Finding that names a text line.
 */
#include "checks/sidetext.h"

#include "app/errors.h"

namespace aethrian {

bool isBlankText(const std::vector<std::string_view>& lines) {
    // Only spaces and TABs count as blank, so a line holding a carriage return or any other
    // character makes the text non-blank.
    for (std::string_view line : lines)
        if (line.find_first_not_of(" \t") != std::string_view::npos)
            return false;
    return true;
}

std::string emptySideMessage(std::string_view name, std::string_view job) {
    return std::string(name) + " is empty, so the " + std::string(job) + " was not run.";
}

std::string emptySidesMessage(const std::vector<std::string_view>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        std::string_view name = names[i];
        // Separators go before every name after the first: "The a", "The b", "The c" gives "The a,
        // the b and the c".
        if (i > 0) {
            text += i + 1 == names.size() ? " and " : ", ";
            if (name.starts_with("The ")) {
                text += "the ";
                name.remove_prefix(4);
            }
        }
        text += name;
    }
    return text + " are empty, so the check was not run.";
}

void requireSideText(const std::vector<std::string_view>& lines, std::string_view name,
                     std::string_view job) {
    if (isBlankText(lines))
        throw ExpectedProblem(emptySideMessage(name, job));
}

Finding aboutLine(size_t at, std::string_view line) {
    Finding f;
    f.at = at;
    const size_t open = line.find('[');
    const size_t close = open == std::string_view::npos ? open : line.find(']', open);
    if (close != std::string_view::npos)
        f.record = std::string(line.substr(open + 1, close - open - 1));
    return f;
}

} // namespace aethrian
