#include "query/serverdb.h"

#include "query/servedtables.h"
#include "query/sqlbuild.h"
#include "query/tableshape.h"

#include "app/errors.h"
#include "app/numbers.h"
#include "app/parallel.h"
#include "checks/droprows.h"
#include "records/document/recorddocument.h"
#include "records/table/npccolumns.h"
#include "records/text/textdecode.h"
#include "records/text/textfile.h"
#include "records/text/textlines.h"

#include <sqlite3.h>

#include <atomic>
#include <cmath>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>

namespace aethrian {

namespace fs = std::filesystem;

ServerDatabase::ServerDatabase(ServerDatabase&& other) noexcept : db_(other.db_) {
    other.db_ = nullptr;
}

ServerDatabase& ServerDatabase::operator=(ServerDatabase&& other) noexcept {
    if (this != &other) {
        sqlite3_close_v2(db_);
        db_ = other.db_;
        other.db_ = nullptr;
    }
    return *this;
}

ServerDatabase::~ServerDatabase() {
    sqlite3_close_v2(db_);
}

namespace {

// The side files the database has a table for, with the table's name.
const std::vector<std::pair<std::string, std::string>>& sideTables() {
    static const std::vector<std::pair<std::string, std::string>> kinds{
        {"npcpos", "spawn"},        {"npc_pch", "npc_pch"}, {"item_pch", "item_pch"},
        {"skill_pch", "skill_pch"}, {"npcname", "npcname"}, {"itemname", "itemname"},
        {"skillname", "skillname"}};
    return kinds;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The text between a line's first "[" and the "]" after it; "" for none.
std::string bracketText(std::string_view line) {
    const size_t open = line.find('[');
    if (open == std::string_view::npos)
        return {};
    const size_t close = line.find(']', open + 1);
    return std::string(line.substr(
        open + 1, close == std::string_view::npos ? std::string_view::npos : close - open - 1));
}

// A side file's line as its key=value fields: split at TABs, or at blanks outside brackets in a
// line without TABs, where "key = value" is three tokens. Tokens without "=" are not fields.
std::vector<std::pair<std::string, std::string>> lineFields(std::string_view line) {
    std::vector<std::string_view> tokens;
    const bool tabs = line.find('\t') != std::string_view::npos;
    size_t from = 0;
    int depth = 0;
    for (size_t i = 0; i <= line.size(); ++i) {
        const char c = i < line.size() ? line[i] : '\t';
        if (c == '[')
            ++depth;
        else if (c == ']' && depth > 0)
            --depth;
        if (c != '\t' && (tabs || c != ' ' || depth != 0) && i != line.size())
            continue;
        if (const std::string_view t = trimmed(line.substr(from, i - from)); !t.empty())
            tokens.push_back(t);
        from = i + 1;
    }
    std::vector<std::pair<std::string, std::string>> fields;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (i + 2 < tokens.size() && tokens[i + 1] == "=") {
            fields.emplace_back(tokens[i], tokens[i + 2]);
            i += 2;
            continue;
        }
        if (const size_t eq = tokens[i].find('='); eq != std::string_view::npos)
            fields.emplace_back(trimmed(tokens[i].substr(0, eq)),
                                trimmed(tokens[i].substr(eq + 1)));
    }
    return fields;
}

// A side file's rows: fixed leading columns, then the key=value fields in first-seen order.
struct SideRows {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows; // ragged: a missing field is NULL
    std::vector<size_t> lines;                  // 1-based
    std::vector<std::string> records, ids;
};

SideRows readSideRows(const std::string& kind, const std::string& text) {
    SideRows out;
    std::unordered_map<std::string, size_t> fieldColumn;
    const auto put = [&](std::vector<std::string>& row, const std::string& key, std::string value) {
        auto [at, fresh] = fieldColumn.emplace(key, out.columns.size());
        if (fresh)
            out.columns.push_back(key);
        if (row.size() <= at->second)
            row.resize(at->second + 1);
        row[at->second] = std::move(value);
    };
    const std::vector<std::string_view> lines = splitPaneLines(text);
    const bool pos = kind == "npcpos", pch = kind.size() > 4 && kind.ends_with("_pch");
    if (pos)
        out.columns = {"maker", "npc"};
    else if (pch)
        out.columns = {"name", "code"};
    for (const std::string& c : out.columns)
        fieldColumn.emplace(c, fieldColumn.size());
    std::string maker;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        std::vector<std::string> row;
        std::string record, id;
        if (pos) {
            if (line.find("npcmaker") != std::string_view::npos &&
                line.find("_begin") != std::string_view::npos) {
                maker = bracketText(line);
                continue;
            }
            if (line.find("npc_begin") == std::string_view::npos)
                continue;
            record = bracketText(line);
            row = {maker, record};
            for (auto& [k, v] : lineFields(line))
                put(row, k, std::move(v));
        } else if (pch) {
            if (line.find('[') == std::string_view::npos)
                continue;
            record = bracketText(line);
            const size_t eq = line.find('=');
            id = eq == std::string_view::npos ? std::string()
                                              : std::string(trimmed(line.substr(eq + 1)));
            row = {record, id};
        } else {
            if (line.find("_begin") == std::string_view::npos)
                continue;
            for (auto& [k, v] : lineFields(line)) {
                if (k == "id" && id.empty())
                    id = v;
                if (k == "name" && record.empty())
                    record = v;
                put(row, k, std::move(v));
            }
        }
        out.rows.push_back(std::move(row));
        out.lines.push_back(i + 1);
        out.records.push_back(std::move(record));
        out.ids.push_back(std::move(id));
    }
    return out;
}

// The kinds of record file with their table's name.
struct RecordKind {
    const char* file;
    const char* table;
    std::optional<RecordTableSource> ServerTables::*member;
};
constexpr RecordKind kRecordKinds[] = {{"npcdata", "npc", &ServerTables::npc},
                                       {"itemdata", "item", &ServerTables::item},
                                       {"skilldata", "skill", &ServerTables::skill},
                                       {"petdata", "pet", &ServerTables::pet}};

// The table of a record file, its source rows added.
TableSpec recordTable(SourceRows& b, const RecordTableSource& src, const RecordKind& kind) {
    const Table& t = *src.table;
    const bool skill = std::string_view(kind.file) == "skilldata";
    // Grid columns: Name, Type, ID, then the keys; a skill table has Name, then its tokens.
    std::vector<size_t> gridColumns;
    TableSpec spec;
    spec.name = kind.table;
    if (skill) {
        spec.columns.push_back("name");
        gridColumns.push_back(kNameColumn);
        for (size_t c = 2; c < t.colCount(); ++c) {
            spec.columns.emplace_back(trimmed(t.cell(0, c)));
            gridColumns.push_back(c);
        }
        spec.indexOn = {"name", "skill_id"};
    } else {
        spec.columns = {"name", "type", "id"};
        gridColumns = {kNameColumn, kTypeColumn, kIdColumn};
        for (size_t c = kIdColumn + 1; c < t.colCount(); ++c) {
            spec.columns.push_back(t.cell(0, c));
            gridColumns.push_back(c);
        }
        spec.indexOn = {"name", "id"};
    }
    spec.rows = t.recordCount();
    spec.firstSource = b.nextSource();
    const size_t skillId = skill ? t.findColumn("skill_id") : Table::npos;
    std::string skillIdKey;
    for (size_t c = 2; skill && skillId == Table::npos && c < t.colCount(); ++c)
        if (trimmed(t.cell(0, c)) == "skill_id")
            skillIdKey = t.cell(0, c);
    const size_t idColumn = !skill                   ? kIdColumn
                            : skillId != Table::npos ? skillId
                            : skillIdKey.empty()     ? Table::npos
                                                     : t.findColumn(skillIdKey);
    for (size_t r = 1; r <= spec.rows; ++r) {
        const size_t line = r <= src.rowLines.size() ? src.rowLines[r - 1] + 1 : 0;
        b.addSource(kind.file, src.path, r, line, t.text(r, kNameColumn),
                    idColumn == Table::npos ? std::string_view() : trimmed(t.text(r, idColumn)));
    }
    spec.cell = [&t, gridColumns](size_t r, size_t c) { return &t.cell(r + 1, gridColumns[c]); };
    return spec;
}

// The table of a side file, its source rows added; the rows read live as long as the TableSpec's
// reader that holds them.
TableSpec sideTable(SourceRows& b, const std::string& kind, const std::string& table,
                    const TextSource& src) {
    const auto hold = std::make_shared<const SideRows>(readSideRows(kind, src.text));
    const SideRows& side = *hold;
    TableSpec spec;
    spec.name = table;
    spec.columns = side.columns;
    spec.rows = side.rows.size();
    spec.firstSource = b.nextSource();
    for (size_t i = 0; i < side.rows.size(); ++i)
        b.addSource(kind, src.path, 0, side.lines[i], side.records[i], side.ids[i]);
    spec.cell = [hold](size_t r, size_t c) -> const std::string* {
        const std::vector<std::string>& row = hold->rows[r];
        return c < row.size() ? &row[c] : nullptr;
    };
    spec.indexOn =
        kind == "npcpos" ? std::vector<std::string>{"npc"} : std::vector<std::string>{"name", "id"};
    return spec;
}

sqlite3* openMemory() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        throw OperationError("Cannot open an SQLite database in memory");
    }
    return db;
}

