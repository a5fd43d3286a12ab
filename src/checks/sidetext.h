#pragma once

#include "app/finding.h"

#include <string>
#include <string_view>
#include <vector>

namespace aethrian {

// A check against a side text that holds nothing would report every record as missing (or, for
// a text under test, check nothing) and end as if it had found a result. So the checks refuse an
// empty text before they log anything. `name` is what the operator knows the text by: a pane of
// the editor ("The ITEM_PCH pane (Item_pch page)"), a file of the command line.

// True when every line is blank (spaces and TABs only), or there is none.
bool isBlankText(const std::vector<std::string_view>& lines);

// "<name> is empty, so the <job> was not run." (a sort of an empty pane is refused alike: it would
// only end with "done!").
std::string emptySideMessage(std::string_view name, std::string_view job = "check");

// Throws ExpectedProblem(emptySideMessage(name, job)) for a blank text.
void requireSideText(const std::vector<std::string_view>& lines, std::string_view name,
                     std::string_view job = "check");

// For a check that reads several texts as one (the merged grp check): "<a>, the <b> and the <c>
// are empty, so the check was not run." (a leading "The " of later names in lower case).
std::string emptySidesMessage(const std::vector<std::string_view>& names);

// A finding about 0-based line `at` of a side text, named by the record the line names: the text
// between its first "[" and the "]" after it ("" for none).
Finding aboutLine(size_t at, std::string_view line);

} // namespace aethrian
