#include "query/servedtables.h"

#include "query/sqlbuild.h"

#include "app/errors.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace aethrian {

std::pair<const uint32_t*, const uint32_t*> ServedTable::rowsWithKey(int column,
                                                                     std::string_view key) const {
    auto [at, fresh] = keyIndexes_.try_emplace(column);
    KeyIndex& index = at->second;
    if (fresh) {
        // Each key read once, then sorted by key and row: the rows of one key come in row order,
        // as a scan meets them. NULL equals nothing: only the cells holding a text are indexed.
        std::vector<std::pair<std::string_view, uint32_t>> keyed;
        for (size_t r = 0; r < rowCount(); ++r)
            if (const std::optional<std::string_view> k = keyOf(r, column))
                keyed.emplace_back(*k, static_cast<uint32_t>(r));
        std::sort(keyed.begin(), keyed.end());
        index.keys.reserve(keyed.size());
        index.rows.reserve(keyed.size());
        for (const auto& [k, r] : keyed) {
            index.keys.push_back(k);
            index.rows.push_back(r);
        }
    }
    const auto [first, last] = std::equal_range(index.keys.begin(), index.keys.end(), key);
    return {index.rows.data() + (first - index.keys.begin()),
            index.rows.data() + (last - index.keys.begin())};
}

void resultNumber(sqlite3_context* ctx, double v) {
    if (std::isnan(v))
        sqlite3_result_null(ctx);
    else if (v == std::floor(v) && std::fabs(v) < 9007199254740992.0)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
    else
        sqlite3_result_double(ctx, v);
}

namespace {

struct Served {
    std::vector<std::unique_ptr<ServedTable>> tables;
};

struct Vtab : sqlite3_vtab {
    const ServedTable* table = nullptr;
    Served* served = nullptr;
};

// How a question reads a table: every row, the row of a rowid, the rows of a source, or the rows
// of a value in one of the key columns (kByKey + the column).
enum Plan : int { kScan = 0, kByRowid = 1, kBySource = 2, kByKey = 3 };

struct Cursor : sqlite3_vtab_cursor {
    const ServedTable* table = nullptr;
    // The rows to hand out: the range [at, end), through `list` when it is set.
    const uint32_t* list = nullptr;
    size_t at = 0, end = 0;
    size_t row() const { return list ? list[at] : at; }
};

const ServedTable* tableNamed(void* aux, const char* name) {
    for (const auto& t : static_cast<Served*>(aux)->tables)
        if (t && t->name() == name)
            return t.get();
    return nullptr;
}

// The table's name is its one argument ("USING served(npc)"), so the same table can be served
// under another name, or in another schema, than the one it answers as.
int connect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out,
            char** error) {
    const ServedTable* table = argc == 4 ? tableNamed(aux, argv[3]) : nullptr;
    if (!table) {
        *error = sqlite3_mprintf("no served table of that name");
        return SQLITE_ERROR;
    }
    if (const int rc = sqlite3_declare_vtab(db, table->schema().c_str()); rc != SQLITE_OK)
        return rc;
    auto* v = new Vtab();
    v->table = table;
    v->served = static_cast<Served*>(aux);
    *out = v;
    return SQLITE_OK;
}

// Made only by the program's own CREATE VIRTUAL TABLE: a different function from connect, so
// that SQLite does not also offer the module itself as a table a question could name.
int create(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out,
           char** error) {
    return connect(db, aux, argc, argv, out, error);
}

int disconnect(sqlite3_vtab* v) {
    delete static_cast<Vtab*>(v);
    return SQLITE_OK;
}

// A served table dropped lets its rows go: export drops each once it is copied, so the memory
// the copy needs next can be the memory it held.
int destroy(sqlite3_vtab* v) {
    auto* vt = static_cast<Vtab*>(v);
    for (auto& t : vt->served->tables)
        if (t.get() == vt->table)
            t.reset();
    return disconnect(v);
}

bool isBinary(sqlite3_index_info* info, int constraint) {
    const char* collation = sqlite3_vtab_collation(info, constraint);
    return !collation || sqlite3_stricmp(collation, "BINARY") == 0;
}

// An IN is looked up value by value, and SQLite checks each row it is handed against the value
// with the text column's affinity alone: "080" IN (SELECT an integer 80) would then fail, where
// the file compares them as numbers. SQLite marks only the first 32 constraints as IN or not, so
// a later one may be one too.
bool mayBeIn(sqlite3_index_info* info, int constraint) {
    return constraint >= 32 || sqlite3_vtab_in(info, constraint, -1);
}

// Offers the cheapest lookup an equality allows. SQLite checks every constraint again on the
// rows handed to it (none is omitted), so a lookup may hand out more rows than match, never
// fewer; that keeps every comparison, affinity and collation exactly SQLite's own.
int bestIndex(sqlite3_vtab* vt, sqlite3_index_info* info) {
    const ServedTable& t = *static_cast<Vtab*>(vt)->table;
    const double rows = static_cast<double>(std::max<size_t>(t.rowCount(), 1));
    int chosen = -1, plan = kScan;
    double cost = rows;
    double estimate = rows;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (!c.usable || c.op != SQLITE_INDEX_CONSTRAINT_EQ)
            continue;
        int p = -1;
        double pc = 0, pe = 0;
        if (c.iColumn == -1) {
            p = kByRowid, pc = 1, pe = 1;
        } else if (c.iColumn == 0) {
            p = kBySource, pe = static_cast<double>(t.rowsPerSource()), pc = 1 + pe;
        } else if (std::find(t.keyColumns().begin(), t.keyColumns().end(), c.iColumn) !=
                       t.keyColumns().end() &&
                   isBinary(info, i) && !mayBeIn(info, i)) {
            p = kByKey + c.iColumn, pe = 10, pc = 20 + std::log2(rows);
        }
        if (p >= 0 && pc < cost) {
            chosen = i, plan = p, cost = pc, estimate = pe;
        }
    }
    if (chosen >= 0) {
        info->aConstraintUsage[chosen].argvIndex = 1;
        info->aConstraintUsage[chosen].omit = 0;
        if (plan == kByRowid || (plan == kBySource && t.rowsPerSource() == 1))
            info->idxFlags |= SQLITE_INDEX_SCAN_UNIQUE;
    }
    // Every plan hands its rows out in row order, which is source order and rowid order.
    if (info->nOrderBy == 1 && !info->aOrderBy[0].desc &&
        (info->aOrderBy[0].iColumn == 0 || info->aOrderBy[0].iColumn == -1))
        info->orderByConsumed = 1;
    info->idxNum = plan;
    info->estimatedCost = cost;
    info->estimatedRows = static_cast<sqlite3_int64>(estimate);
    return SQLITE_OK;
}

