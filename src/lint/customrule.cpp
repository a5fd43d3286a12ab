/*
 * Turns an operator's custom lint rules into findings, in one of two ways. A table rule is first
 * prepared against a table's header. Its where-texts become conditions, and its message is cut at
 * each {field} into literal texts and column indexes. runRule then logs one finding for each row
 * that passes, filling the message with that row's cells. An SQL rule runs its query on the server
 * database and matches message fields to result columns by name, ignoring letter case. Each of its
 * findings is placed at the record that the row's source column names. Every problem in a rule's
 * text is thrown through ruleProblem, naming the rule's origin and name.
 */
#include "lint/customrule.h"

#include "app/errors.h"
#include "app/log.h"
#include "records/conditions/conditionmatch.h"

#include <algorithm>
#include <cctype>

namespace aethrian {

namespace {

// Every call ends in a throw, so callers after it need no value.
[[noreturn]] void ruleProblem(const CustomRule& rule, const std::string& what) {
    throw OperationError(rule.origin + ": rule \"" + rule.name + "\": " + what);
}

} // namespace

bool isCustomRuleFile(const std::string& kind) {
    // The comparison is exact, so a kind in another letter case is not a rule file.
    return kind == "npcdata" || kind == "itemdata" || kind == "skilldata";
}

PreparedRule prepareRule(const CustomRule& rule, const Table& table) {
    PreparedRule prepared;
    prepared.rule = &rule;
    for (const std::string& text : rule.where) {
        try {
            prepared.conditions.push_back(parseCondition(text, table));
        } catch (const ExpectedProblem& e) {
            ruleProblem(rule, "\"" + text + "\": " + e.what());
        }
        // A condition that parses but that the matcher would refuse fails here, during
        // preparation, rather than midway through the run.
        if (const std::string why = ConditionMatcher::problem(prepared.conditions.back());
            !why.empty())
            ruleProblem(rule, "\"" + text + "\": " + why);
    }
    const std::string& m = rule.message;
    size_t from = 0;
    // Example: "x {name} y" finds '{' at 2 and '}' at 7, so the field is "name" and texts gets "x
    // ". from becomes 8, no further '{' is found, and " y" is appended after the loop. texts
    // therefore always holds one more entry than columns. A lone '}' stays as literal text.
    for (size_t open = m.find('{'); open != std::string::npos; open = m.find('{', from)) {
        const size_t close = m.find('}', open);
        if (close == std::string::npos)
            ruleProblem(rule, "the message has a '{' without its '}'");
        const std::string field = m.substr(open + 1, close - open - 1);
        // A field that resolves to kAnyColumn is refused just below, so each entry in columns
        // names exactly one column.
        int column = Condition::kAnyColumn;
        try {
            column = resolveField(field, table);
        } catch (const ExpectedProblem& e) {
            ruleProblem(rule, "the message's {" + field + "}: " + e.what());
        }
        if (column == Condition::kAnyColumn)
            ruleProblem(rule, "the message's {" + field + "} names no single field");
        prepared.texts.push_back(m.substr(from, open - from));
        prepared.columns.push_back(static_cast<size_t>(column));
        from = close + 1;
    }
    prepared.texts.push_back(m.substr(from));
    return prepared;
}

void runRule(const PreparedRule& rule, const Table& table, Log& log) {
    ConditionMatcher matcher(table);
    const std::vector<char> passes = matcher.match(rule.conditions);
    // A rule cut short (an expression past its limits) must not read as "no record found".
    if (!matcher.failure().empty())
        throw OperationError("the rule's conditions could not be applied: " + matcher.failure());
    // Grid rows are counted from 1 and f.at holds one, so index 0 of passes is never reported.
    for (size_t row = 1; row < passes.size(); ++row) {
        if (!passes[row])
            continue;
        Finding f;
        f.at = row;
        f.severity = rule.rule->severity;
        // The message interleaves the parts as texts[0], cell, texts[1], and so on. This relies on
        // prepareRule's texts being one longer than columns.
        f.message = rule.texts[0];
        for (size_t i = 0; i < rule.columns.size(); ++i) {
            f.values.push_back(table.cell(row, rule.columns[i]));
            f.message += f.values.back();
            f.message += rule.texts[i + 1];
        }
        log.found(f);
    }
}

void runSqlRule(const CustomRule& rule, const ServerDatabase& db, const ServerFiles& files,
                std::vector<Finding>& out) {
    QueryResult result;
    try {
        Progress quiet;
        // Runs with default limits and a progress that reports nowhere. Both kinds of error are
        // rethrown with the rule named.
        result = runQuery(db, rule.sql, QueryLimits{}, quiet);
    } catch (const ExpectedProblem& e) {
        ruleProblem(rule, e.what());
    } catch (const OperationError& e) {
        ruleProblem(rule, e.what());
    }
    if (!result.sourceColumn)
        ruleProblem(rule, "its SQL returns no \"source\" column to name each finding's record");
    // The message cut at its fields, each a column of the result (named as SQLite names them,
    // letter case aside).
    std::vector<std::string> texts;
    std::vector<size_t> columns;
    const std::string& m = rule.message;
    size_t from = 0;
    for (size_t open = m.find('{'); open != std::string::npos; open = m.find('{', from)) {
        const size_t close = m.find('}', open);
        if (close == std::string::npos)
            ruleProblem(rule, "the message has a '{' without its '}'");
        const std::string field = m.substr(open + 1, close - open - 1);
        const auto at =
            std::find_if(result.header.begin(), result.header.end(), [&](const std::string& h) {
                // Sizes are compared first because this std::equal reads field only as far as h's
                // length. If names repeat, the leftmost matching column wins.
                return h.size() == field.size() &&
                       std::equal(h.begin(), h.end(), field.begin(), [](char a, char b) {
                           return std::tolower(static_cast<unsigned char>(a)) ==
                                  std::tolower(static_cast<unsigned char>(b));
                       });
            });
        if (at == result.header.end())
            ruleProblem(rule, "the message's {" + field + "} is no column of its SQL's result");
        texts.push_back(m.substr(from, open - from));
        columns.push_back(static_cast<size_t>(at - result.header.begin()));
        from = close + 1;
    }
    texts.push_back(m.substr(from));
    for (size_t r = 0; r < result.rowCount(); ++r) {
        Finding f;
        f.check = rule.name;
        f.severity = rule.severity;
        f.message = texts[0];
        for (size_t i = 0; i < columns.size(); ++i) {
            f.values.push_back(result.cell(r, columns[i]));
            f.message += f.values.back();
            f.message += texts[i + 1];
        }
        if (const std::optional<SourceRef>& ref = result.sources[r]) {
            f.kind = ref->file;
            const auto path = files.find(ref->file);
            // The path the lint loaded for that kind takes precedence; otherwise the path recorded
            // with the source is used.
            f.file = path != files.end() ? path->second : ref->path;
            f.line = ref->line;
            f.record = ref->record;
            f.id = ref->id;
            // A record's grid row; a side file's 0-based line.
            f.at = ref->row ? ref->row : ref->line ? ref->line - 1 : Finding::kNowhere;
        } else {
            f.kind = rule.file;
            // A row without a source is about the rule's own file and has no line. The path is
            // empty if that kind was not loaded.
            f.file = files.count(rule.file) ? files.at(rule.file) : std::string();
        }
        out.push_back(std::move(f));
    }
}

} // namespace aethrian
