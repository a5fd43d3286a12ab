#include "query/serverdb.h"
#include "query/sqlbuild.h"

#include "app/errors.h"
#include "app/numbers.h"

#include <sqlite3.h>

#include <charconv>
#include <cstring>

namespace aethrian {

Statement& Statement::operator=(Statement&& o) noexcept {
    if (this != &o) {
        sqlite3_finalize(s_);
        s_ = o.s_;
        o.s_ = nullptr;
    }
    return *this;
}

Statement::~Statement() {
    sqlite3_finalize(s_);
}

void throwSqlite(sqlite3* db, const std::string& doing) {
    throw OperationError(doing + ": " + sqlite3_errmsg(db));
}

Statement prepareOwn(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &s, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(s);
        throwSqlite(db, "Cannot build the server's tables");
    }
    return Statement(s);
}

void execOwn(sqlite3* db, const std::string& sql) {
    Statement s = prepareOwn(db, sql);
    int rc = sqlite3_step(s.get());
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(s.get());
    if (rc != SQLITE_DONE)
        throwSqlite(db, "Cannot build the server's tables");
}

std::string quoteName(std::string_view name) {
    std::string out = "\"";
    for (const char c : name) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + '"';
}

void hardenConnection(sqlite3* db) {
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    // No cell of a server file comes near it; a query building a string or blob past it
    // (zeroblob(1e9), a recursive concatenation) ends with an error instead of the memory.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 100'000'000);
}

std::optional<long double> sqlNumber(std::string_view text, char divider) {
    if (std::optional<long double> v = tryReadCellNumber(text))
        return v;
    if (text.find_first_of("0123456789") == std::string_view::npos)
        return std::nullopt;
    return tryParseFloat(dotRem(text, divider), divider);
}

namespace {

// The characters of `sql` before byte `offset`, counted from 1 as an editor counts columns, so
// the position names what the operator typed whatever its letters.
size_t characterAt(std::string_view sql, size_t offset) {
    size_t n = 1;
    for (size_t i = 0; i < offset && i < sql.size(); ++i)
        if ((static_cast<unsigned char>(sql[i]) & 0xC0) != 0x80)
            ++n;
    return n;
}

// What the authorizer refused while a statement was read: SQLite's own message says only "not
// authorized".
struct Refusal {
    std::string what;
};

const char* actionName(int action) {
    switch (action) {
    case SQLITE_INSERT:
        return "INSERT";
    case SQLITE_UPDATE:
        return "UPDATE";
    case SQLITE_DELETE:
        return "DELETE";
    case SQLITE_ATTACH:
        return "ATTACH";
    case SQLITE_DETACH:
        return "DETACH";
    case SQLITE_PRAGMA:
        return "PRAGMA";
    case SQLITE_TRANSACTION:
    case SQLITE_SAVEPOINT:
        return "a transaction";
    case SQLITE_ALTER_TABLE:
        return "ALTER TABLE";
    case SQLITE_ANALYZE:
        return "ANALYZE";
    case SQLITE_REINDEX:
        return "REINDEX";
    case SQLITE_FUNCTION:
        return "the function";
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_TEMP_INDEX:
    case SQLITE_CREATE_TEMP_TABLE:
    case SQLITE_CREATE_TEMP_TRIGGER:
    case SQLITE_CREATE_TEMP_VIEW:
    case SQLITE_CREATE_TRIGGER:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_VTABLE:
        return "CREATE";
    default:
        return "DROP";
    }
}

// The pragmas a question may ask: each only reads, and only without a value.
bool isReadingPragma(const char* name) {
    static const char* const kReading[] = {
        "table_info",  "table_xinfo",      "table_list",    "index_list",  "index_info",
        "index_xinfo", "foreign_key_list", "function_list", "pragma_list", "collation_list"};
    for (const char* p : kReading)
        if (sqlite3_stricmp(name, p) == 0)
            return true;
    return false;
}

int authorize(void* data, int action, const char* a1, const char* a2, const char* /*db*/,
              const char* /*trigger*/) {
    auto* refusal = static_cast<Refusal*>(data);
    const auto deny = [&](std::string what) {
        if (refusal->what.empty())
            refusal->what = std::move(what);
        return SQLITE_DENY;
    };
    // The schema's own rows change before what the statement does is asked about (DROP TABLE
    // deletes from sqlite_master first, CREATE inserts into it): the refusal names the statement.
    // A table-valued pragma (pragma_table_info) reads the schema through what SQLite authorizes
    // as an update of it, which is let through: a real update of the schema is refused by SQLite
    // itself and, failing that, as a statement that does not only read.
    if (a1 && sqlite3_strnicmp(a1, "sqlite_", 7) == 0) {
        if (action == SQLITE_DELETE)
            return deny("DROP");
        if (action == SQLITE_INSERT)
            return deny("CREATE");
        if (action == SQLITE_UPDATE)
            return SQLITE_IGNORE;
    }
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        // load_extension is off on every connection; fts3_tokenizer hands out pointers.
        if (a2 && (sqlite3_stricmp(a2, "load_extension") == 0 ||
                   sqlite3_stricmp(a2, "fts3_tokenizer") == 0))
            return deny(std::string("the function ") + a2);
        return SQLITE_OK;
    case SQLITE_PRAGMA:
        // A pragma's table-valued form (pragma_table_info) comes with its name and no value.
        if (a1 && isReadingPragma(a1))
            return SQLITE_OK;
        return deny(std::string("PRAGMA ") + (a1 ? a1 : ""));
    default:
        return deny(actionName(action));
    }
}

