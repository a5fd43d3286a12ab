#pragma once

#include "app/finding.h"
#include "app/progress.h"
#include "records/table/table.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace aethrian {

// A server's files as SQLite tables, so an operator can ask what the conditions cannot: joins,
// groups, sums across files. The database is built from the tables the core already holds (the
// CLI's reads of a folder, the window's current, unsaved tables), never from the files again, so
// a question is answered about exactly what the caller has; nothing here writes a server file.
//
// The tables (every value as the file writes it, so decimal commas and exponents stay):
// - npc, item, skill, pet: `source`, `name`, `type`, `id`, then one text column per field key in
//   file order (a skill's keys without the blanks around "="), and `<key>_n`, the value as a
//   number, for each column where every non-empty value reads as one with the divider. An empty
//   cell is '' in its text column and NULL in its number column.
// - drops: one row per drop entry, the columns and texts of `aethrian-cli drops`, plus `source`.
// - spawn: the npc lines of npcpos (`maker`, the npcmaker or territory they follow, `npc`, then
//   their key=value fields); npc_pch, item_pch, skill_pch (`name`, `code`); npcname, itemname,
//   skillname (their key=value fields). Each with `source`.
// - source: `source` (the key every other table's `source` names), `file` (the kind: "npcdata"),
//   `path`, `row` (the record's grid row when the database was built, 0 for a side file's line),
//   `line` (the 1-based file line, NULL where the table no longer matches its file), `record`,
//   `record_id`.
// A column name the file's keys would give twice (case aside, as SQLite compares them) is given
// the next free "_2", "_3"...

// One record file's table as the caller holds it.
struct RecordTableSource {
    const Table* table = nullptr; // never null in a filled ServerTables
    std::string path;             // the file it was read from or is kept in; "" for none
    // The 0-based file line of each record (row r at rowLines[r - 1]), as the load reported them;
    // empty when the table no longer matches its file (unsaved edits).
    std::vector<size_t> rowLines;
};

// A side file's text (UTF-8, as decoded) as the caller holds it.
struct TextSource {
    std::string path;
    std::string text;
};

// Everything the database is built from; each part optional. `texts` by kind: "npcpos",
// "npc_pch", "item_pch", "skill_pch", "npcname", "itemname", "skillname" (others are ignored).
struct ServerTables {
    std::optional<RecordTableSource> npc, item, skill, pet;
    std::map<std::string, TextSource> texts;
};

// A folder's server files read for a query (lint/serverquery.h reads them): the tables owned
// here, `tables` pointing into them.
struct LoadedServer {
    std::vector<std::unique_ptr<Table>> owned;
    ServerTables tables;
    std::vector<Finding> refused; // links leading out of the folder, not read (as the lint's)
};

// The kinds of server file the database has a table for: npcdata, itemdata, skilldata, petdata,
// then the side files of ServerTables::texts.
const std::vector<std::string>& databaseFileKinds();
// The part of `tables` a record file of `kind` fills; nullptr for a side file's kind.
std::optional<RecordTableSource>* recordTableSourceOf(ServerTables& tables, std::string_view kind);

// An open SQLite connection holding a server's tables. Move-only; closes the connection. Used by
// one thread at a time (its connection takes no locks of its own: a query builds, runs and reads
// its results on the thread it started on).
class ServerDatabase {
  public:
    ServerDatabase() = default;
    explicit ServerDatabase(sqlite3* db) : db_(db) {}
    ServerDatabase(ServerDatabase&& other) noexcept;
    ServerDatabase& operator=(ServerDatabase&& other) noexcept;
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;
    ~ServerDatabase();

    sqlite3* handle() const { return db_; }
    bool isOpen() const { return db_ != nullptr; }

  private:
    sqlite3* db_ = nullptr;
};

// The tables of `server` served in memory, read-only, straight from its tables: nothing is
// copied, so `server`'s tables and texts must outlive the database and stay unchanged while it is
// open. `divider` reads the number columns, as the rest of the program reads numbers. A halt
// (`progress` answering false) throws OperationError. A question gets the answer the file export
// writes gives, except about the storage itself (the schema's SQL, dbstat, indexes).
ServerDatabase openServerDatabase(const ServerTables& server, char divider,
                                  Progress* progress = nullptr);
