#include "records/conditions/condition.h"

#include "records/conditions/conditionmatch.h"
#include "records/conditions/regexmatch.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <unordered_set>

namespace aethrian {

namespace {

using Test = Condition::Test;

struct Spelling {
    std::string_view text;
    Test test;
};

// Longest first where one spelling starts another, so "<=" is not read as "<" and "=".
constexpr std::array<Spelling, 6> kNumberOps{{{"<=", Test::LessOrEqual},
                                              {">=", Test::GreaterOrEqual},
                                              {"!=", Test::NumberNotEquals},
                                              {"=", Test::NumberEquals},
                                              {"<", Test::Less},
                                              {">", Test::Greater}}};

constexpr const char* kTestList =
    "=, !=, <, <=, >, >=, in, is, is not, contains, not contains, ~ or !~";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// Characters that end a bare value: a text holding them is written in quotes.
bool endsValue(char c) {
    return isBlank(c) || c == ',' || c == '[' || c == ']' || c == '"';
}

// A field or a test word also ends where a test written without blanks begins ("level>=60") and
// at the case suffix ("contains/i").
bool endsField(char c) {
    return endsValue(c) || c == '=' || c == '<' || c == '>' || c == '!' || c == '~' || c == '/';
}

// A number may be written with the decimal comma ("1,5"), so only blanks and quotes end it.
bool endsNumber(char c) {
    return isBlank(c) || c == '[' || c == ']' || c == '"';
}

char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameWord(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == y; });
}

bool allDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Words the language reads itself: a header key spelled so is written by its position.
bool reservedField(std::string_view word) {
    for (std::string_view w : {"any", "name", "type", "id", "drops"})
        if (sameWord(word, w))
            return true;
    return false;
}

std::string_view trimmed(std::string_view s) {
    const size_t from = s.find_first_not_of(' ');
    if (from == std::string_view::npos)
        return {};
    return s.substr(from, s.find_last_not_of(' ') - from + 1);
}

// The first column whose header is `key`, or failing that whose header is `key` between blanks
// (the skill table's keys keep the blanks around their "=").
size_t keyColumn(const std::string& key, const Table& table) {
    const size_t exact = table.findColumn(key);
    if (exact != Table::npos || table.rowCount() == 0)
        return exact;
    for (size_t c = 0; c < table.colCount(); ++c)
        if (trimmed(table.cell(0, c)) == key)
            return c;
    return Table::npos;
}

// The edit distance of two texts (letters compared without case), or something above `bound`
// once every way is known to cost more than it.
size_t levenshtein(std::string_view a, std::string_view b, size_t bound = SIZE_MAX) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        size_t least = row[0];
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            const size_t swap = diagonal + (lower(a[i - 1]) == lower(b[j - 1]) ? 0 : 1);
            row[j] = std::min({above + 1, row[j - 1] + 1, swap});
            diagonal = above;
            least = std::min(least, row[j]);
        }
        if (least > bound)
            return least;
    }
    return row[b.size()];
}

// Reads one condition, keeping the place of every problem.
class Reader {
  public:
    Reader(std::string_view text, const Table& table) : text_(text), table_(table) {}

