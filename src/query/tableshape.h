#pragma once

#include "query/serverdb.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace aethrian {

class ServedTable;
struct UnreadList;

// What the written database and the served tables are both made from, so that a question gets
// the same answer from either: the columns of each table, their number twins, and `source`.

// One table to make: its columns and a reader of its cells by row and column (nullptr for NULL).
// Each row's source is `firstSource` + its index.
struct TableSpec {
    std::string name;
    std::vector<std::string> columns; // as the file names them
    size_t rows = 0;
    std::function<const std::string*(size_t row, size_t column)> cell;
    long long firstSource = 0;
    std::vector<std::string> indexOn; // of `columns`
};

// A table described for SQLite: its column names (`source` first, the texts, then the number
// twins), its CREATE TABLE, its indexes, and the numbers of each twin read once.
struct DeclaredTable {
    TableSpec spec;
    std::vector<std::string> sqlNames;
    std::vector<size_t> numberColumns;        // of spec.columns, each with a twin
    std::vector<std::vector<double>> numbers; // per column of `spec`, for those in numberColumns
    std::string create;                       // "CREATE TABLE ..."
    std::vector<std::string> indexes;         // "CREATE INDEX ..."
    std::vector<size_t> indexColumns;         // of spec.columns, as `indexes`
};

// Reads every value of the table once: a column gets its number twin when every non-empty value
// reads with `divider`, since a table's schema must be known before any question is compiled.
DeclaredTable describeTable(TableSpec spec, char divider);

// The schemas of the tables made by the program rather than from a file's keys.
const std::string& sourceSchema();
const std::string& dropsSchema();
const std::string& unreadSchema();

// The rows of `source`, gathered as the tables are made.
struct SourceRow {
    const std::string* file; // the kind, "npcdata"; lives as long as the rows
    const std::string* path;
    size_t row = 0, line = 0; // line 0: NULL
    std::string record, id;
};
class SourceRows {
  public:
    long long nextSource() const { return static_cast<long long>(rows_.size()) + 1; }
    void addSource(const std::string& file, const std::string& path, size_t row, size_t line,
                   std::string_view record, std::string_view id);
    const std::vector<SourceRow>& rows() const { return rows_; }

  private:
    std::vector<SourceRow> rows_;
    std::vector<std::unique_ptr<std::string>> names_; // the files and paths the rows point to
};

// The served forms of the tables (servertables.cpp).
std::unique_ptr<ServedTable> servedTable(DeclaredTable table);
std::unique_ptr<ServedTable> servedSource(SourceRows rows);
// The drop entries of the NPC table (the NPC of row r has source `firstSource` + r - 1), read
// once here; the lists that do not read go to `unread`.
std::unique_ptr<ServedTable> servedDrops(const Table& npc, long long firstSource, char divider,
                                         std::vector<UnreadList>& unread);
std::unique_ptr<ServedTable> servedUnread(const Table& npc, long long firstSource,
                                          std::vector<UnreadList> unread);

} // namespace aethrian
