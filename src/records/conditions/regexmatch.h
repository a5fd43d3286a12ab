#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace aethrian {

enum class RegexAnswer { No, Yes, TooCostly };

// A pattern compiled once and then only read, so every block of records shares it. The options
// are the editor's regular expressions' own (UTF, and the case when asked), so the answers are the
// ones the filter bar has always given:
// - ASCII cells (nearly every cell) go through the 8-bit library where they lie, without being
//   widened; ASCII is the same code points in both widths.
// - every other cell goes through the 16-bit library, as the editor's own expressions would run
//   it (one width for all, so even \C reads the same units), with the limits of the run.
class CompiledRegex {
  public:
    CompiledRegex(std::string_view pattern, bool ignoreCase, bool jit = true);
    ~CompiledRegex();
    CompiledRegex(const CompiledRegex&) = delete;
    CompiledRegex& operator=(const CompiledRegex&) = delete;

    // Compiled in both widths; otherwise error() says why.
    bool ok() const;
    // The library's words for why the pattern does not compile, "" when it does.
    std::string error() const;

  private:
    friend class RegexMatcher;
    struct Code;
    std::unique_ptr<Code> code_;
};

// The match state for one block of records: match data, the limits and a JIT stack per width,
// and the UTF-16 buffer, reused from cell to cell. A cell past `matchLimit` steps answers
// TooCostly, never "no match".
class RegexMatcher {
  public:
    RegexMatcher(const CompiledRegex& regex, std::uint32_t matchLimit);
    ~RegexMatcher();
    RegexMatcher(const RegexMatcher&) = delete;
    RegexMatcher& operator=(const RegexMatcher&) = delete;

    RegexAnswer matches(std::string_view cell);

  private:
    struct State;
    const CompiledRegex& regex_;
    std::unique_ptr<State> state_;
};

// Why `pattern` is not a regular expression, "" when it is one.
std::string regexProblem(std::string_view pattern);

} // namespace aethrian
