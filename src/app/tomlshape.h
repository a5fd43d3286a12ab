#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace aethrian {

// The TOML library reads a dotted key and a nested array or inline table by recursing once per
// part or level, so a 100 KB key of 40,000 parts ends the program with a stack overflow. Recipes
// and lint configurations are read from folders someone else may have written; their text is
// looked over first and refused past these limits, which no hand-written file comes near.
inline constexpr size_t kTomlMostKeyParts = 64;
inline constexpr size_t kTomlMostNesting = 32;

// Throws OperationError "<source>:<line>:<column>: ..." at the first key or table header of more
// than kTomlMostKeyParts parts, or the first bracket or brace nested deeper than
// kTomlMostNesting. Strings and comments are passed over as TOML reads them; anything else the
// library judges itself.
void refuseDeepToml(std::string_view text, const std::string& source);

} // namespace aethrian
