#include "records/conditions/regexmatch.h"

#include "records/text/textdecode.h"

#include <array>
#include <cstring>
#include <vector>

// Both widths by their full names: ASCII cells in 8 bits, every other cell in 16.
#define PCRE2_CODE_UNIT_WIDTH 0
#include <pcre2.h>

namespace aethrian {

namespace {

// A deleter that calls the library's own free function.
template <auto free> struct Freed {
    template <class T> void operator()(T* p) const { free(p); }
};

// True when every byte of `text` is below 0x80, read eight bytes at a time.
bool isAscii(std::string_view text) {
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < text.size(); ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

// UTF-8 as UTF-16 code units; a byte that starts no well-formed sequence reads as U+FFFD, as the
// editor's own conversion reads it.
void toUtf16(std::string_view text, std::vector<char16_t>& out) {
    out.clear();
    for (size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        const size_t n = utf8Sequence(text, i, cp);
        if (n == 0) {
            cp = 0xFFFD;
            ++i;
        } else {
            i += n;
        }
        if (cp >= 0x10000) {
            out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
}

// A match whose JIT stack ran out is run again by the interpreter, which keeps its backtracking
// on the heap; what is left is a limit of the run, never a "no match".
template <class Code, class Char, class Data, class Context, class Jit, class Match>
RegexAnswer runMatch(const Code* code, bool jit, const Char* subject, size_t length, Data* data,
                     Context* context, Jit jitMatch, Match match) {
    int rc = jit ? jitMatch(code, subject, length, 0, 0, data, context)
                 : match(code, subject, length, 0, PCRE2_NO_UTF_CHECK, data, context);
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
        rc = match(code, subject, length, 0, PCRE2_NO_UTF_CHECK | PCRE2_NO_JIT, data, context);
    if (rc >= 0)
        return RegexAnswer::Yes;
    return rc == PCRE2_ERROR_NOMATCH ? RegexAnswer::No : RegexAnswer::TooCostly;
}

// The JIT's stack grows from 32 KB up to 512 KB, as the editor's expressions' own does.
constexpr size_t kJitStackStart = 32 * 1024, kJitStackMax = 512 * 1024;

// A match context of either width with the run's limit and its JIT stack.
template <class Context, class Stack, class SetLimit, class Assign>
void limit(Context* context, Stack* stack, std::uint32_t matchLimit, SetLimit setMatchLimit,
           SetLimit setDepthLimit, Assign assign) {
    setMatchLimit(context, matchLimit);
    setDepthLimit(context, matchLimit);
    assign(context, nullptr, stack);
}

} // namespace

struct CompiledRegex::Code {
    std::unique_ptr<pcre2_code_8, Freed<pcre2_code_free_8>> ascii;
    std::unique_ptr<pcre2_code_16, Freed<pcre2_code_free_16>> wide;
    bool asciiJit = false, wideJit = false; // compiled to machine code
    // No shorter ASCII text can match (the library's own bound): most cells of a record are
    // short numbers, which a longer pattern then passes by without a call.
    std::uint32_t minLength = 0;
    int error = 0; // why a code is null
};

CompiledRegex::CompiledRegex(std::string_view pattern, bool ignoreCase, bool jit)
    : code_(std::make_unique<Code>()) {
    // Groups keep capturing: a back reference such as (.)\1 needs its group.
    const std::uint32_t options = PCRE2_UTF | (ignoreCase ? PCRE2_CASELESS : 0U);
    int error8 = 0, error16 = 0;
    PCRE2_SIZE offset = 0;
    Code& code = *code_;
    // The library refuses a null pattern even of length 0, and an empty vector or view may give
    // one: the empty pattern (which matches every cell) is passed as a text of its own.
    static const char16_t kEmpty[1] = {0};
    const auto* narrow = pattern.empty() ? reinterpret_cast<PCRE2_SPTR8>("")
                                         : reinterpret_cast<PCRE2_SPTR8>(pattern.data());
    code.ascii.reset(pcre2_compile_8(narrow, pattern.size(), options, &error8, &offset, nullptr));
    std::vector<char16_t> wide;
    toUtf16(pattern, wide);
    const auto* wideText = reinterpret_cast<PCRE2_SPTR16>(wide.empty() ? kEmpty : wide.data());
    code.wide.reset(pcre2_compile_16(wideText, wide.size(), options, &error16, &offset, nullptr));
    code.error = code.wide ? error8 : error16;
    // Without the JIT (a system that refuses executable memory) the pattern is interpreted.
    code.asciiJit =
        jit && code.ascii && pcre2_jit_compile_8(code.ascii.get(), PCRE2_JIT_COMPLETE) == 0;
    code.wideJit =
        jit && code.wide && pcre2_jit_compile_16(code.wide.get(), PCRE2_JIT_COMPLETE) == 0;
    if (code.ascii &&
        pcre2_pattern_info_8(code.ascii.get(), PCRE2_INFO_MINLENGTH, &code.minLength) != 0)
        code.minLength = 0;
}

CompiledRegex::~CompiledRegex() = default;

bool CompiledRegex::ok() const {
    return code_->ascii && code_->wide;
}

std::string CompiledRegex::error() const {
    if (ok())
        return {};
    std::array<PCRE2_UCHAR8, 256> text{};
    if (pcre2_get_error_message_8(code_->error, text.data(), text.size()) < 0)
        return "error " + std::to_string(code_->error);
    return reinterpret_cast<const char*>(text.data());
}

struct RegexMatcher::State {
    std::unique_ptr<pcre2_match_data_8, Freed<pcre2_match_data_free_8>> data8;
    std::unique_ptr<pcre2_match_context_8, Freed<pcre2_match_context_free_8>> context8;
    std::unique_ptr<pcre2_jit_stack_8, Freed<pcre2_jit_stack_free_8>> stack8;
    std::unique_ptr<pcre2_match_data_16, Freed<pcre2_match_data_free_16>> data16;
    std::unique_ptr<pcre2_match_context_16, Freed<pcre2_match_context_free_16>> context16;
    std::unique_ptr<pcre2_jit_stack_16, Freed<pcre2_jit_stack_free_16>> stack16;
    std::vector<char16_t> buffer;
};

RegexMatcher::RegexMatcher(const CompiledRegex& regex, std::uint32_t matchLimit)
    : regex_(regex), state_(std::make_unique<State>()) {
    State& s = *state_;
    s.data8.reset(pcre2_match_data_create_8(1, nullptr));
    s.context8.reset(pcre2_match_context_create_8(nullptr));
    s.stack8.reset(pcre2_jit_stack_create_8(kJitStackStart, kJitStackMax, nullptr));
    limit(s.context8.get(), s.stack8.get(), matchLimit, pcre2_set_match_limit_8,
          pcre2_set_depth_limit_8, pcre2_jit_stack_assign_8);
    s.data16.reset(pcre2_match_data_create_16(1, nullptr));
    s.context16.reset(pcre2_match_context_create_16(nullptr));
    s.stack16.reset(pcre2_jit_stack_create_16(kJitStackStart, kJitStackMax, nullptr));
    limit(s.context16.get(), s.stack16.get(), matchLimit, pcre2_set_match_limit_16,
          pcre2_set_depth_limit_16, pcre2_jit_stack_assign_16);
}

RegexMatcher::~RegexMatcher() = default;

RegexAnswer RegexMatcher::matches(std::string_view cell) {
    const CompiledRegex::Code& code = *regex_.code_;
    State& s = *state_;
    if (isAscii(cell)) {
        if (cell.size() < code.minLength) // ASCII: a byte is a character
            return RegexAnswer::No;
        const char* text = cell.empty() ? "" : cell.data(); // never null, as above
        return runMatch(code.ascii.get(), code.asciiJit, reinterpret_cast<PCRE2_SPTR8>(text),
                        cell.size(), s.data8.get(), s.context8.get(), pcre2_jit_match_8,
                        pcre2_match_8);
    }
    // Converted first, so even a cell with broken UTF-8 reaches the library well-formed.
    toUtf16(cell, s.buffer);
    return runMatch(code.wide.get(), code.wideJit, reinterpret_cast<PCRE2_SPTR16>(s.buffer.data()),
                    s.buffer.size(), s.data16.get(), s.context16.get(), pcre2_jit_match_16,
                    pcre2_match_16);
}

std::string regexProblem(std::string_view pattern) {
    return CompiledRegex(pattern, false, false).error();
}

} // namespace aethrian