// The authorizer installed while a statement is read and run, then taken away again, so the
// program's own statements on the same connection are not refused.
class Authorized {
  public:
    explicit Authorized(sqlite3* db) : db_(db) {
        sqlite3_set_authorizer(db_, authorize, &refusal_);
    }
    ~Authorized() { sqlite3_set_authorizer(db_, nullptr, nullptr); }
    Authorized(const Authorized&) = delete;
    Authorized& operator=(const Authorized&) = delete;
    const Refusal& refusal() const { return refusal_; }

  private:
    sqlite3* db_;
    Refusal refusal_;
};

[[noreturn]] void queryProblem(std::string_view sql, size_t offset, const std::string& what) {
    throw ExpectedProblem("SQL at character " + std::to_string(characterAt(sql, offset)) + ": " +
                          what);
}

// Reads `sql` as exactly one statement that only reads; see checkQuery.
Statement prepareQuery(sqlite3* db, std::string_view sql, const Authorized& auth) {
    if (sql.size() > static_cast<size_t>(sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, -1)))
        throw ExpectedProblem("The SQL is longer than SQLite reads");
    // SQLite stops reading at a NUL: what follows would be shown in a configuration but never run.
    if (const size_t nul = sql.find('\0'); nul != std::string_view::npos)
        queryProblem(sql, nul, "the SQL holds a NUL character");
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), 0, &raw, &tail);
    Statement s(raw);
    if (rc != SQLITE_OK) {
        const int at = sqlite3_error_offset(db);
        std::string message = !auth.refusal().what.empty() ? "the query may only read; " +
                                                                 auth.refusal().what + " is refused"
                                                           : sqlite3_errmsg(db);
        if (at >= 0)
            queryProblem(sql, static_cast<size_t>(at), message);
        throw ExpectedProblem("SQL: " + message);
    }
    if (!raw)
        throw ExpectedProblem("The SQL holds no statement");
    const size_t used = static_cast<size_t>(tail - sql.data());
    {
        // Whatever follows must be blanks or comments: a second statement is refused, even one
        // that would only read, so a lint rule or a CI step runs exactly what it shows.
        sqlite3_stmt* next = nullptr;
        const char* rest = sql.data() + used;
        sqlite3_prepare_v3(db, rest, static_cast<int>(sql.size() - used), 0, &next, nullptr);
        const bool more = next != nullptr || sqlite3_errcode(db) != SQLITE_OK;
        sqlite3_finalize(next);
        if (more) {
            size_t start = used;
            while (start < sql.size() &&
                   (sql[start] == ' ' || sql[start] == '\t' || sql[start] == '\n' ||
                    sql[start] == '\r' || sql[start] == ';'))
                ++start;
            queryProblem(sql, start, "one statement only; a second one starts here");
        }
    }
    if (!sqlite3_stmt_readonly(s.get()))
        queryProblem(sql, 0, "the query may only read");
    if (sqlite3_column_count(s.get()) == 0)
        queryProblem(sql, 0, "the statement returns no rows (only SELECT, VALUES, WITH...)");
    return s;
}

