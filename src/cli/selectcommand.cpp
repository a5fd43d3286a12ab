#include "app/errors.h"
#include "app/numbers.h"
#include "app/parallel.h"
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
#include <charconv>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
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
    const auto writeJson = [&](std::string& out, const DropRow& d) {
        nlohmann::ordered_json json = nlohmann::ordered_json::object();
        json["id"] = table.cell(d.row, kIdColumn);
        json["name"] = table.cell(d.row, kNameColumn);
        json["level"] = table.cell(d.row, kLevelColumn);
        json["list"] = d.list->word;
        json["group_no"] = d.group ? nlohmann::ordered_json(d.group) : nullptr;
        json["group_chance"] =
            d.group ? nlohmann::ordered_json(std::string(d.groupChance)) : nullptr;
        json["item"] = std::string(d.entry.name);
        json["min"] = std::string(d.entry.min);
        json["max"] = std::string(d.entry.max);
        json["share"] = std::string(d.entry.chance);
        json["per_kill"] =
            d.perKill ? nlohmann::ordered_json(static_cast<double>(*d.perKill)) : nullptr;
        out += json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        out += '\n';
    };
    const auto writeTsv = [&](std::string& out, const DropRow& d) {
        for (const size_t column : {kIdColumn, kNameColumn, kLevelColumn}) {
            appendShown(out, table.cell(d.row, column));
            out += '\t';
        }
        out += d.list->word;
        out += '\t';
        if (d.group) {
            char digits[24];
            out.append(digits, std::to_chars(digits, digits + sizeof digits, d.group).ptr);
        }
        for (const std::string_view field :
             {d.groupChance, d.entry.name, d.entry.min, d.entry.max, d.entry.chance}) {
            out += '\t';
            appendShown(out, field);
        }
        out += '\t';
        // Always with ".": the lists in the file write their numbers so.
        if (d.perKill)
            out += formatGeneral(*d.perKill, 15, '.');
        out += '\n';
    };
    if (format == "tsv")
        ctx.out << "id\tname\tlevel\tlist\tgroup_no\tgroup_chance\titem\tmin\tmax\tshare\t"
                   "per_kill\n";

    // The records are taken a part at a time; a part's lines are made in blocks on every core,
    // each block into its own text, and written in order before the next part is begun: the
    // output never waits for the whole file, nor holds all its hundreds of thousands of lines.
    constexpr size_t kRowsPerPart = 4096;
    constexpr size_t kRowsPerBlock = 256;
    struct Block {
        std::string text;
        std::vector<UnreadList> unread;
        size_t count = 0;
    };
    std::vector<Block> blocks(kRowsPerPart / kRowsPerBlock);
    std::vector<UnreadList> unread;
    size_t count = 0;
    for (size_t part = 0; part < rows.size(); part += kRowsPerPart) {
        const std::span<const size_t> partRows =
            std::span(rows).subspan(part, std::min(kRowsPerPart, rows.size() - part));
        std::exception_ptr error;
        const size_t failed = parallelBlocks(
            partRows.size(), kRowsPerBlock,
            [&](size_t from, size_t to, size_t& at) {
                Block& block = blocks[from / kRowsPerBlock];
                block.text.clear(); // its room is reused from part to part
                block.unread.clear();
                block.count = 0;
                at = from;
                forEachDropRow(table, partRows.subspan(from, to - from), item, ctx.divider,
                               block.unread, [&](const DropRow& d) {
                                   ++block.count;
                                   if (format == "tsv")
                                       writeTsv(block.text, d);
                                   else if (format == "json")
                                       writeJson(block.text, d);
                               });
                at = to;
            },
            error);
        // What the blocks before a failure made is written, as a run record by record would
        // have written it.
        for (size_t b = 0; b * kRowsPerBlock < std::min(failed, partRows.size()); ++b) {
            ctx.out << blocks[b].text;
            unread.insert(unread.end(), blocks[b].unread.begin(), blocks[b].unread.end());
            count += blocks[b].count;
        }
        if (error)
            std::rethrow_exception(error);
    }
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