int open(sqlite3_vtab* vt, sqlite3_vtab_cursor** out) {
    auto* c = new Cursor();
    c->table = static_cast<Vtab*>(vt)->table;
    *out = c;
    return SQLITE_OK;
}

int close(sqlite3_vtab_cursor* c) {
    delete static_cast<Cursor*>(c);
    return SQLITE_OK;
}

// A value as the whole number an INTEGER column would compare it as; none when it is no whole
// number (then nothing of a source or rowid equals it).
std::optional<long long> wholeNumber(sqlite3_value* v) {
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_INTEGER:
        return sqlite3_value_int64(v);
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        if (d == std::floor(d) && std::fabs(d) < 9.2e18)
            return static_cast<long long>(d);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

int filter(sqlite3_vtab_cursor* vc, int plan, const char*, int argc, sqlite3_value** argv) {
    auto* c = static_cast<Cursor*>(vc);
    const ServedTable& t = *c->table;
    c->list = nullptr;
    c->at = 0;
    c->end = t.rowCount();
    if (plan == kScan || argc < 1)
        return SQLITE_OK;
    sqlite3_value* v = argv[0];
    c->end = 0;
    if (plan == kByRowid || plan == kBySource) {
        const std::optional<long long> n = wholeNumber(v);
        if (!n)
            return SQLITE_OK;
        if (plan == kByRowid) {
            const size_t row = t.rowOfRowid(*n);
            if (row != ServedTable::npos)
                c->at = row, c->end = row + 1;
        } else {
            std::tie(c->at, c->end) = t.rowsOfSource(*n);
        }
        return SQLITE_OK;
    }
    // A text compares with a text column byte for byte. Any other value may compare as a
    // number (a column with numeric affinity on the other side reads "080" as 80): every row is
    // handed out and SQLite compares each.
    if (sqlite3_value_type(v) != SQLITE_TEXT) {
        c->end = sqlite3_value_type(v) == SQLITE_NULL ? 0 : t.rowCount();
        return SQLITE_OK;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
    const std::string_view key(text ? text : "", static_cast<size_t>(sqlite3_value_bytes(v)));
    const auto [first, last] = t.rowsWithKey(plan - kByKey, key);
    c->list = first;
    c->end = static_cast<size_t>(last - first);
    return SQLITE_OK;
}

int next(sqlite3_vtab_cursor* c) {
    ++static_cast<Cursor*>(c)->at;
    return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor* vc) {
    const auto* c = static_cast<Cursor*>(vc);
    return c->at >= c->end;
}

int column(sqlite3_vtab_cursor* vc, sqlite3_context* ctx, int n) {
    const auto* c = static_cast<Cursor*>(vc);
    c->table->result(ctx, c->row(), n);
    return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor* vc, sqlite3_int64* out) {
    const auto* c = static_cast<Cursor*>(vc);
    *out = c->table->rowid(c->row());
    return SQLITE_OK;
}

// Every served table is read-only, whatever reaches it. A write is refused here as well as by
// the query's authorizer, which names it (a table without xUpdate is refused by SQLite before the
// authorizer hears of it, in words of its own).
int update(sqlite3_vtab* vt, int, sqlite3_value**, sqlite3_int64*) {
    sqlite3_free(vt->zErrMsg);
    vt->zErrMsg = sqlite3_mprintf("the server's tables are read-only");
    return SQLITE_READONLY;
}

const sqlite3_module kModule = {
    /* iVersion */ 0,
    create,
    connect,
    bestIndex,
    disconnect,
    destroy,
    open,
    close,
    filter,
    next,
    eof,
    column,
    rowid,
    update,
    /* xBegin, xSync, xCommit, xRollback, xFindFunction, xRename */ nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    /* xSavepoint, xRelease, xRollbackTo, xShadowName */ nullptr,
    nullptr,
    nullptr,
    nullptr};

} // namespace

void serveTables(sqlite3* db, std::vector<std::unique_ptr<ServedTable>> tables,
                 const std::string& schemaName, const std::string& prefix) {
    auto served = std::make_unique<Served>();
    served->tables = std::move(tables);
    std::vector<std::string> names;
    for (const auto& t : served->tables)
        names.push_back(t->name());
    // SQLite owns the tables from here, and frees them with the connection, even on a failure.
    if (sqlite3_create_module_v2(db, "served", &kModule, served.release(),
                                 [](void* p) { delete static_cast<Served*>(p); }) != SQLITE_OK)
        throwSqlite(db, "Cannot serve the server's tables");
    // The names are the program's own words (npc, drops, spawn...), never a file's.
    for (const std::string& name : names)
        execOwn(db, "CREATE VIRTUAL TABLE " + quoteName(schemaName) + "." +
                        quoteName(prefix + name) + " USING served(" + name + ")");
}

} // namespace aethrian
