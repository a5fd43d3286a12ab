#pragma once

#include "records/table/table.h"

#include <string>
#include <string_view>
#include <vector>

namespace aethrian {

// One test on the records of a table: the filter bar's row, a `--where` of the command line, a
// recipe's or a lint rule's question. Several conditions all hold together (AND).
//
// The first ten tests are the filter bar's, in the order of its test box. A test on the column
// kAnyColumn passes when some cell of the record passes; the negative text tests (NotContains,
// IsNot, NotRegex) turn that round: no cell of the record may pass the positive test.
struct Condition {
    enum class Test {
        Contains,
        Is, // the whole cell
        NotContains,
        Regex,
        NumberEquals,
        Less,
        LessOrEqual,
        Greater,
        GreaterOrEqual,
        Between, // text <= value <= upTo; an empty end is open, the ends read either way round
        IsNot,
        NotRegex,
        NumberNotEquals,
        OneOf, // the whole cell is one of `list`
        Drops, // one of the record's drop lists names the item `text`
    };
    static constexpr int kAnyColumn = -1;

    int column = kAnyColumn; // a grid column or any column; Drops reads its own columns
    Test test = Test::Contains;
    std::string text; // the value, the pattern, the lower end or the item
    std::string upTo; // the upper end of Between
    std::vector<std::string> list;
    bool ignoreCase = false; // of the letters A to Z, as the table's sort; text tests only

    bool operator==(const Condition&) const = default;
};

// A text that does not read as a condition: the message says "at column N: ..."; `column` is N, the
// characters before the problem, where a text box puts its cursor.
class ConditionSyntaxError : public ExpectedProblem {
  public:
    ConditionSyntaxError(const std::string& text, size_t at) : ExpectedProblem(text), column(at) {}
    size_t column;
};

// The grid columns `drops` reads: the NPC drop lists.
inline constexpr size_t kFirstDropListColumn = 18;
inline constexpr size_t kLastDropListColumn = 21;

bool isNumericTest(Condition::Test test);
// NotContains, IsNot and NotRegex: the record passes when no cell passes the positive test.
bool isNegatedTest(Condition::Test test);

// The condition a text states, its fields resolved against the table's header. A text that does
// not read throws ConditionSyntaxError; an unknown field names the nearest header keys.
Condition parseCondition(std::string_view text, const Table& table);
// Conditions joined by "and" ("level > 60 and drops adena"), as the filter bar's text box holds
// them; an empty text is no condition.
std::vector<Condition> parseConditions(std::string_view text, const Table& table);
// The text that parseCondition reads back as `condition` on the same table.
std::string printCondition(const Condition& condition, const Table& table);
std::string printConditions(const std::vector<Condition>& conditions, const Table& table);

// The grid column a field names: a header key (its first column), name, type, id, a grid position,
// or any (kAnyColumn). An unknown field is an ExpectedProblem naming the nearest header keys.
int resolveField(std::string_view field, const Table& table);
// How the language names a column: name, type, id, any, its header key where that key reads back
// as this column, else its grid position.
std::string fieldName(int column, const Table& table);

// The header keys nearest to `field` in spelling, nearest first (at most `count`).
std::vector<std::string> nearestKeys(std::string_view field, const Table& table, size_t count = 3);

} // namespace aethrian