// A path SQLite reads as a file name whatever it starts with: this build takes "file:..." for a
// URI, whose parameters could open another file or change how it is opened.
std::string plainFileName(const std::string& path) {
    return path.rfind("file:", 0) == 0 ? "./" + path : path;
}

} // namespace

namespace {

// The server's tables ready to serve, in the order of the written file's schema (source, then
// each record table with the drops after the NPCs, then the side files), with what writing each
// needs: its CREATE TABLE, its indexes and the source rows it adds.
struct PreparedServer {
    struct Part {
        std::string create;
        std::vector<std::string> indexes;
        long long firstSource = 0, lastSource = 0; // the source rows it adds: [first, last)
    };
    std::vector<std::unique_ptr<ServedTable>> tables;
    std::vector<Part> parts;
};

// Every table's number columns told, and the drop lists read, on every core, the largest first.
PreparedServer prepareServer(const ServerTables& server, char divider, Progress* progress) {
    SourceRows sources;
    std::vector<TableSpec> specs;
    std::vector<std::pair<long long, long long>> ranges;
    const Table* npc = nullptr;
    long long npcFirst = 0;
    size_t npcAt = 0;
    const auto add = [&](auto make) {
        const long long first = sources.nextSource();
        specs.push_back(make());
        ranges.emplace_back(first, sources.nextSource());
    };
    for (const RecordKind& kind : kRecordKinds) {
        const auto& src = server.*kind.member;
        if (!src || !src->table)
            continue;
        if (std::string_view(kind.file) == "npcdata") {
            npc = src->table;
            npcFirst = sources.nextSource();
            npcAt = specs.size();
        }
        add([&] { return recordTable(sources, *src, kind); });
    }
    for (const auto& side : sideTables())
        if (const auto at = server.texts.find(side.first); at != server.texts.end())
            add([&] { return sideTable(sources, side.first, side.second, at->second); });
    // Job 0 reads the drop lists; job 1 + i describes specs[i].
    std::vector<DeclaredTable> declared(specs.size());
    std::unique_ptr<ServedTable> drops;
    std::vector<UnreadList> unread;
    std::atomic<size_t> done = 0;
    bool halted = false;
    parallelFor(
        specs.size() + 1,
        [&](size_t job) {
            if (job == 0) {
                if (npc)
                    drops = servedDrops(*npc, npcFirst, divider, unread);
            } else {
                declared[job - 1] = describeTable(std::move(specs[job - 1]), divider);
            }
            ++done;
        },
        [&] {
            if (progress && !halted && !progress->update(done.load(), specs.size() + 1))
                halted = true;
        });
    if (halted)
        throw OperationError("Building the server's tables was halted");
    PreparedServer out;
    out.tables.push_back(servedSource(std::move(sources)));
    out.parts.push_back({sourceSchema(), {}, 0, 0});
    for (size_t i = 0; i < declared.size(); ++i) {
        out.parts.push_back(
            {declared[i].create, declared[i].indexes, ranges[i].first, ranges[i].second});
        out.tables.push_back(servedTable(std::move(declared[i])));
        if (npc && i == npcAt) {
            // A drop is joined to its NPC by source and looked up by item; its NPC's id and name
            // are the NPC table's, indexed there.
            out.parts.push_back({dropsSchema(),
                                 {"CREATE INDEX drops_source ON drops (source)",
                                  "CREATE INDEX drops_item ON drops (item)"},
                                 0,
                                 0});
            out.tables.push_back(std::move(drops));
            out.parts.push_back({unreadSchema(), {}, 0, 0});
            out.tables.push_back(servedUnread(*npc, npcFirst, std::move(unread)));
        }
    }
    return out;
}

// Serves the server's tables on `db` as virtual tables over `server`'s own: no row is copied,
// so a question waits only for the number columns to be told and the drop lists to be read.
void serveServer(sqlite3* db, const ServerTables& server, char divider, Progress* progress) {
    serveTables(db, prepareServer(server, divider, progress).tables, "main");
}

// Writes the server's tables into `db`, for export to serialize: copied from the same tables
// served in the connection's temporary schema, one table at a time, each table's source rows
// just before it and the indexes last, the order that has always given the same bytes.
void buildServer(sqlite3* db, const ServerTables& server, char divider, Progress* progress) {
    // Nothing here needs undoing or surviving a crash: the database is built and written out
    // whole.
    // An NPC's row (a hundred texts and their numbers) would spill over the default 4 KB page.
    execOwn(db, "PRAGMA page_size = 16384");
    execOwn(db, "PRAGMA journal_mode = OFF");
    execOwn(db, "PRAGMA synchronous = OFF");
    execOwn(db, "PRAGMA locking_mode = EXCLUSIVE");
    // The indexes are sorted after the inserts: in memory, not through temporary files.
    execOwn(db, "PRAGMA temp_store = MEMORY");
    PreparedServer prepared = prepareServer(server, divider, progress);
    std::vector<std::string> names;
    for (const auto& t : prepared.tables)
        names.push_back(t->name());
    // Under names of their own, so that no name the written tables and indexes use finds them.
    serveTables(db, std::move(prepared.tables), "temp", "served_");
    execOwn(db, "BEGIN");
    std::vector<std::string> indexes;
    for (size_t i = 0; i < names.size(); ++i) {
        const PreparedServer::Part& part = prepared.parts[i];
        if (part.lastSource > part.firstSource)
            execOwn(db,
                    "INSERT INTO main.source SELECT * FROM temp.served_source WHERE source >= " +
                        std::to_string(part.firstSource) + " AND source < " +
                        std::to_string(part.lastSource));
        execOwn(db, part.create);
        // The source rows come with the tables that add them.
        if (i > 0) {
            execOwn(db, "INSERT INTO main." + quoteName(names[i]) + " SELECT * FROM temp." +
                            quoteName("served_" + names[i]));
            execOwn(db, "DROP TABLE temp." + quoteName("served_" + names[i]));
        }
        indexes.insert(indexes.end(), part.indexes.begin(), part.indexes.end());
    }
    for (const std::string& index : indexes)
        execOwn(db, index);
    execOwn(db, "COMMIT");
}

} // namespace

