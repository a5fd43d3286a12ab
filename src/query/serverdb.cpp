#include "query/serverdb.h"

#include "query/servedtables.h"
#include "query/sqlbuild.h"
#include "query/tablespec.h"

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

// Writes the tables into the database that export serializes, one table at a time, each
// table's source rows inserted just before it: the order that has always given the same bytes.
class Builder {
  public:
    Builder(sqlite3* db, char divider, Progress* progress, size_t totalRows, SourceRows& sources)
        : db_(db), divider_(divider), progress_(progress), total_(totalRows), sources_(sources) {}

    // The source rows gathered since the last call.
    void flushSources() {
        if (!sourceInsert_.get())
            sourceInsert_ =
                prepareOwn(db_, "INSERT INTO source VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        sqlite3_stmt* s = sourceInsert_.get();
        for (; flushed_ < sources_.rows().size(); ++flushed_) {
            const SourceRow& r = sources_.rows()[flushed_];
            const auto text = [&](int at, std::string_view t) {
                sqlite3_bind_text(s, at, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
            };
            sqlite3_bind_int64(s, 1, static_cast<sqlite3_int64>(flushed_ + 1));
            text(2, *r.file);
            text(3, *r.path);
            sqlite3_bind_int64(s, 4, static_cast<sqlite3_int64>(r.row));
            if (r.line)
                sqlite3_bind_int64(s, 5, static_cast<sqlite3_int64>(r.line));
            else
                sqlite3_bind_null(s, 5);
            text(6, r.record);
            text(7, r.id);
            step(s, "source");
        }
    }

    // Creates and fills the table: a text column per column, then the number columns of those
    // whose every non-empty value reads as a number.
    void build(TableSpec spec) {
        flushSources();
        const DeclaredTable table = describeTable(std::move(spec), divider_);
        execOwn(db_, table.create);
        indexes_.insert(indexes_.end(), table.indexes.begin(), table.indexes.end());
        fill(table);
    }

    void fill(const DeclaredTable& table) {
        const TableSpec& spec = table.spec;
        std::string insert = "INSERT INTO " + quoteName(spec.name) + " VALUES (?1";
        for (size_t i = 2; i <= table.sqlNames.size(); ++i)
            insert += ", ?" + std::to_string(i);
        Statement ins = prepareOwn(db_, insert + ")");
        sqlite3_stmt* s = ins.get();
        for (size_t r = 0; r < spec.rows; ++r) {
            sqlite3_bind_int64(s, 1, spec.firstSource + static_cast<long long>(r));
            for (size_t c = 0; c < spec.columns.size(); ++c) {
                const int at = static_cast<int>(c + 2);
                if (const std::string* text = spec.cell(r, c))
                    sqlite3_bind_text(s, at, text->data(), static_cast<int>(text->size()),
                                      SQLITE_STATIC);
                else
                    sqlite3_bind_null(s, at);
            }
            for (size_t i = 0; i < table.numberColumns.size(); ++i)
                bindNumber(s, static_cast<int>(spec.columns.size() + 2 + i),
                           table.numbers[table.numberColumns[i]][r]);
            step(s, spec.name);
            tick();
        }
    }

    // The drop entries of the NPC table, each with the NPC's source; numbers per value (the rows
    // are made as the lists are read, never all held). Then the lists that do not read.
    void buildDrops(const Table& npc, long long firstSource) {
        createDrops();
        fillDrops(npc, firstSource);
        createUnread();
        fillUnread(npc, firstSource);
    }

    void createDrops() {
        execOwn(db_, dropsSchema());
        // A drop is joined to its NPC by source and looked up by item; its NPC's id and name are
        // the NPC table's, indexed there.
        indexes_.push_back("CREATE INDEX drops_source ON drops (source)");
        indexes_.push_back("CREATE INDEX drops_item ON drops (item)");
    }

    void fillDrops(const Table& npc, long long firstSource) {
        std::vector<size_t> npcRows;
        for (size_t r = 1; r < npc.rowCount(); ++r)
            npcRows.push_back(r);
        unread_.clear();
        std::string insert = "INSERT INTO drops VALUES (?1";
        for (int i = 2; i <= 18; ++i)
            insert += ", ?" + std::to_string(i);
        Statement ins = prepareOwn(db_, insert + ")");
        sqlite3_stmt* s = ins.get();
        std::string perKill;
        const auto text = [&](int at, std::string_view t) {
            sqlite3_bind_text(s, at, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
        };
        const auto numberOf = [&](std::string_view t) {
            const std::optional<long double> v = t.empty() ? std::nullopt : sqlNumber(t, divider_);
            return v ? static_cast<double>(*v) : std::nan("");
        };
        const auto number = [&](int at, std::string_view t) { bindNumber(s, at, numberOf(t)); };
        // An NPC's level and a group's chance stand on each of its many rows: read once.
        size_t levelRow = 0;
        double level = std::nan("");
        std::string_view chanceText;
        double chance = std::nan("");
        forEachDropRow(npc, npcRows, std::nullopt, divider_, unread_, [&](const DropRow& d) {
            if (d.row != levelRow) {
                levelRow = d.row;
                level = numberOf(npc.text(d.row, kLevelColumn));
            }
            const std::string_view groupChance = d.group ? d.groupChance : std::string_view();
            if (groupChance.data() != chanceText.data() ||
                groupChance.size() != chanceText.size()) {
                chanceText = groupChance;
                chance = numberOf(groupChance);
            }
            sqlite3_bind_int64(s, 1, firstSource + static_cast<long long>(d.row) - 1);
            text(2, npc.text(d.row, kIdColumn));
            text(3, npc.text(d.row, kNameColumn));
            text(4, npc.text(d.row, kLevelColumn));
            text(5, d.list->word);
            // A flat list has no group: NULL, which the text outputs show empty, as drops does.
            if (d.group) {
                sqlite3_bind_int64(s, 6, static_cast<sqlite3_int64>(d.group));
                text(7, d.groupChance);
            } else {
                sqlite3_bind_null(s, 6);
                sqlite3_bind_null(s, 7);
            }
            text(8, d.entry.name);
            text(9, d.entry.min);
            text(10, d.entry.max);
            text(11, d.entry.chance);
            // The file's own decimal point, as drops writes it.
            perKill = d.perKill ? formatGeneral(*d.perKill, 15, '.') : std::string();
            if (d.perKill)
                text(12, perKill);
            else
                sqlite3_bind_null(s, 12);
            bindNumber(s, 13, level);
            bindNumber(s, 14, chance);
            number(15, d.entry.min);
            number(16, d.entry.max);
            number(17, d.entry.chance);
            bindNumber(s, 18, d.perKill ? static_cast<double>(*d.perKill) : std::nan(""));
            step(s, "drops");
        });
    }

    // A list that does not read has no drops to list; it is named rather than passed over, so a
    // question about drops can tell "none" from "unreadable".
    void createUnread() { execOwn(db_, unreadSchema()); }

    void fillUnread(const Table& npc, long long firstSource) {
        Statement unreadInsert = prepareOwn(db_, "INSERT INTO unread VALUES (?1, ?2, ?3, ?4)");
        sqlite3_stmt* s = unreadInsert.get();
        const auto text = [&](int at, std::string_view t) {
            sqlite3_bind_text(s, at, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
        };
        for (const UnreadList& u : unread_) {
            sqlite3_bind_int64(s, 1, firstSource + static_cast<long long>(u.row) - 1);
            text(2, npc.text(u.row, kIdColumn));
            text(3, npc.text(u.row, kNameColumn));
            text(4, u.list->word);
            step(s, "unread");
        }
    }

    void finish() {
        for (const std::string& index : indexes_)
            execOwn(db_, index);
        execOwn(db_, "COMMIT");
    }

  private:
    // A whole number as an integer, so `level_n` reads 80 rather than 80.0; NaN stands for NULL.
    static void bindNumber(sqlite3_stmt* s, int at, double v) {
        if (std::isnan(v))
            sqlite3_bind_null(s, at);
        else if (v == std::floor(v) && std::fabs(v) < 9007199254740992.0)
            sqlite3_bind_int64(s, at, static_cast<sqlite3_int64>(v));
        else
            sqlite3_bind_double(s, at, v);
    }

    void step(sqlite3_stmt* s, const std::string& table) {
        if (sqlite3_step(s) != SQLITE_DONE)
            throwSqlite(db_, "Cannot fill table " + table);
        sqlite3_reset(s);
    }

    void tick() {
        if (++done_ % 1024 == 0 && progress_ && !progress_->update(done_, total_))
            throw OperationError("Building the server's tables was halted");
    }

    sqlite3* db_;
    char divider_;
    Progress* progress_;
    size_t total_;
    size_t done_ = 0;
    SourceRows& sources_;
    size_t flushed_ = 0;
    Statement sourceInsert_;
    std::vector<std::string> indexes_;
    std::vector<UnreadList> unread_; // of the last fillDrops
};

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

// Writes the server's tables into `db`, for export to serialize.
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
    execOwn(db, "BEGIN");
    execOwn(db, sourceSchema());
    size_t total = 0;
    for (const RecordKind& kind : kRecordKinds)
        if (const auto& src = server.*kind.member; src && src->table)
            total += src->table->recordCount();
    SourceRows sources;
    Builder b(db, divider, progress, total, sources);
    for (const RecordKind& kind : kRecordKinds) {
        const auto& src = server.*kind.member;
        if (!src || !src->table)
            continue;
        const long long first = sources.nextSource();
        b.build(recordTable(sources, *src, kind));
        if (std::string_view(kind.file) == "npcdata")
            b.buildDrops(*src->table, first);
    }
    for (const auto& [kind, table] : sideTables())
        if (const auto at = server.texts.find(kind); at != server.texts.end())
            b.build(sideTable(sources, kind, table, at->second));
    b.finish();
}

// Serves the server's tables on `db` as virtual tables over `server`'s own: no row is copied,
// so a question waits only for the number columns to be told and the drop lists to be read.
// Those are read on every core, the largest first.
void serveServer(sqlite3* db, const ServerTables& server, char divider, Progress* progress) {
    SourceRows sources;
    std::vector<TableSpec> specs;
    const Table* npc = nullptr;
    long long npcFirst = 0;
    size_t npcAt = 0;
    for (const RecordKind& kind : kRecordKinds) {
        const auto& src = server.*kind.member;
        if (!src || !src->table)
            continue;
        if (std::string_view(kind.file) == "npcdata") {
            npc = src->table;
            npcFirst = sources.nextSource();
            npcAt = specs.size();
        }
        specs.push_back(recordTable(sources, *src, kind));
    }
    for (const auto& [kind, table] : sideTables())
        if (const auto at = server.texts.find(kind); at != server.texts.end())
            specs.push_back(sideTable(sources, kind, table, at->second));
    // Job 0 reads the drop lists; job 1 + i describes specs[i].
    std::vector<DeclaredTable> declared(specs.size());
    std::unique_ptr<ServedTable> drops;
    std::vector<UnreadList> unread;
    size_t done = 0;
    bool halted = false;
    parallelFor(
        specs.size() + 1,
        [&](size_t job) {
            if (job == 0) {
                if (npc)
                    drops = servedDrops(*npc, npcFirst, divider, unread);
                return;
            }
            declared[job - 1] = describeTable(std::move(specs[job - 1]), divider);
        },
        [&] {
            if (progress && !halted && !progress->update(done++, specs.size() + 1))
                halted = true;
        });
    if (halted)
        throw OperationError("Building the server's tables was halted");
    std::vector<std::unique_ptr<ServedTable>> tables;
    tables.push_back(servedSource(std::move(sources)));
    // The order of the written file's schema: each record table, the drops after the NPCs.
    for (size_t i = 0; i < declared.size(); ++i) {
        tables.push_back(servedTable(std::move(declared[i])));
        if (npc && i == npcAt) {
            tables.push_back(std::move(drops));
            tables.push_back(servedUnread(*npc, npcFirst, std::move(unread)));
        }
    }
    serveTables(db, std::move(tables), "main");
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
