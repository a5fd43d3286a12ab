#pragma once

#include "lint/lint.h"
#include "query/serverdb.h"
#include "records/conditions/condition.h"

#include <string>
#include <vector>

namespace aethrian {

class Log;

// The record files a rule may read: those the lint loads as tables.
bool isCustomRuleFile(const std::string& kind);

// A rule read against the header of the table it runs on: its conditions and the columns its
// message names.
struct PreparedRule {
    const CustomRule* rule = nullptr;
    std::vector<Condition> conditions;
    // The message cut at its fields: texts[0], cell of columns[0], texts[1], ..., texts.back().
    std::vector<std::string> texts;
    std::vector<size_t> columns;
};

// Reads the rule's conditions and message fields against `table`'s header. A condition that does
// not read, an unknown field or a "{" without its "}" is an OperationError that names the rule
// and where it was written: the run fails rather than check less than the operator wrote.
PreparedRule prepareRule(const CustomRule& rule, const Table& table);

// Logs one finding about each record that passes (about its grid row, with the rule's severity
// and the cells its message names).
void runRule(const PreparedRule& rule, const Table& table, Log& log);

// Runs a rule's `sql` on `db` (the server's tables as the lint read them) and adds a finding per
// row to `out`, located at the record its `source` column names (`files` gives the path of each
// kind). SQL that does not compile, or would write, a result without a `source` column, or a
// message naming a column the result lacks is an OperationError naming the rule and where it was
// written: the run fails rather than check less than the operator wrote.
void runSqlRule(const CustomRule& rule, const ServerDatabase& db, const ServerFiles& files,
                std::vector<Finding>& out);

} // namespace aethrian
