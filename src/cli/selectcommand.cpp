#include "app/errors.h"
#include "app/numbers.h"
#include "checks/droprows.h"
#include "cli/args.h"
#include "cli/commandfns.h"
#include "cli/where.h"
#include "records/conditions/condition.h"
#include "records/conditions/conditionmatch.h"
#include "records/document/recorddocument.h"
#include "records/table/npccolumns.h"
#include "records/text/terminaltext.h"
#include "records/text/textfile.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>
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

int runDrops(Context& ctx, const std::vector<std::string>& argv) {
    Args args(ctx, argv);
    args.expectPositional(1, 1, ctx.usage);
    const std::string format = args.value("--format", "tsv");
    if (format != "tsv" && format != "json" && format != "count")
        throw usageProblem(ctx.usage);
    const Table table = RecordDocument::read(RecordFormat::Npc, args.positional()[0]).table;
    const std::vector<size_t> rows =
        rowsPassing(table, whereConditions(table, args), "").rowsOf(table);
    std::optional<std::string> item;
    if (args.has("--item"))
        item = args.value("--item");
    std::vector<UnreadList> unread;
    // The file's own decimal point: per_kill reads back as the lists' numbers do.
    const auto perKill = [](const DropRow& d) {
        return d.perKill ? formatGeneral(*d.perKill, 15, '.') : std::string();
    };
    // Each entry is written as it is read: the rows are never all held at once.
    size_t count = 0;
    std::string line;
    std::function<void(const DropRow&)> write;
    if (format == "count") {
        write = [&](const DropRow&) { ++count; };
    } else if (format == "json") {
        write = [&](const DropRow& d) {
            nlohmann::ordered_json json = nlohmann::ordered_json::object();
            json["id"] = table.cell(d.row, kIdColumn);
            json["name"] = table.cell(d.row, kNameColumn);
            json["level"] = table.cell(d.row, kLevelColumn);
            json["list"] = d.list->word;
            json["group_no"] = d.group ? nlohmann::ordered_json(d.group) : nullptr;
            json["group_chance"] = d.group ? nlohmann::ordered_json(d.groupChance) : nullptr;
            json["item"] = d.entry.item;
            json["min"] = d.entry.min;
            json["max"] = d.entry.max;
            json["share"] = d.entry.chance;
            json["per_kill"] =
                d.perKill ? nlohmann::ordered_json(static_cast<double>(*d.perKill)) : nullptr;
            ctx.out << json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        };
    } else {
        ctx.out << "id\tname\tlevel\tlist\tgroup_no\tgroup_chance\titem\tmin\tmax\tshare\t"
                   "per_kill\n";
        write = [&](const DropRow& d) {
            line.clear();
            const std::string group = d.group ? std::to_string(d.group) : std::string();
            for (const std::string* field :
                 {&table.cell(d.row, kIdColumn), &table.cell(d.row, kNameColumn),
                  &table.cell(d.row, kLevelColumn)}) {
                appendShown(line, *field);
                line += '\t';
            }
            line += d.list->word;
            for (const std::string& field : {group, d.groupChance, d.entry.item, d.entry.min,
                                             d.entry.max, d.entry.chance, perKill(d)}) {
                line += '\t';
                appendShown(line, field);
            }
            line += '\n';
            ctx.out << line;
        };
    }
    forEachDropRow(table, rows, item, ctx.divider, unread, write);
    if (format == "count")
        ctx.out << count << '\n';
    for (const UnreadList& u : unread)
        ctx.err << shownOnTerminal(table.cell(u.row, kNameColumn)) << " ("
                << shownOnTerminal(table.cell(u.row, kIdColumn))
                << "): " << fieldName(static_cast<int>(u.list->column), table)
                << " does not read as a drop list; its drops are not listed\n";
    return unread.empty() ? 0 : 1;
}

} // namespace aethrian::cli