ServerDatabase openServerDatabase(const ServerTables& server, char divider, Progress* progress) {
    ServerDatabase out(openMemory());
    hardenConnection(out.handle());
    serveServer(out.handle(), server, divider, progress);
    return out;
}

void exportServerDatabase(const ServerTables& server, char divider, const std::string& path,
                          bool force, Progress* progress) {
    std::error_code ec;
    const fs::file_status own = fs::symlink_status(path, ec);
    if (fs::exists(own) && !force)
        throw ExpectedProblem(path + " exists; --force replaces it");
    if (fs::is_directory(fs::status(path, ec)) ||
        fs::is_directory(fs::status(fileBehindLinks(path), ec)))
        throw ExpectedProblem(path + " is a folder, not a database file");
    const ServerDatabase db(openMemory());
    hardenConnection(db.handle());
    buildServer(db.handle(), server, divider, progress);
    sqlite3_int64 size = 0;
    unsigned char* bytes = sqlite3_serialize(db.handle(), "main", &size, 0);
    if (!bytes)
        throw OperationError("Cannot write the database: out of memory");
    std::unique_ptr<unsigned char, void (*)(void*)> hold(bytes, sqlite3_free);
    // The project's atomic write: a temporary file beside the target, flushed, renamed over it.
    writeFileAtomic(
        path, std::string_view(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size)));
}

