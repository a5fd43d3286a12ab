#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_context;

namespace aethrian {

// A table SQLite reads straight out of what the program already holds, as a virtual table: a
// question about 20,000 records and their 384,350 drops then waits for no insert. What a served
// table must always hold, so that a question gets the answer the exported file gives:
// - `schema` declares the exported file's columns and types, in its order, so affinities and
//   comparisons are the same;
// - rows lie in ascending source (and rowid) order, so a scan, a lookup and ORDER BY source agree
//   with the file's order;
// - what a row answers never changes while the database is open: the caller's tables may not
//   change under it (the CLI owns them, the window holds its documents for the job).
class ServedTable {
  public:
    static constexpr size_t npos = static_cast<size_t>(-1);

    ServedTable(std::string name, std::string schema)
        : name_(std::move(name)), schema_(std::move(schema)) {}
    virtual ~ServedTable() = default;
    ServedTable(const ServedTable&) = delete;
    ServedTable& operator=(const ServedTable&) = delete;

    const std::string& name() const { return name_; }
    const std::string& schema() const { return schema_; }

    virtual size_t rowCount() const = 0;
    virtual long long rowid(size_t row) const = 0;
    // The row holding `rowid`; npos for none.
    virtual size_t rowOfRowid(long long rowid) const = 0;
    // The rows [first, last) whose `source` column (column 0) is `source`.
    virtual std::pair<size_t, size_t> rowsOfSource(long long source) const = 0;
    // The rows one source has at most: the cost of a lookup by source.
    virtual size_t rowsPerSource() const { return 1; }
    // Column `column` of `row` handed to SQLite.
    virtual void result(sqlite3_context* ctx, size_t row, int column) const = 0;
    // The text columns a lookup by value is offered on (those the exported file indexes), and
    // the text of such a column's cell; nullptr for NULL.
    const std::vector<int>& keyColumns() const { return keyColumns_; }
    virtual std::optional<std::string_view> keyOf(size_t row, int column) const = 0;

    // The rows whose `column` holds exactly `key`, in row order; the sorted index is made the
    // first time a question looks a value up in that column.
    std::pair<const uint32_t*, const uint32_t*> rowsWithKey(int column, std::string_view key) const;

  protected:
    std::vector<int> keyColumns_;

  private:
    std::string name_, schema_;
    struct KeyIndex {
        std::vector<std::string_view> keys; // sorted; views into the served cells
        std::vector<uint32_t> rows;         // the row of each key
    };
    mutable std::map<int, KeyIndex> keyIndexes_;
};

// Registers the tables on `db` (which then owns them) and creates each as the virtual table
// `prefix` + its name in schema `schemaName`, in the order given.
void serveTables(sqlite3* db, std::vector<std::unique_ptr<ServedTable>> tables,
                 const std::string& schemaName, const std::string& prefix = "");

// A number column's value as the file holds it: a whole number as an integer (so `level_n`
// reads 80, not 80.0), NaN as NULL.
void resultNumber(sqlite3_context* ctx, double v);

} // namespace aethrian