// The same tables written to the SQLite file `path`, atomically (a temporary file beside it,
// renamed over it). An existing `path` is replaced only with `force`, and never when it is a
// folder; both refusals are ExpectedProblems, before anything is written.
void exportServerDatabase(const ServerTables& server, char divider, const std::string& path,
                          bool force, Progress* progress = nullptr);
// A database file export wrote, opened read-only. A file that is no SQLite database, or one
// without the `source` table, is an ExpectedProblem.
ServerDatabase openDatabaseFile(const std::string& path);

// The tables of `db` with their columns, in creation order: what an SQL box completes.
std::vector<std::pair<std::string, std::vector<std::string>>>
databaseSchema(const ServerDatabase& db);

struct QueryLimits {
    // The time the statement may run; zero for none. Past it the query ends with an
    // OperationError, so a careless recursive query cannot hang a CI job.
    std::chrono::milliseconds timeout{30000};
    size_t maxRows = 0; // rows kept (or handed on); 0 for all
};

// A cell of a result: SQLite's value as text (an integer in decimal, a real in its shortest form
// that reads back, a blob as hex), and what it was.
enum class SqlType : unsigned char { Null, Integer, Real, Text, Blob };

// The record a result row leads back to, from the `source` table.
struct SourceRef {
    std::string file; // the kind: "npcdata", "itemdata", "skilldata", "petdata", "npcpos"...
    std::string path;
    size_t row = 0;  // the grid row when the database was built; 0 for a side file's line
    size_t line = 0; // 1-based file line; 0 when unknown
    std::string record, id;
};

struct QueryResult {
    std::vector<std::string> header;
    // Row-major: row r's cell c is cells[r * header.size() + c].
    std::vector<std::string> cells;
    std::vector<SqlType> kinds;
    // Per result column, the table and column it is read from ({"npc", "id"}); empty for a
    // computed one. A row's id and name columns read from a record table tell its record too.
    std::vector<std::pair<std::string, std::string>> origins;
    // The result column that names each row's record: the first one named "source", else the
    // first read from a table's source column under another name; none when the query returns
    // none. Rows whose value names no source row have no ref.
    std::optional<size_t> sourceColumn;
    std::vector<std::optional<SourceRef>> sources; // one per row when sourceColumn is set
    bool truncated = false;                        // more rows than QueryLimits::maxRows
    bool halted = false; // stopped by the caller's Progress; the rows before it are kept

    size_t rowCount() const { return header.empty() ? 0 : cells.size() / header.size(); }
    const std::string& cell(size_t r, size_t c) const { return cells[r * header.size() + c]; }
    SqlType kind(size_t r, size_t c) const { return kinds[r * header.size() + c]; }
};

// Reads `sql` as exactly one statement that only reads. A statement that does not compile, more
// than one statement, or one that would write (INSERT, CREATE, ATTACH, a pragma that sets,
// load_extension, VACUUM INTO...) is an ExpectedProblem naming the position SQLite gives
// ("at character 15 (near \"FORM\"): syntax error").
void checkQuery(const ServerDatabase& db, std::string_view sql);

// Runs one read-only statement (as checkQuery reads it). `progress` hears update(rows so far, 0)
// while it runs; false halts it (`halted`). Past the time budget: OperationError.
QueryResult runQuery(const ServerDatabase& db, std::string_view sql, const QueryLimits& limits,
                     Progress& progress);

// The same, each row handed to `row` as it comes (its cells and kinds, valid during the call)
// after `header` has been called once: for outputs too large to hold. Returns whether rows were
// left unread (the limit, or a halt: `halted` says which).
struct QueryStream {
    std::function<void(const std::vector<std::string>& header)> header;
    std::function<void(const std::vector<std::string>& cells, const std::vector<SqlType>& kinds)>
        row;
    bool halted = false;
    std::vector<std::pair<std::string, std::string>> origins; // as QueryResult's, once read
};
bool streamQuery(const ServerDatabase& db, std::string_view sql, const QueryLimits& limits,
                 Progress& progress, QueryStream& out);

// The source row `source` of `db`; none when there is no such row.
std::optional<SourceRef> sourceOf(const ServerDatabase& db, long long source);

} // namespace aethrian