    Condition condition() {
        Condition c;
        skipBlanks();
        const size_t fieldAt = pos_;
        const std::string field = word(endsField);
        if (field.empty())
            fail(fieldAt, "expected a field (a header key, name, type, id, any or a column "
                          "number) or drops");
        if (sameWord(field, "drops")) {
            c.test = Test::Drops;
            c.ignoreCase = caseSuffix();
            c.text = value("drops");
            return c;
        }
        c.column = column(field, fieldAt);
        skipBlanks();
        const size_t opAt = pos_;
        for (const Spelling& op : kNumberOps) {
            if (text_.substr(pos_).starts_with(op.text)) {
                pos_ += op.text.size();
                c.test = op.test;
                noCaseSuffix(op.text);
                c.text = number(op.text);
                return c;
            }
        }
        if (take("!~")) {
            c.test = Test::NotRegex;
            return pattern(c, "!~");
        }
        if (take("~")) {
            c.test = Test::Regex;
            return pattern(c, "~");
        }
        const std::string op = word(endsField);
        if (sameWord(op, "contains")) {
            c.test = Test::Contains;
            c.ignoreCase = caseSuffix();
            c.text = value("contains");
        } else if (sameWord(op, "not")) {
            skipBlanks();
            if (!sameWord(word(endsField), "contains"))
                fail(opAt, "expected 'contains' after 'not'");
            c.test = Test::NotContains;
            c.ignoreCase = caseSuffix();
            c.text = value("not contains");
        } else if (sameWord(op, "is")) {
            c.test = Test::Is;
            c.ignoreCase = caseSuffix();
            skipBlanks();
            const size_t at = pos_;
            if (!c.ignoreCase && sameWord(word(endsField), "not") &&
                (pos_ == text_.size() || isBlank(text_[pos_]) || text_[pos_] == '/')) {
                c.test = Test::IsNot;
                c.ignoreCase = caseSuffix();
            } else {
                pos_ = at;
            }
            c.text = value(c.test == Test::IsNot ? "is not" : "is");
        } else if (sameWord(op, "in")) {
            inTest(c);
        } else {
            fail(opAt, std::string("expected a test after '") + field + "' (" + kTestList + ")");
        }
        return c;
    }

    // After a condition: true when another follows (" and "), false at the end.
    bool more() {
        skipBlanks();
        if (pos_ == text_.size())
            return false;
        const size_t at = pos_;
        if (!sameWord(word(endsValue), "and"))
            fail(at, "expected 'and' or the end of the text after the condition");
        return true;
    }

    void end() {
        skipBlanks();
        if (pos_ == text_.size())
            return;
        const size_t at = pos_;
        // "level > 60 and type is warrior" in one --where: `and` joins conditions only in the
        // filter bar's text; elsewhere each one is given alone.
        if (sameWord(word(endsValue), "and") && pos_ < text_.size())
            fail(at, "one condition at a time: give '" + std::string(trimmed(text_.substr(pos_))) +
                         "' on its own (a --where, or an entry of a where list, for each)");
        fail(at, "expected the end of the condition");
    }

