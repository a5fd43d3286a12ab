#include "recipes/recipeprint.h"

#include "app/numbers.h"

#include <toml++/toml.h>

#include <charconv>
#include <sstream>

namespace aethrian {

namespace {

// The TOML value of a number text recipeNumber made: a whole number where it reads as one, so
// "5" is written 5 and read back "5", not "5.0".
void insertNumber(toml::array& array, const std::string& text) {
    if (const auto whole = tryParseInt64(text)) {
        array.push_back(*whole);
        return;
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        throw ExpectedProblem("not a number: " + text);
    array.push_back(value);
}

void setNumber(toml::table& table, std::string_view key, const std::string& text) {
    toml::array one;
    insertNumber(one, text);
    table.insert_or_assign(key, std::move(*one.get(0)));
}

void setNumbers(toml::table& table, std::string_view key, const std::vector<std::string>& texts) {
    toml::array numbers;
    for (const std::string& t : texts)
        insertNumber(numbers, t);
    table.insert_or_assign(key, std::move(numbers));
}

// A formula's list without the zero terms at its end: [V, 0, 0] reads back the same as [V].
std::vector<std::string> formulaTerms(const DropFormula& f) {
    std::vector<std::string> terms{f.v, f.a, f.b};
    while (terms.size() > 1 && tryParseFloat(terms.back(), '.') == 0.0L)
        terms.pop_back();
    return terms;
}

void setColumn(toml::table& op, const std::string& column) {
    if (const auto position = tryParseInt64(column); position && *position >= 0)
        op.insert_or_assign("column", *position);
    else
        op.insert_or_assign("column", column);
}

toml::array textArray(const std::vector<std::string>& texts) {
    toml::array array;
    for (const std::string& t : texts)
        array.push_back(t);
    return array;
}

toml::table operationTable(const RecipeOperation& operation) {
    toml::table op;
    if (const auto* c = std::get_if<ChangeStep>(&operation)) {
        setColumn(op, c->column);
        const ChangeDialog& d = c->dialog;
        static constexpr std::string_view kNames[] = {"add", "subtract", "multiply", "divide"};
        if (d.option == ChangeOption::Warp)
            setNumbers(op, "warp", {d.from, d.to});
        else
            setNumber(op, kNames[static_cast<int>(d.option)], d.by);
        if (d.smart)
            setNumbers(op, "smart", {d.low, d.high});
        if (d.adenaOnly)
            op.insert_or_assign("adena-only", true);
    } else if (const auto* d = std::get_if<AddDropStep>(&operation)) {
        const AddDropSettings& a = d->settings;
        op.insert_or_assign("item", a.item);
        setNumbers(op, "min", formulaTerms(a.min));
        setNumbers(op, "max", formulaTerms(a.max));
        setNumbers(op, "chance", formulaTerms(a.chance));
        if (!a.kind.empty())
            op.insert_or_assign("kind", a.kind);
        if (!a.clan.empty())
            op.insert_or_assign("clan", a.clan);
        setNumber(op, "min-level", a.minLevel);
        setNumber(op, "percent", a.percent);
        op.insert_or_assign("seed", static_cast<std::int64_t>(d->seed));
    } else if (const auto* sd = std::get_if<SetDropStep>(&operation)) {
        op.insert_or_assign("item", sd->change.item);
        if (sd->change.min)
            setNumber(op, "min", *sd->change.min);
        if (sd->change.max)
            setNumber(op, "max", *sd->change.max);
        if (sd->change.chance)
            setNumber(op, "chance", *sd->change.chance);
        if (sd->change.group)
            op.insert_or_assign("group", static_cast<std::int64_t>(sd->change.group));
    } else if (const auto* set = std::get_if<SetStep>(&operation)) {
        setColumn(op, set->column);
        op.insert_or_assign("value", set->value);
        op.insert_or_assign("from", set->from);
    } else if (const auto* add = std::get_if<AddRecordStep>(&operation)) {
        op.insert_or_assign("text", add->text);
        if (!add->after.empty())
            op.insert_or_assign("after", textArray(add->after));
    } else if (const auto* lines = std::get_if<SetLinesStep>(&operation)) {
        if (!lines->after.empty())
            op.insert_or_assign("after", textArray(lines->after));
        op.insert_or_assign("from", textArray(lines->from));
        op.insert_or_assign("to", textArray(lines->to));
    } else if (const auto* r = std::get_if<RemoveDropStep>(&operation)) {
        op.insert_or_assign("item", r->item);
    } else if (const auto* f = std::get_if<FillStep>(&operation)) {
        setColumn(op, f->column);
        op.insert_or_assign("text", f->text);
    } else if (const auto* o = std::get_if<RoundStep>(&operation)) {
        setColumn(op, o->column);
    } else if (const auto* x = std::get_if<ReplaceStep>(&operation)) {
        op.insert_or_assign("find", x->find.find);
        op.insert_or_assign("with", x->with);
        if (!x->column.empty())
            setColumn(op, x->column);
        op.insert_or_assign("whole-cell", x->find.wholeCell);
        op.insert_or_assign("match-case", x->find.matchCase);
    }
    op.is_inline(true);
    return op;
}

template <class Node> std::string tomlText(const Node& node) {
    std::ostringstream out;
    out << toml::toml_formatter(node, toml::format_flags::none);
    return out.str();
}

// The library writes a fraction with seventeen digits (0.00025000000000000001); a recipe is read
// and edited by people, so a number is written in the shortest form that reads back as the same
// double, which std::to_chars gives exactly and alike on every standard library. A form without
// a point or an exponent would read back as a whole number, so it gets ".0".
std::string shortestFloat(double value) {
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    std::string text(buf, end);
    if (text.find_first_of(".eEn") == std::string::npos)
        text += ".0";
    return text;
}

std::string valueText(const toml::node& node) {
    if (const auto* f = node.as_floating_point())
        return shortestFloat(f->get());
    if (const auto* a = node.as_array()) {
        if (a->empty())
            return "[]";
        std::string out = "[ ";
        for (size_t i = 0; i < a->size(); ++i)
            out += (i ? ", " : "") + valueText(*a->get(i));
        return out + " ]";
    }
    std::string out;
    node.visit([&out](const auto& v) { out = tomlText(v); });
    return out;
}

// The inline table as the library lays it out (keys in its order, all of them bare words the
// operations name), with the numbers in their shortest form.
std::string inlineTableText(const toml::table& table) {
    if (table.empty())
        return "{}";
    std::string out = "{ ";
    bool first = true;
    for (const auto& [key, value] : table) {
        out += (first ? "" : ", ") + std::string(key.str()) + " = " + valueText(value);
        first = false;
    }
    return out + " }";
}

} // namespace

std::string printRecipe(const Recipe& recipe) {
    std::string out = "recipe = 1\n";
    for (const RecipeStep& step : recipe.steps) {
        out += "\n[[step]]\n";
        if (!step.note.empty())
            out += "note = " + tomlText(toml::value<std::string>(step.note)) + "\n";
        out += "file = " + tomlText(toml::value<std::string>(step.file)) + "\n";
        if (!step.where.empty()) {
            toml::array where;
            for (const std::string& c : step.where)
                where.push_back(c);
            out += "where = " + tomlText(where) + "\n";
        }
        out += printOperation(step.operation) + "\n";
    }
    return out;
}

std::string printOperation(const RecipeOperation& operation) {
    return std::string(operationName(operation)) + " = " +
           inlineTableText(operationTable(operation));
}

std::string recipeNumber(std::string_view text, char divider, std::string_view what) {
    const std::optional<long double> value = tryParseFloat(text, divider);
    if (!value || *value != *value || *value - *value != 0)
        throw ExpectedProblem(std::string(what) + " is not a number: " + std::string(text));
    const double v = static_cast<double>(*value);
    // Past a double's range the number would be written as inf, or 0 for a tiny one, which is
    // not the number given (and inf does not read back).
    if (v - v != 0 || (v == 0 && *value != 0))
        throw ExpectedProblem(std::string(what) + " is out of range: " + std::string(text));
    // In range before the cast: a double past int64's range does not convert.
    if (v > -9e18 && v < 9e18 && v == static_cast<double>(static_cast<std::int64_t>(v)))
        return std::to_string(static_cast<std::int64_t>(v));
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::string(buf, end);
}

ChangeDialog recipeChange(ChangeDialog d, char divider) {
    if (d.option == ChangeOption::Warp) {
        d.from = recipeNumber(d.from, divider, "from");
        d.to = recipeNumber(d.to, divider, "to");
    } else {
        d.by = recipeNumber(d.by, divider, "by");
    }
    if (d.smart) {
        d.low = recipeNumber(d.low, divider, "smart's low end");
        d.high = recipeNumber(d.high, divider, "smart's high end");
    }
    return d;
}

AddDropSettings recipeAddDrop(AddDropSettings s, char divider) {
    for (auto [name, f] :
         {std::pair{"min", &s.min}, std::pair{"max", &s.max}, std::pair{"chance", &s.chance}})
        for (std::string* term : {&f->v, &f->a, &f->b})
            *term = recipeNumber(*term, divider, name);
    s.minLevel = recipeNumber(s.minLevel, divider, "min-level");
    s.percent = recipeNumber(s.percent, divider, "percent");
    return s;
}

bool recipeHasComments(std::string_view text) {
    // The parser drops comments; a '#' outside a quoted text is one.
    bool quoted = false;
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '\\' && quote == '"')
                ++i;
            else if (c == quote)
                quoted = false;
        } else if (c == '"' || c == '\'') {
            quoted = true;
            quote = c;
        } else if (c == '#') {
            return true;
        }
    }
    return false;
}

} // namespace aethrian