// Hears SQLite every few thousand steps of a statement: the caller's halt and the time budget.
struct Watch {
    Progress* progress = nullptr;
    std::chrono::steady_clock::time_point deadline;
    bool timed = false;
    size_t rows = 0;
    bool halted = false, timedOut = false;
};

int watchQuery(void* data) {
    auto* w = static_cast<Watch*>(data);
    if (w->timed && std::chrono::steady_clock::now() >= w->deadline)
        w->timedOut = true;
    else if (w->progress && !w->progress->update(w->rows, 0))
        w->halted = true;
    return w->timedOut || w->halted ? 1 : 0;
}

void cellOf(sqlite3_stmt* s, int c, std::string& text, SqlType& kind) {
    text.clear();
    switch (sqlite3_column_type(s, c)) {
    case SQLITE_NULL:
        kind = SqlType::Null;
        return;
    case SQLITE_INTEGER:
        kind = SqlType::Integer;
        text = std::to_string(sqlite3_column_int64(s, c));
        return;
    case SQLITE_FLOAT: {
        kind = SqlType::Real;
        char buffer[64];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, sqlite3_column_double(s, c));
        text.assign(buffer, r.ptr);
        return;
    }
    case SQLITE_BLOB: {
        kind = SqlType::Blob;
        const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(s, c));
        const int n = sqlite3_column_bytes(s, c);
        static constexpr char kHex[] = "0123456789ABCDEF";
        for (int i = 0; i < n; ++i) {
            text += kHex[bytes[i] >> 4];
            text += kHex[bytes[i] & 15];
        }
        return;
    }
    default: {
        kind = SqlType::Text;
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
        text.assign(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(s, c)));
        return;
    }
    }
}

std::optional<SourceRef> lookUpSource(sqlite3* db, Statement& lookup, long long source) {
    if (!lookup.get())
        lookup = prepareOwn(db, "SELECT file, path, row, line, record, record_id FROM source "
                                "WHERE source = ?1");
    sqlite3_stmt* s = lookup.get();
    sqlite3_reset(s);
    sqlite3_bind_int64(s, 1, source);
    if (sqlite3_step(s) != SQLITE_ROW)
        return std::nullopt;
    const auto text = [&](int c) {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
        return std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(s, c)));
    };
    const auto count = [&](int c) {
        const sqlite3_int64 v = sqlite3_column_int64(s, c);
        return v > 0 ? static_cast<size_t>(v) : size_t{0};
    };
    return SourceRef{text(0), text(1), count(2), count(3), text(4), text(5)};
}

} // namespace

void checkQuery(const ServerDatabase& db, std::string_view sql) {
    const Authorized auth(db.handle());
    prepareQuery(db.handle(), sql, auth);
}