ServerDatabase openDatabaseFile(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found)
        throw ExpectedProblem("No such file: " + path);
    // A FIFO or a device would hold the open forever or read what is no file.
    if (!fs::is_regular_file(status))
        throw ExpectedProblem(path + " is not a regular file");
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(plainFileName(path).c_str(), &raw,
                                   SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    ServerDatabase db(raw);
    if (rc != SQLITE_OK)
        throw ExpectedProblem("Cannot open " + path + ": " +
                              (raw ? sqlite3_errmsg(raw) : "out of memory"));
    hardenConnection(raw);
    sqlite3_stmt* s = nullptr;
    const int prep = sqlite3_prepare_v2(
        raw, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'source'", -1, &s,
        nullptr);
    Statement hold(s);
    const int step = prep == SQLITE_OK ? sqlite3_step(s) : prep;
    if (step != SQLITE_ROW && step != SQLITE_DONE)
        throw ExpectedProblem(path +
                              " is not a database export sqlite wrote: " + sqlite3_errmsg(raw));
    if (step == SQLITE_DONE)
        throw ExpectedProblem(path +
                              " is not a database export sqlite wrote: it has no source table");
    return db;
}

std::vector<std::pair<std::string, std::vector<std::string>>>
databaseSchema(const ServerDatabase& db) {
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    Statement tables =
        prepareOwn(db.handle(),
                   "SELECT name FROM sqlite_schema WHERE type IN ('table', 'view') ORDER BY rowid");
    while (sqlite3_step(tables.get()) == SQLITE_ROW)
        out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(tables.get(), 0)),
                         std::vector<std::string>());
    for (auto& [table, columns] : out) {
        Statement info = prepareOwn(db.handle(), "SELECT name FROM pragma_table_info(?1)");
        sqlite3_bind_text(info.get(), 1, table.data(), static_cast<int>(table.size()),
                          SQLITE_STATIC);
        while (sqlite3_step(info.get()) == SQLITE_ROW)
            columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 0)));
    }
    return out;
}

const std::vector<std::string>& databaseFileKinds() {
    static const std::vector<std::string> kinds = [] {
        std::vector<std::string> k;
        for (const RecordKind& r : kRecordKinds)
            k.push_back(r.file);
        for (const auto& side : sideTables())
            k.push_back(side.first);
        return k;
    }();
    return kinds;
}

std::optional<RecordTableSource>* recordTableSourceOf(ServerTables& tables, std::string_view kind) {
    for (const RecordKind& r : kRecordKinds)
        if (kind == r.file)
            return &(tables.*r.member);
    return nullptr;
}

} // namespace aethrian
