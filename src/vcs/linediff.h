#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace aethrian {

// Which lines two versions of a text share, for a three-way merge of files without records. Lines
// are given as numbers, equal for equal text. For each line of `a`, the index of the line of `b`
// it stays as, or npos for a line `b` removed or replaced; the pairs ascend on both sides.
//
// A shortest edit script (Myers' diff in linear space, the common start and end taken off
// first): time grows with the file's size times the number of changed lines, so a few edits in
// a long file are quick. Where a stretch of the two files differs by more than a budget of
// edits, the stretch is taken as replaced whole rather than searched further: a merge then
// reports a conflict over more lines, never a wrong merge, and a rewritten file cannot keep git
// waiting.
inline constexpr size_t kUnmatched = static_cast<size_t>(-1);
std::vector<size_t> matchLines(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

} // namespace aethrian