bool streamQuery(const ServerDatabase& db, std::string_view sql, const QueryLimits& limits,
                 Progress& progress, QueryStream& out) {
    sqlite3* h = db.handle();
    const Authorized auth(h);
    Statement s = prepareQuery(h, sql, auth);
    const int columns = sqlite3_column_count(s.get());
    std::vector<std::string> cells(static_cast<size_t>(columns));
    std::vector<SqlType> kinds(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        const char* name = sqlite3_column_name(s.get(), c);
        cells[static_cast<size_t>(c)] = name ? name : "";
    }
    out.origins.clear();
    for (int c = 0; c < columns; ++c) {
        const char* table = sqlite3_column_table_name(s.get(), c);
        const char* column = sqlite3_column_origin_name(s.get(), c);
        out.origins.emplace_back(table ? table : "", column ? column : "");
    }
    if (out.header)
        out.header(cells);
    Watch watch;
    watch.progress = &progress;
    watch.timed = limits.timeout.count() > 0;
    watch.deadline = std::chrono::steady_clock::now() + limits.timeout;
    sqlite3_progress_handler(h, 1000, watchQuery, &watch);
    struct Unwatch {
        sqlite3* h;
        ~Unwatch() { sqlite3_progress_handler(h, 0, nullptr, nullptr); }
    } unwatch{h};
    for (;;) {
        const int rc = sqlite3_step(s.get());
        if (rc == SQLITE_DONE)
            return false;
        if (rc == SQLITE_ROW) {
            if (limits.maxRows && watch.rows == limits.maxRows)
                return true;
            for (int c = 0; c < columns; ++c)
                cellOf(s.get(), c, cells[static_cast<size_t>(c)], kinds[static_cast<size_t>(c)]);
            if (out.row)
                out.row(cells, kinds);
            ++watch.rows;
            continue;
        }
        if (watch.halted) {
            out.halted = true;
            return true;
        }
        if (watch.timedOut)
            throw OperationError(
                "The query ran past its time budget of " +
                formatGeneral(static_cast<long double>(limits.timeout.count()) / 1000, 6, '.') +
                " s and was stopped");
        // A table-valued pragma runs its pragma when first stepped, where the authorizer refuses
        // it: SQLite then says only "not authorized".
        if (!auth.refusal().what.empty())
            throw ExpectedProblem("SQL: the query may only read; " + auth.refusal().what +
                                  " is refused");
        const int code = rc & 0xff;
        // A damaged file is no fault of the question.
        if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB || code == SQLITE_IOERR ||
            code == SQLITE_NOMEM)
            throwSqlite(h, "The query could not be run");
        throw ExpectedProblem(std::string("SQL: ") + sqlite3_errmsg(h));
    }
}

QueryResult runQuery(const ServerDatabase& db, std::string_view sql, const QueryLimits& limits,
                     Progress& progress) {
    QueryResult result;
    QueryStream stream;
    stream.header = [&](const std::vector<std::string>& header) { result.header = header; };
    stream.row = [&](const std::vector<std::string>& cells, const std::vector<SqlType>& kinds) {
        result.cells.insert(result.cells.end(), cells.begin(), cells.end());
        result.kinds.insert(result.kinds.end(), kinds.begin(), kinds.end());
    };
    const bool left = streamQuery(db, sql, limits, progress, stream);
    result.halted = stream.halted;
    result.truncated = left && !stream.halted;
    result.origins = std::move(stream.origins);
    for (size_t c = 0; c < result.header.size(); ++c)
        if (sqlite3_stricmp(result.header[c].c_str(), "source") == 0) {
            result.sourceColumn = c;
            break;
        }
    // "SELECT n.source AS npc_source": the column still names the record.
    for (size_t c = 0; !result.sourceColumn && c < result.origins.size(); ++c)
        if (result.origins[c].second == "source")
            result.sourceColumn = c;
    if (!result.sourceColumn)
        return result;
    Statement lookup;
    result.sources.reserve(result.rowCount());
    for (size_t r = 0; r < result.rowCount(); ++r) {
        std::optional<SourceRef> ref;
        if (result.kind(r, *result.sourceColumn) == SqlType::Integer)
            ref =
                lookUpSource(db.handle(), lookup, std::stoll(result.cell(r, *result.sourceColumn)));
        result.sources.push_back(std::move(ref));
    }
    return result;
}

std::optional<SourceRef> sourceOf(const ServerDatabase& db, long long source) {
    Statement lookup;
    return lookUpSource(db.handle(), lookup, source);
}

} // namespace aethrian