  private:
    [[noreturn]] void fail(size_t at, const std::string& what) const {
        size_t column = 0; // characters, not bytes: where a text box puts its cursor
        for (size_t i = 0; i < at && i < text_.size(); ++i)
            column += (static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80;
        throw ConditionSyntaxError("at column " + std::to_string(column) + ": " + what, column);
    }

    void skipBlanks() {
        while (pos_ < text_.size() && isBlank(text_[pos_]))
            ++pos_;
    }

    bool take(std::string_view s) {
        if (!text_.substr(pos_).starts_with(s))
            return false;
        pos_ += s.size();
        return true;
    }

    std::string word(bool (*ends)(char)) {
        const size_t start = pos_;
        while (pos_ < text_.size() && !ends(text_[pos_]))
            ++pos_;
        return std::string(text_.substr(start, pos_ - start));
    }

    // "/i" right after a test: a blank or the end must follow, so "~/index" is a pattern.
    bool caseSuffix() {
        const std::string_view rest = text_.substr(pos_);
        if (!rest.starts_with("/i") || (rest.size() > 2 && !isBlank(rest[2])))
            return false;
        pos_ += 2;
        return true;
    }

    void noCaseSuffix(std::string_view op) {
        if (caseSuffix())
            fail(pos_ - 2, "/i after '" + std::string(op) + "': only text tests ignore case");
    }

    int column(const std::string& field, size_t at) const {
        try {
            return resolveField(field, table_);
        } catch (const ExpectedProblem& e) {
            fail(at, e.what());
        }
    }

    // A bare word or a quoted text.
    std::optional<std::string> text(bool (*ends)(char) = endsValue) {
        skipBlanks();
        if (pos_ == text_.size() || (text_[pos_] != '"' && ends(text_[pos_])))
            return std::nullopt;
        if (text_[pos_] != '"')
            return word(ends);
        const size_t open = pos_++;
        std::string out;
        while (pos_ < text_.size() && text_[pos_] != '"') {
            // Only \" and \\ are escapes: any other backslash stays, so a pattern keeps its \d.
            if (text_[pos_] == '\\' && pos_ + 1 < text_.size() &&
                (text_[pos_ + 1] == '"' || text_[pos_ + 1] == '\\'))
                ++pos_;
            out += text_[pos_++];
        }
        if (pos_ == text_.size())
            fail(open, "the quoted text that starts here has no closing '\"'");
        ++pos_;
        return out;
    }

    std::string value(std::string_view after, bool (*ends)(char) = endsValue) {
        std::optional<std::string> v = text(ends);
        if (!v)
            fail(pos_, "expected a value after '" + std::string(after) + "'");
        return *v;
    }

    std::string number(std::string_view after) {
        skipBlanks();
        const size_t at = pos_;
        const std::string v = value(after, endsNumber);
        // "level >== 60": a test mistyped, not a text that fails to be a number.
        if (!v.empty() && endsField(v[0]))
            fail(at, "expected a value after '" + std::string(after) + "'");
        if (!isConditionNumber(v))
            fail(at, "expected a number after '" + std::string(after) + "', not '" + v + "'");
        return v;
    }

    Condition& pattern(Condition& c, std::string_view op) {
        c.ignoreCase = caseSuffix();
        skipBlanks();
        const size_t at = pos_;
        c.text = value(op);
        const std::string problem = regexProblem(c.text);
        if (!problem.empty())
            fail(at, "not a regular expression: " + problem);
        return c;
    }

    void inTest(Condition& c) {
        const size_t suffixAt = pos_;
        c.ignoreCase = caseSuffix();
        skipBlanks();
        const size_t at = pos_;
        if (take("[")) {
            c.test = Test::OneOf;
            skipBlanks();
            if (take("]"))
                return;
            for (;;) {
                c.list.push_back(value(c.list.empty() ? "[" : ","));
                skipBlanks();
                if (take("]"))
                    return;
                if (!take(","))
                    fail(pos_, "expected ',' or ']' in the list");
            }
        }
        if (c.ignoreCase)
            fail(suffixAt, "/i after 'in' applies to a list [a, b] only");
        c.test = Test::Between;
        const std::string range = word(endsNumber);
        const size_t dots = range.find("..");
        if (dots == std::string::npos)
            fail(at, "expected a list [a, b] or a range LOW..HIGH after 'in'");
        c.text = range.substr(0, dots);
        c.upTo = range.substr(dots + 2);
        for (const std::string* end : {&c.text, &c.upTo})
            if (!end->empty() && !isConditionNumber(*end))
                fail(at, "expected a range of numbers after 'in', not '" + range + "'");
        if (c.text.empty() && c.upTo.empty())
            fail(at, "a range needs at least one end (LOW.., ..HIGH or LOW..HIGH)");
        // Read as written, "5..1" holds no number; taking it the other way round would hide a
        // slip in a recipe or a rule that someone meant otherwise.
        if (!c.text.empty() && !c.upTo.empty() &&
            *conditionNumber(c.text) > *conditionNumber(c.upTo))
            fail(at, range + " is empty; did you mean " + c.upTo + ".." + c.text + "?");
    }

    std::string_view text_;
    const Table& table_;
    size_t pos_ = 0;
};

bool bareValue(std::string_view v) {
    return !v.empty() && std::none_of(v.begin(), v.end(), endsValue) && !sameWord(v, "not") &&
           !sameWord(v, "and") && v.find('\\') == std::string_view::npos;
}

void appendValue(std::string& out, std::string_view v) {
    if (bareValue(v)) {
        out += v;
        return;
    }
    out += '"';
    for (char c : v) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

} // namespace

std::string fieldName(int column, const Table& table) {
    const size_t c = static_cast<size_t>(column);
    std::string key = column >= 0 && c < table.colCount() ? table.cell(0, c) : std::string();
    key = std::string(trimmed(key));
    // Type and ID by their words where the header calls them so; a skill table's columns 2 and 3
    // are its own keys.
    if (column == Condition::kAnyColumn)
        return "any";
    if (c == kNameColumn)
        return "name";
    if ((c == kTypeColumn && (key.empty() || sameWord(key, "type"))) ||
        (c == kIdColumn && (key.empty() || sameWord(key, "id"))))
        return c == kTypeColumn ? "type" : "id";
    const bool byKey = !key.empty() && std::none_of(key.begin(), key.end(), endsField) &&
                       !allDigits(key) && !reservedField(key) && keyColumn(key, table) == c;
    return byKey ? key : std::to_string(column);
}

namespace {

const char* opText(Test test) {
    switch (test) {
    case Test::Contains:
        return "contains";
    case Test::Is:
        return "is";
    case Test::NotContains:
        return "not contains";
    case Test::Regex:
        return "~";
    case Test::NumberEquals:
        return "=";
    case Test::Less:
        return "<";
    case Test::LessOrEqual:
        return "<=";
    case Test::Greater:
        return ">";
    case Test::GreaterOrEqual:
        return ">=";
    case Test::Between:
    case Test::OneOf:
        return "in";
    case Test::IsNot:
        return "is not";
    case Test::NotRegex:
        return "!~";
    case Test::NumberNotEquals:
        return "!=";
    case Test::Drops:
        return "drops";
    }
    return "";
}

} // namespace

bool isNumericTest(Test test) {
    return (test >= Test::NumberEquals && test <= Test::Between) || test == Test::NumberNotEquals;
}

bool isNegatedTest(Test test) {
    return test == Test::NotContains || test == Test::IsNot || test == Test::NotRegex;
}

Condition parseCondition(std::string_view text, const Table& table) {
    Reader reader(text, table);
    Condition c = reader.condition();
    reader.end(); // one condition only: a second belongs in its own --where
    return c;
}

std::vector<Condition> parseConditions(std::string_view text, const Table& table) {
    std::vector<Condition> out;
    if (text.find_first_not_of(" \t") == std::string_view::npos)
        return out;
    Reader reader(text, table);
    do
        out.push_back(reader.condition());
    while (reader.more());
    return out;
}

std::string printCondition(const Condition& c, const Table& table) {
    std::string out;
    if (c.test != Test::Drops)
        out = fieldName(c.column, table) + ' ';
    out += opText(c.test);
    if (c.ignoreCase && !isNumericTest(c.test))
        out += "/i";
    out += ' ';
    if (c.test == Test::Between) {
        out += c.text + ".." + c.upTo;
    } else if (isNumericTest(c.test) && !c.text.empty() &&
               std::none_of(c.text.begin(), c.text.end(), endsNumber)) {
        out += c.text;
    } else if (c.test == Test::OneOf) {
        out += '[';
        for (size_t i = 0; i < c.list.size(); ++i) {
            if (i)
                out += ", ";
            appendValue(out, c.list[i]);
        }
        out += ']';
    } else {
        appendValue(out, c.text);
    }
    return out;
}

std::string printConditions(const std::vector<Condition>& conditions, const Table& table) {
    std::string out;
    for (const Condition& c : conditions)
        out += (out.empty() ? "" : " and ") + printCondition(c, table);
    return out;
}

int resolveField(std::string_view field, const Table& table) {
    if (sameWord(field, "any"))
        return Condition::kAnyColumn;
    if (sameWord(field, "name"))
        return static_cast<int>(kNameColumn);
    if (sameWord(field, "type"))
        return static_cast<int>(kTypeColumn);
    if (sameWord(field, "id"))
        return static_cast<int>(kIdColumn);
    const std::string key(field);
    if (allDigits(field)) {
        if (field.size() <= 9 && std::stoul(key) < table.colCount())
            return static_cast<int>(std::stoul(key));
        throw ExpectedProblem("no column " + key + " (the table has " +
                              std::to_string(table.colCount()) + ")");
    }
    const size_t c = keyColumn(key, table);
    if (c != Table::npos)
        return static_cast<int>(c);
    std::string message = "unknown field '" + key + "'";
    const std::vector<std::string> near = nearestKeys(field, table);
    for (size_t i = 0; i < near.size(); ++i)
        message += (i == 0 ? "; nearest header keys: " : ", ") + near[i];
    throw ExpectedProblem(message);
}

std::vector<std::string> nearestKeys(std::string_view field, const Table& table, size_t count) {
    // A file may have 100,000 fields and an unknown name may be long: comparing each key with the
    // name (and each key with the others to drop repeats) would take minutes. Repeats go through a
    // hash set; keys are met in order of their length's distance from the name's (a lower bound
    // of their distance), those sharing its first letter first, and the walk ends where no later
    // key can come nearer, or after a fixed number of comparisons. Below that number the result
    // is exactly "the nearest, earlier columns first on ties".
    constexpr size_t kLongestName = 64;
    constexpr size_t kMostCompared = 4000;
    if (field.empty() || field.size() > kLongestName || count == 0)
        return {};
    struct Candidate {
        size_t order;
        std::string key;
    };
    std::vector<Candidate> candidates;
    std::unordered_set<std::string> seen;
    const auto consider = [&](std::string_view key) {
        if (key.empty())
            return;
        std::string folded(key);
        for (char& ch : folded)
            ch = lower(ch);
        if (seen.insert(std::move(folded)).second)
            candidates.push_back({candidates.size(), std::string(key)});
    };
    for (const char* word : {"name", "type", "id"})
        consider(word);
    for (size_t c = kTypeColumn; c < table.colCount(); ++c)
        consider(trimmed(table.cell(0, c)));
    const auto gap = [&](const Candidate& k) {
        return k.key.size() > field.size() ? k.key.size() - field.size()
                                           : field.size() - k.key.size();
    };
    const auto sharesFirst = [&](const Candidate& k) { return lower(k.key[0]) == lower(field[0]); };
    // Buckets by length gap (counting sort: linear), the first letter's sharers first in each; a
    // key longer than the name by more than its longest length is no spelling of it.
    std::vector<std::vector<size_t>> byGap(kLongestName + 1);
    for (int pass = 0; pass < 2; ++pass)
        for (const Candidate& k : candidates)
            if (sharesFirst(k) == (pass == 0) && gap(k) <= kLongestName)
                byGap[gap(k)].push_back(k.order);
    std::vector<std::pair<size_t, size_t>> best; // (distance, order), nearest first
    const auto worst = [&] { return best.size() < count ? SIZE_MAX : best.back().first; };
    size_t compared = 0;
    for (size_t g = 0; g < byGap.size() && compared < kMostCompared; ++g) {
        if (g > worst())
            break; // every later key is farther than the nearest found
        for (size_t i = 0; i < byGap[g].size() && compared < kMostCompared; ++i) {
            const Candidate& k = candidates[byGap[g][i]];
            if (gap(k) > worst())
                continue;
            ++compared;
            const size_t d = levenshtein(field, k.key, worst());
            const std::pair entry{d, k.order};
            if (best.size() == count && !(entry < best.back()))
                continue;
            best.insert(std::upper_bound(best.begin(), best.end(), entry), entry);
            if (best.size() > count)
                best.pop_back();
        }
    }
    std::vector<std::string> out;
    for (const auto& [distance, order] : best)
        out.push_back(candidates[order].key);
    return out;
}

} // namespace aethrian
