#include "app/errors.h"
#include "app/numbers.h"
#include "cli/args.h"
#include "cli/commandfns.h"
#include "lint/serverquery.h"
#include "query/serverdb.h"
#include "records/text/terminaltext.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>

namespace aethrian::cli {

namespace {

// The lists of the NPC file that do not read as drop lists: their drops are in no table, which
// the operator hears as drops would tell them.
void tellUnread(Context& ctx, const ServerDatabase& db) {
    Progress quiet;
    QueryLimits limits;
    const QueryResult unread =
        runQuery(db, "SELECT name, id, list FROM unread ORDER BY source, list", limits, quiet);
    for (size_t r = 0; r < unread.rowCount(); ++r)
        ctx.err << shownOnTerminal(unread.cell(r, 0)) << " (" << shownOnTerminal(unread.cell(r, 1))
                << "): " << unread.cell(r, 2)
                << " does not read as a drop list; its drops are not in the drops table\n";
}

// A JSON object's keys must differ: a join's two "name" columns become "name" and "name_2".
std::vector<std::string> uniqueKeys(const std::vector<std::string>& header) {
    std::set<std::string> taken(header.begin(), header.end());
    std::set<std::string> used;
    std::vector<std::string> out;
    for (const std::string& h : header) {
        std::string key = h;
        for (int n = 2; !used.insert(key).second; ++n)
            while (taken.count(key = h + "_" + std::to_string(n)) && used.count(key))
                ++n;
        out.push_back(key);
    }
    return out;
}

// RFC 4180: a field holding a comma, a quote or a line break is quoted, its quotes doubled; lines
// end with CR LF. The values are written as they are: CSV is read by programs, not terminals.
void appendCsv(std::string& line, const std::string& field) {
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        line += field;
        return;
    }
    line += '"';
    for (const char c : field) {
        line += c;
        if (c == '"')
            line += '"';
    }
    line += '"';
}

} // namespace

int runExportSqlite(Context& ctx, const std::vector<std::string>& argv) {
    Args args(ctx, argv);
    args.expectPositional(1, 1, ctx.usage);
    const LoadedServer server = loadServerFolder(args.positional()[0]);
    for (const Finding& f : server.refused)
        ctx.err << shownOnTerminal(f.file) << ": " << shownOnTerminal(f.message) << '\n';
    const std::string out = args.required("-o");
    exportServerDatabase(server.tables, ctx.divider, out, args.has("--force"));
    if (server.tables.npc)
        tellUnread(ctx, openDatabaseFile(out));
    return 0;
}

int runQueryCommand(Context& ctx, const std::vector<std::string>& argv) {
    Args args(ctx, argv);
    args.expectPositional(2, 2, ctx.usage);
    const std::string format = args.value("--format", "tsv");
    if (format != "tsv" && format != "json" && format != "csv" && format != "count")
        throw usageProblem(ctx.usage);
    QueryLimits limits;
    if (args.has("--timeout")) {
        const long double seconds = readNumber(args.value("--timeout"), ctx.divider);
        if (!(seconds > 0) || seconds > 86400 * 365)
            throw ExpectedProblem("--timeout: a number of seconds above 0");
        limits.timeout = std::chrono::milliseconds(
            std::max<long long>(1, std::llround(static_cast<double>(seconds) * 1000)));
    }
    if (args.has("--limit")) {
        const long long n = parseInt(args.value("--limit"));
        if (n < 1)
            throw ExpectedProblem("--limit: a number of rows, 1 or more");
        limits.maxRows = static_cast<size_t>(n);
    }
    if (format == "count")
        limits.maxRows = 0; // count tells how many rows the query has, not how many it shows
    const std::string& where = args.positional()[0];
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(where, ec);
    // A FIFO or a device would hold the read forever, or be read as what it is not.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status) &&
        !std::filesystem::is_directory(status))
        throw ExpectedProblem(where + " is neither a server folder nor a database file");
    // The tables a folder's database serves: held as long as the database.
    LoadedServer server;
    ServerDatabase db;
    if (std::filesystem::is_regular_file(status)) {
        db = openDatabaseFile(where);
    } else {
        server = loadServerFolder(where);
        for (const Finding& f : server.refused)
            ctx.err << shownOnTerminal(f.file) << ": " << shownOnTerminal(f.message) << '\n';
        db = openServerDatabase(server.tables, ctx.divider);
        if (server.tables.npc)
            tellUnread(ctx, db);
    }
    Progress quiet;
    QueryStream stream;
    size_t rows = 0;
    std::string line;
    std::vector<std::string> keys;
    if (format == "count") {
        stream.row = [&](const auto&, const auto&) { ++rows; };
    } else if (format == "json") {
        stream.header = [&](const std::vector<std::string>& header) { keys = uniqueKeys(header); };
        stream.row = [&](const std::vector<std::string>& cells, const std::vector<SqlType>& kinds) {
            nlohmann::ordered_json json = nlohmann::ordered_json::object();
            for (size_t i = 0; i < cells.size(); ++i) {
                nlohmann::ordered_json& v = json[keys[i]];
                switch (kinds[i]) {
                case SqlType::Null:
                    v = nullptr;
                    break;
                case SqlType::Integer:
                    v = std::stoll(cells[i]);
                    break;
                case SqlType::Real: {
                    // The shortest text that reads back as the value; std::stod would refuse a
                    // subnormal one (5e-324) as out of range.
                    double d = 0;
                    std::from_chars(cells[i].data(), cells[i].data() + cells[i].size(), d);
                    // JSON has no infinity: the text keeps the value.
                    if (std::isfinite(d))
                        v = d;
                    else
                        v = cells[i];
                    break;
                }
                default:
                    v = cells[i];
                }
            }
            ctx.out << json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
            ++rows;
        };
    } else {
        // The stream outlives this block: what it calls is held by value, its outputs by reference.
        const bool csv = format == "csv";
        const auto write = [&line, &ctx, csv](const std::vector<std::string>& cells) {
            line.clear();
            for (size_t i = 0; i < cells.size(); ++i) {
                if (i)
                    line += csv ? ',' : '\t';
                if (csv)
                    appendCsv(line, cells[i]);
                else
                    appendShown(line, cells[i]);
            }
            line += csv ? "\r\n" : "\n";
            ctx.out << line;
        };
        stream.header = write;
        stream.row = [write, &rows](const std::vector<std::string>& cells, const auto&) {
            write(cells);
            ++rows;
        };
    }
    const bool left = streamQuery(db, args.positional()[1], limits, quiet, stream);
    if (format == "count")
        ctx.out << rows << '\n';
    if (left)
        ctx.err << "the query has more rows than --limit " << limits.maxRows << "; the first "
                << rows << " are shown\n";
    return 0;
}

} // namespace aethrian::cli
