#include "query/serverdb.h"

#include "query/sqlbuild.h"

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

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Column names as SQLite will hold them: unique whatever their letter case (SQLite compares names
// so), and without the controls a file's keys may hold, which no one could type in a query.
class ColumnNames {
  public:
    std::string add(std::string_view wanted) {
        std::string name(wanted);
        for (char& c : name)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                c = '_';
        if (name.empty())
            name = "_";
        std::string unique = name;
        for (int n = 2; !taken_.insert(lowerAscii(unique)).second; ++n)
            unique = name + "_" + std::to_string(n);
        return unique;
    }

  private:
    std::set<std::string> taken_;
};

// One table to build: its columns and a reader of its cells by row and column (nullptr for
// NULL). Each row's source is `firstSource` + its index.
struct TableSpec {
    std::string name;
    std::vector<std::string> columns; // as the file names them
    size_t rows = 0;
    std::function<const std::string*(size_t row, size_t column)> cell;
    long long firstSource = 0;
    std::vector<std::string> indexOn; // of `columns`
};

// A table created and ready to fill: its numbers read, its INSERT written.
struct DeclaredTable {
    TableSpec spec;
    std::vector<size_t> numberColumns;
    std::vector<std::vector<double>> numbers; // per column of `spec`, for those in numberColumns
    std::string insert;
};

class Builder {
  public:
    Builder(sqlite3* db, char divider, Progress* progress, size_t totalRows)
        : db_(db), divider_(divider), progress_(progress), total_(totalRows) {}

    long long nextSource() const { return nextSource_; }

    void addSource(const std::string& file, const std::string& path, size_t row, size_t line,
                   std::string_view record, std::string_view id) {
        if (!sourceInsert_.get())
            sourceInsert_ =
                prepareOwn(db_, "INSERT INTO source VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
        sqlite3_stmt* s = sourceInsert_.get();
        sqlite3_bind_int64(s, 1, nextSource_++);
        sqlite3_bind_text(s, 2, file.data(), static_cast<int>(file.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 3, path.data(), static_cast<int>(path.size()), SQLITE_STATIC);
        sqlite3_bind_int64(s, 4, static_cast<sqlite3_int64>(row));
        if (line)
            sqlite3_bind_int64(s, 5, static_cast<sqlite3_int64>(line));
        else
            sqlite3_bind_null(s, 5);
        sqlite3_bind_text(s, 6, record.data(), static_cast<int>(record.size()), SQLITE_STATIC);
        sqlite3_bind_text(s, 7, id.data(), static_cast<int>(id.size()), SQLITE_STATIC);
        step(s, "source");
    }

    // Creates and fills the table: a text column per column, then the number columns of those
    // whose every non-empty value reads as a number.
    void build(TableSpec spec) { fill(declare(std::move(spec))); }

    // Creates the table, empty: its number columns need every value read, since the schema a
    // statement is prepared against must be the one it runs on.
    DeclaredTable declare(TableSpec spec) {
        ColumnNames names;
        std::vector<std::string> sqlNames;
        sqlNames.push_back(names.add("source"));
        for (const std::string& c : spec.columns)
            sqlNames.push_back(names.add(c));
        // A column's numbers are read once, kept while it stays all numbers. Row by row: a
        // table's cells lie by row, and reading them by column missed the cache at every cell.
        std::vector<std::vector<double>> numbers(spec.columns.size());
        std::vector<char> numeric(spec.columns.size(), 1), any(spec.columns.size(), 0);
        for (size_t r = 0; r < spec.rows; ++r) {
            for (size_t c = 0; c < spec.columns.size(); ++c) {
                if (!numeric[c])
                    continue;
                const std::string* text = spec.cell(r, c);
                if (!text || text->empty()) {
                    numbers[c].push_back(std::nan(""));
                    continue;
                }
                const std::optional<long double> v = sqlNumber(*text, divider_);
                if (!v) {
                    numeric[c] = 0;
                    std::vector<double>().swap(numbers[c]);
                    continue;
                }
                numbers[c].push_back(static_cast<double>(*v));
                any[c] = 1;
            }
        }
        for (size_t c = 0; c < spec.columns.size(); ++c)
            if (!any[c])
                numeric[c] = 0;
        std::vector<size_t> numberColumns;
        for (size_t c = 0; c < spec.columns.size(); ++c)
            if (numeric[c]) {
                numberColumns.push_back(c);
                sqlNames.push_back(names.add(spec.columns[c] + "_n"));
            }
        std::string create = "CREATE TABLE " + quoteName(spec.name) + " (";
        std::string insert = "INSERT INTO " + quoteName(spec.name) + " VALUES (";
        for (size_t i = 0; i < sqlNames.size(); ++i) {
            // `source` is the row's own key (its rowid), so a join on it is a lookup, not a scan.
            const char* type = i == 0                     ? " INTEGER PRIMARY KEY"
                               : i <= spec.columns.size() ? " TEXT"
                                                          : "";
            create += (i ? ", " : "") + quoteName(sqlNames[i]) + type;
            insert += (i ? ", ?" : "?") + std::to_string(i + 1);
        }
        execOwn(db_, create + ")");
        for (const std::string& column : spec.indexOn) {
            const auto at = std::find(spec.columns.begin(), spec.columns.end(), column);
            if (at == spec.columns.end())
                continue;
            const std::string& sqlName =
                sqlNames[1 + static_cast<size_t>(at - spec.columns.begin())];
            indexes_.push_back("CREATE INDEX " + quoteName(spec.name + "_" + sqlName) + " ON " +
                               quoteName(spec.name) + " (" + quoteName(sqlName) + ")");
        }
        return {std::move(spec), std::move(numberColumns), std::move(numbers), insert + ")"};
    }

    void fill(const DeclaredTable& table) {
        const TableSpec& spec = table.spec;
        Statement ins = prepareOwn(db_, table.insert);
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
        fillDrops(npc, firstSource, true);
        createUnread();
        fillUnread(npc, firstSource);
    }

    void createDrops() {
        static const char* const kTexts[] = {"id",       "name",         "level",   "list",
                                             "group_no", "group_chance", "item",    "min",
                                             "max",      "share",        "per_kill"};
        static const char* const kNumbers[] = {"level_n", "group_chance_n", "min_n",
                                               "max_n",   "share_n",        "per_kill_n"};
        std::string create = "CREATE TABLE drops (source INTEGER";
        for (const char* c : kTexts)
            create +=
                std::string(", ") + c + (std::string_view(c) == "group_no" ? " INTEGER" : " TEXT");
        for (const char* c : kNumbers)
            create += std::string(", ") + c;
        execOwn(db_, create + ")");
        // A drop is joined to its NPC by source and looked up by item; its NPC's id and name are
        // the NPC table's, indexed there.
        indexes_.push_back("CREATE INDEX drops_source ON drops (source)");
        indexes_.push_back("CREATE INDEX drops_item ON drops (item)");
    }

    // The lists are read even when no row is wanted (`rows` false): the unread ones are told
    // whatever the question.
    void fillDrops(const Table& npc, long long firstSource, bool rows) {
        std::vector<size_t> npcRows;
        for (size_t r = 1; r < npc.rowCount(); ++r)
            npcRows.push_back(r);
        unread_.clear();
        if (!rows) {
            forEachDropRow(npc, npcRows, std::nullopt, divider_, unread_, [](const DropRow&) {});
            return;
        }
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
    void createUnread() {
        execOwn(db_, "CREATE TABLE unread (source INTEGER, id TEXT, name TEXT, list TEXT)");
    }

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
    long long nextSource_ = 1;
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
TableSpec recordTable(Builder& b, const RecordTableSource& src, const RecordKind& kind) {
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
TableSpec sideTable(Builder& b, const std::string& kind, const std::string& table,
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

// The tables a statement may read, from how SQLite compiles it against the (still empty) schema:
// the tables its authorizer hears read, and those its program opens (a join USING a column is not
// always told to the authorizer). None (fill everything) when it reads the schema, a pragma or a
// table the server has none of, whose answer could hang on how the rest was filled. A statement
// that does not compile reads nothing: it fails the same way on the filled database.
std::optional<std::set<std::string>> tablesRead(sqlite3* db, std::string_view sql,
                                                const std::set<std::string>& ours) {
    struct Heard {
        const std::set<std::string>* ours;
        std::set<std::string> tables;
        bool all = false;
    } heard{&ours, {}, false};
    // Only what a query may do is let through: SQLite applies a pragma's setting while it
    // compiles the statement, which would reach the connection still being filled. A statement
    // refused here compiles to nothing, and the query's own reading refuses it with its words.
    const auto listen = [](void* data, int action, const char* a1, const char* a2, const char*,
                           const char*) {
        auto* h = static_cast<Heard*>(data);
        switch (action) {
        case SQLITE_SELECT:
        case SQLITE_RECURSIVE:
        case SQLITE_FUNCTION:
            return SQLITE_OK;
        case SQLITE_READ:
            if (a1 && !h->ours->contains(a1))
                h->all = true;
            if (a1)
                h->tables.insert(a1);
            return SQLITE_OK;
        case SQLITE_PRAGMA:
            // A table-valued pragma (pragma_table_info) comes without a value, a setting with one.
            h->all = true;
            return a2 ? SQLITE_DENY : SQLITE_OK;
        case SQLITE_UPDATE:
            // How SQLite authorizes a table-valued pragma's reading of the schema.
            return a1 && sqlite3_strnicmp(a1, "sqlite_", 7) == 0 ? SQLITE_IGNORE : SQLITE_DENY;
        default:
            return SQLITE_DENY;
        }
    };
    if (sql.size() > static_cast<size_t>(sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, -1)))
        return std::set<std::string>();
    // Only prepared, never run: what it would do is judged by the query's own reading.
    sqlite3_set_authorizer(db, listen, &heard);
    sqlite3_stmt* raw = nullptr;
    const int rc =
        sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), 0, &raw, nullptr);
    sqlite3_finalize(raw);
    if (rc != SQLITE_OK || !raw || heard.all) {
        sqlite3_set_authorizer(db, nullptr, nullptr);
        return rc != SQLITE_OK || !raw ? std::optional(std::set<std::string>()) : std::nullopt;
    }
    sqlite3_set_authorizer(db, nullptr, nullptr);
    std::map<long long, std::string> roots;
    Statement schema = prepareOwn(db, "SELECT rootpage, tbl_name FROM sqlite_schema");
    while (sqlite3_step(schema.get()) == SQLITE_ROW)
        roots.emplace(sqlite3_column_int64(schema.get(), 0),
                      reinterpret_cast<const char*>(sqlite3_column_text(schema.get(), 1)));
    const std::string explain = "EXPLAIN " + std::string(sql);
    sqlite3_stmt* program = nullptr;
    // Compiled again, and under the same watch.
    sqlite3_set_authorizer(db, listen, &heard);
    const int compiled = sqlite3_prepare_v3(db, explain.data(), static_cast<int>(explain.size()), 0,
                                            &program, nullptr);
    sqlite3_set_authorizer(db, nullptr, nullptr);
    if (compiled != SQLITE_OK || !program) {
        sqlite3_finalize(program);
        return std::nullopt;
    }
    const Statement hold(program);
    while (sqlite3_step(program) == SQLITE_ROW) {
        const auto* op = reinterpret_cast<const char*>(sqlite3_column_text(program, 1));
        if (!op || (std::string_view(op) != "OpenRead" && std::string_view(op) != "ReopenIdx"))
            continue;
        const auto at = roots.find(sqlite3_column_int64(program, 3));
        if (at == roots.end() || sqlite3_column_int64(program, 4) != 0)
            return std::nullopt;
        heard.tables.insert(at->second);
    }
    return heard.tables;
}

// Builds the server's tables on `db`. With `forSql`, every table is created but only those the
// statement reads are filled (source always, for its lookups; unread always, as it is told).
void buildServer(sqlite3* db, const ServerTables& server, char divider, Progress* progress,
                 std::optional<std::string_view> forSql) {
    // Nothing here needs undoing or surviving a crash: the database is built and thrown away (or
    // written out whole).
    // An NPC's row (a hundred texts and their numbers) would spill over the default 4 KB page.
    execOwn(db, "PRAGMA page_size = 16384");
    execOwn(db, "PRAGMA journal_mode = OFF");
    execOwn(db, "PRAGMA synchronous = OFF");
    execOwn(db, "PRAGMA locking_mode = EXCLUSIVE");
    // The indexes are sorted after the inserts: in memory, not through temporary files.
    execOwn(db, "PRAGMA temp_store = MEMORY");
    execOwn(db, "BEGIN");
    execOwn(db, "CREATE TABLE source (source INTEGER PRIMARY KEY, file TEXT, path TEXT, "
                "row INTEGER, line INTEGER, record TEXT, record_id TEXT)");
    size_t total = 0;
    for (const RecordKind& kind : kRecordKinds)
        if (const auto& src = server.*kind.member; src && src->table)
            total += src->table->recordCount();
    Builder b(db, divider, progress, total);
    std::vector<DeclaredTable> declared;
    const Table* npc = nullptr;
    long long npcFirst = 0;
    std::set<std::string> ours{"source"};
    // Without a statement each table is filled as soon as it is made, in the order that has
    // always given the same bytes.
    const auto add = [&](TableSpec spec) {
        ours.insert(spec.name);
        if (forSql)
            declared.push_back(b.declare(std::move(spec)));
        else
            b.build(std::move(spec));
    };
    for (const RecordKind& kind : kRecordKinds) {
        const auto& src = server.*kind.member;
        if (!src || !src->table)
            continue;
        const long long first = b.nextSource();
        add(recordTable(b, *src, kind));
        if (std::string_view(kind.file) != "npcdata")
            continue;
        ours.insert({"drops", "unread"});
        npc = src->table;
        npcFirst = first;
        if (forSql) {
            b.createDrops();
            b.createUnread();
        } else {
            b.buildDrops(*npc, first);
        }
    }
    for (const auto& [kind, table] : sideTables())
        if (const auto at = server.texts.find(kind); at != server.texts.end())
            add(sideTable(b, kind, table, at->second));
    if (forSql) {
        const std::optional<std::set<std::string>> read = tablesRead(db, *forSql, ours);
        const auto wanted = [&](const std::string& table) {
            return !read || read->contains(table);
        };
        // Each table's numbers and side rows are let go once they are of no more use, so the
        // drops, filled last, do not find every other table's still held.
        for (DeclaredTable& t : declared)
            if (!wanted(t.spec.name))
                t = DeclaredTable();
        for (DeclaredTable& t : declared) {
            if (!t.spec.name.empty())
                b.fill(t);
            t = DeclaredTable();
        }
        if (npc) {
            b.fillDrops(*npc, npcFirst, wanted("drops"));
            b.fillUnread(*npc, npcFirst);
        }
    }
    b.finish();
}

} // namespace

ServerDatabase openServerDatabase(const ServerTables& server, char divider, Progress* progress) {
    ServerDatabase out(openMemory());
    hardenConnection(out.handle());
    buildServer(out.handle(), server, divider, progress, std::nullopt);
    return out;
}

ServerDatabase openServerDatabaseFor(const ServerTables& server, char divider, std::string_view sql,
                                     Progress* progress) {
    ServerDatabase out(openMemory());
    hardenConnection(out.handle());
    buildServer(out.handle(), server, divider, progress, sql);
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
    const ServerDatabase db = openServerDatabase(server, divider, progress);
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
