#include "app/errors.h"
#include "cli/args.h"
#include "cli/commandfns.h"
#include "cli/where.h"
#include "records/conditions/condition.h"
#include "records/conditions/conditionmatch.h"
#include "records/document/recorddocument.h"
#include "records/text/terminaltext.h"
#include "records/text/textfile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>

namespace aethrian::cli {

namespace {

// The file's records by the first record line: npcdata, itemdata and pet data (item records) or
// skilldata. Pet data reads as items: the two differ only in the missing-file message.
Table loadAnyRecordFile(const std::string& path) {
    if (!fileExists(path))
        throw ExpectedProblem("No such file: " + path);
    RecordText text = RecordDocument::readText(path);
    const std::optional<RecordFormat> format = formatOfLines(text.lines);
    if (!format)
        throw ExpectedProblem(path + " holds no npcdata, itemdata, pet data or skilldata records");
    return RecordDocument::load(*format, std::move(text)).table;
}

// The columns --columns names, or Name, Type, ID and every field.
std::vector<size_t> chosenColumns(const Table& table, const Args& args) {
    std::vector<size_t> out;
    if (!args.has("--columns")) {
        for (size_t c = kNameColumn; c < table.colCount(); ++c)
            out.push_back(c);
        return out;
    }
    const std::string list = args.value("--columns");
    for (size_t from = 0; from <= list.size();) {
        size_t comma = list.find(',', from);
        if (comma == std::string::npos)
            comma = list.size();
        const std::string field = list.substr(from, comma - from);
        int c = 0;
        try {
            c = resolveField(field, table);
        } catch (const ExpectedProblem& e) {
            throw ExpectedProblem(std::string("--columns: ") + e.what());
        }
        if (c == Condition::kAnyColumn)
            throw ExpectedProblem("--columns: 'any' is not one column");
        // JSON would keep one of two equal keys, and a TSV reader would do the same by name.
        if (std::find(out.begin(), out.end(), static_cast<size_t>(c)) != out.end())
            throw ExpectedProblem("--columns: '" + field + "' names column " + std::to_string(c) +
                                  " a second time");
        out.push_back(static_cast<size_t>(c));
        from = comma + 1;
    }
    return out;
}

} // namespace

std::vector<Condition> whereConditions(const Table& table, const Args& args) {
    std::vector<Condition> conditions;
    if (!args.has("--where"))
        return conditions;
    for (const std::string& text : args.values("--where")) {
        try {
            conditions.push_back(parseCondition(text, table));
        } catch (const ExpectedProblem& e) {
            throw ExpectedProblem("--where \"" + text + "\": " + e.what());
        }
    }
    return conditions;
}

RowSubset whereRows(Context& ctx, const Table& table, const Args& args) {
    if (!args.has("--where"))
        return {};
    const std::vector<Condition> conditions = whereConditions(table, args);
    // The scope line goes to stderr here, beside the other notes, so the log lines keep stdout.
    RowSubset rows = rowsPassing(table, conditions, "");
    const size_t passing = rows.rowsOf(table).size();
    if (passing == 0)
        throw ExpectedProblem("No record passes --where (of " +
                              std::to_string(table.recordCount()) + " records); nothing written.");
    ctx.err << "applied to " << passing << " of " << table.recordCount()
            << " records that pass --where\n";
    return rows;
}

int runSelect(Context& ctx, const std::vector<std::string>& argv) {
    Args args(ctx, argv);
    args.expectPositional(1, 1, ctx.usage);
    const std::string format = args.value("--format", "tsv");
    if (format != "tsv" && format != "json" && format != "count")
        throw usageProblem(ctx.usage);
    const Table table = loadAnyRecordFile(args.positional()[0]);
    const std::vector<size_t> columns = chosenColumns(table, args);
    const std::vector<size_t> rows =
        rowsPassing(table, whereConditions(table, args), "").rowsOf(table);
    if (format == "count") {
        ctx.out << rows.size() << '\n';
        return 0;
    }
    std::vector<std::string> names;
    for (size_t c : columns)
        names.push_back(fieldName(static_cast<int>(c), table));
    if (format == "json") {
        for (size_t r : rows) {
            nlohmann::ordered_json line = nlohmann::ordered_json::object();
            for (size_t i = 0; i < columns.size(); ++i)
                line[names[i]] = table.cell(r, columns[i]);
            // A cell of broken UTF-8 is shown with U+FFFD rather than ending the output.
            ctx.out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        }
        return 0;
    }
    // A value holding a TAB or a line break would shift the fields of its line or start a fake
    // one, and a control would reach the terminal: they are written as "\xNN", as textconv does.
    std::string line;
    const auto printRow = [&](auto cellOf) {
        line.clear();
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i)
                line += '\t';
            appendShown(line, cellOf(i));
        }
        line += '\n';
        ctx.out << line;
    };
    printRow([&](size_t i) -> const std::string& { return names[i]; });
    for (size_t r : rows)
        printRow([&](size_t i) -> const std::string& { return table.cell(r, columns[i]); });
    return 0;
}

} // namespace aethrian::cli
