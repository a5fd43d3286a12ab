/*
 * Serves the caller's tables to SQLite without copying their cells. describeTable reads a
 * TableSpec once to name its columns, find the columns whose values are all numbers, and write its
 * CREATE TABLE and CREATE INDEX statements; the served* factories then wrap it, the `source` rows,
 * the NPC drops or the unread lists in a ServedTable. Each ServedTable maps SQLite rowids to its
 * own rows and answers one cell at a time through result(), mostly with texts that point into the
 * caller's cells. The drops and unread tables give each entry its NPC row's source, and
 * rowsOfSource finds an NPC's entries from that source without a scan. Each result() switch must
 * follow the column order of its schema string.
 */
#include "query/tableshape.h"

#include "query/servedtables.h"
#include "query/sqlbuild.h"

#include "app/numbers.h"
#include "checks/droprows.h"
#include "records/table/npccolumns.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace aethrian {

namespace {

// The row of rowid `id` in a table whose rowids count its rows from 1; npos for any other.
size_t countedRow(long long id, size_t rows) {
    // For example, with 5 rows, id 3 gives row 2, while id 0, a negative id or id 6 gives npos.
    // The unsigned cast is safe only because the id has already been found to be at least 1.
    return id >= 1 && static_cast<unsigned long long>(id) <= rows ? static_cast<size_t>(id - 1)
                                                                  : ServedTable::npos;
}

// This lowers ASCII letters only, so bytes of multibyte UTF-8 are left alone. That matches
// SQLite's default rule, under which identifiers differ only in ASCII case.
std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Column names as SQLite will hold them: unique whatever their letter case (SQLite compares names
// so), and without the controls a file's keys may hold, which no one could type in a query.
class ColumnNames {
  public:
    // An empty name or a control byte becomes "_". A clash is tested in lower case and takes the
    // first free suffix: after "Name", adding "name" gives "name_2", and a third "NAME" gives
    // "name_3". A suffixed name that is itself taken (a file key already called "name_2") makes
    // the loop go on to the next number.
    std::string add(std::string_view wanted) {
        std::string name(wanted);
        for (char& c : name)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                c = '_';
        if (name.empty())
            name = "_";
        // `name` stays unsuffixed, so each attempt is the base name plus a single number and never
        // accumulates suffixes such as "x_2_3".
        std::string unique = name;
        for (int n = 2; !taken_.insert(lowerAscii(unique)).second; ++n)
            unique = name + "_" + std::to_string(n);
        return unique;
    }

  private:
    // The names already handed out, stored in lower case.
    std::set<std::string> taken_;
};

// A text handed to SQLite where it lies: the caller's tables stay put while the database is
// open. A view without data (a column the table lacks) is NULL, as a bound one always was.
void resultView(sqlite3_context* ctx, std::string_view t) {
    // SQLITE_STATIC lets SQLite keep the pointer without copying it. The view therefore has to
    // point into storage that lives as long as the database, never into a temporary.
    sqlite3_result_text(ctx, t.data(), static_cast<int>(t.size()), SQLITE_STATIC);
}

// NaN means "no number": it comes back for an empty text and for a text that sqlNumber cannot read
// with `divider`.
double numberOf(std::string_view t, char divider) {
    const std::optional<long double> v = t.empty() ? std::nullopt : sqlNumber(t, divider);
    return v ? static_cast<double>(*v) : std::nan("");
}

// A record file's or a side file's table, its cells read from the caller's table.
class SpecTable final : public ServedTable {
  public:
    // texts_ is read from t_, not from `t`, which has already been moved from. This is only
    // correct because t_ is declared before texts_.
    explicit SpecTable(DeclaredTable t)
        : ServedTable(t.spec.name, t.create), t_(std::move(t)), texts_(t_.spec.columns.size()) {
        // The index columns count file keys from 0. In SQL, column 0 is `source`, so each of them
        // is shifted by one.
        for (const size_t c : t_.indexColumns)
            keyColumns_.push_back(static_cast<int>(c + 1));
    }
    size_t rowCount() const override { return t_.spec.rows; }
    // Rowids follow firstSource, so the same number is both this row's `source` and its row in the
    // `source` table. For example, with firstSource 100, row 2 has rowid 102.
    long long rowid(size_t row) const override {
        return t_.spec.firstSource + static_cast<long long>(row);
    }
    size_t rowOfRowid(long long id) const override {
        // Compared before subtracting: a question may ask for any 64-bit rowid.
        if (id < t_.spec.firstSource)
            return npos;
        const auto r = static_cast<unsigned long long>(id - t_.spec.firstSource);
        // With firstSource 100 and 3 rows, id 102 gives row 2 and id 103 gives npos.
        return r < t_.spec.rows ? static_cast<size_t>(r) : npos;
    }
    // A record table has exactly one row for each source.
    std::pair<size_t, size_t> rowsOfSource(long long source) const override {
        const size_t r = rowOfRowid(source);
        return r == npos ? std::pair<size_t, size_t>{0, 0} : std::pair{r, r + 1};
    }
    // The columns are laid out as `source`, then texts_ text columns, then the number columns. For
    // example, with 4 text columns and numberColumns {1, 3}, column 5 gives 5 - 1 - 4 = 0, then
    // numberColumns[0] = 1, so it reads numbers[1][row].
    void result(sqlite3_context* ctx, size_t row, int column) const override {
        const auto c = static_cast<size_t>(column);
        if (c == 0) {
            sqlite3_result_int64(ctx, rowid(row));
        } else if (c <= texts_) {
            if (const std::string* text = t_.spec.cell(row, c - 1))
                resultView(ctx, *text);
            else
                sqlite3_result_null(ctx);
        } else {
            resultNumber(ctx, t_.numbers[t_.numberColumns[c - 1 - texts_]][row]);
        }
    }
    // `column` counts SQL columns, and SQL column 0 is `source`, so subtracting 1 gives the file
    // key.
    std::optional<std::string_view> keyOf(size_t row, int column) const override {
        const std::string* text = t_.spec.cell(row, static_cast<size_t>(column) - 1);
        return text ? std::optional<std::string_view>(*text) : std::nullopt;
    }

  private:
    DeclaredTable t_;
    size_t texts_;
};

class SourceTable final : public ServedTable {
  public:
    // rows_ refers into hold_. This works only because hold_ is declared first and so is already
    // filled when rows_ binds to it.
    explicit SourceTable(SourceRows rows)
        : ServedTable("source", sourceSchema()), hold_(std::move(rows)), rows_(hold_.rows()) {}
    size_t rowCount() const override { return rows_.size(); }
    long long rowid(size_t row) const override { return static_cast<long long>(row) + 1; }
    size_t rowOfRowid(long long id) const override { return countedRow(id, rows_.size()); }
    std::pair<size_t, size_t> rowsOfSource(long long source) const override {
        const size_t r = rowOfRowid(source);
        return r == npos ? std::pair<size_t, size_t>{0, 0} : std::pair{r, r + 1};
    }
    void result(sqlite3_context* ctx, size_t row, int column) const override {
        const SourceRow& s = rows_[row];
        // The cases follow sourceSchema: source, file, path, row, line, record, record_id.
        switch (column) {
        case 0:
            return sqlite3_result_int64(ctx, rowid(row));
        case 1:
            return resultView(ctx, *s.file);
        case 2:
            return resultView(ctx, *s.path);
        case 3:
            return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(s.row));
        case 4:
            // A line of 0 means the table no longer matches its file, so it is shown as NULL
            // instead of a line number.
            if (s.line)
                return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(s.line));
            return sqlite3_result_null(ctx);
        case 5:
            return resultView(ctx, s.record);
        default:
            return resultView(ctx, s.id);
        }
    }
    std::optional<std::string_view> keyOf(size_t, int) const override { return std::nullopt; }

  private:
    SourceRows hold_;
    const std::vector<SourceRow>& rows_;
};

// The drop entries of the NPC table, read once into a compact array: where each text lies in its
// list's cell, never a copy of it. The numbers and the chance per kill are read when asked for.
class DropsTable final : public ServedTable {
  public:
    // Only the position and length of each part inside its list cell are stored, so every drop
    // costs a few integers. The cells of `npc` must not change while this table exists.
    DropsTable(const Table& npc, long long firstSource, char divider,
               std::vector<UnreadList>& unread)
        : ServedTable("drops", dropsSchema()), npc_(npc), first_(firstSource), divider_(divider) {
        keyColumns_ = {kItem};
        const DropListColumn* lists = dropListColumns().data();
        std::vector<size_t> rows;
        // Row 0 is skipped. Grid row r is NPC record r, and its source is first_ + r - 1.
        for (size_t r = 1; r < npc.rowCount(); ++r)
            rows.push_back(r);
        start_.assign(npc.rowCount() + 1, 0);
        // The NPC rows whose lists cannot be read as drops are added to `unread`, for the unread
        // table.
        forEachDropRow(npc, rows, std::nullopt, divider, unread, [&](const DropRow& d) {
            const std::string& cell = npc.cell(d.row, d.list->column);
            Drop drop{};
            drop.row = static_cast<uint32_t>(d.row);
            drop.list = static_cast<uint8_t>(d.list - lists);
            drop.group = static_cast<uint32_t>(d.group);
            const std::string_view parts[kParts] = {d.groupChance, d.entry.name, d.entry.min,
                                                    d.entry.max, d.entry.chance};
            for (size_t i = 0; i < kParts; ++i) {
                // An offset is measured from the start of the cell. A part with no data, such as
                // the group chance of a flat list, gets kNoData, which part() turns back into an
                // empty view.
                drop.at[i] = parts[i].data() ? static_cast<uint32_t>(parts[i].data() - cell.data())
                                             : kNoData;
                drop.size[i] = static_cast<uint32_t>(parts[i].size());
            }
            drops_.push_back(drop);
            // Each drop is counted one slot past its row. The prefix sum below then turns
            // start_[r] into the first drop of row r.
            ++start_[d.row + 1];
        });
        // Example: raw counts [0,0,2,0,3] for rows 1 to 3 become [0,0,2,2,5], so row 1 owns drops
        // 0 to 2 and row 3 owns drops 2 to 5. most_ is read before each add, while start_[r] is
        // still the raw count of row r - 1, which here gives 3. These ranges only match drops_
        // when the drops arrive grouped by row in ascending order.
        for (size_t r = 1; r < start_.size(); ++r) {
            most_ = std::max(most_, start_[r]);
            start_[r] += start_[r - 1];
        }
    }
    size_t rowCount() const override { return drops_.size(); }
    // At least 1, so a row with no drops still reports one row per source.
    size_t rowsPerSource() const override { return std::max<size_t>(most_, 1); }
    long long rowid(size_t row) const override { return static_cast<long long>(row) + 1; }
    size_t rowOfRowid(long long id) const override { return countedRow(id, drops_.size()); }
    std::pair<size_t, size_t> rowsOfSource(long long source) const override {
        // With first_ 100 and 4 grid rows, source 100 is grid row 1 and source 103 is grid row 4,
        // which is past the last row and gives an empty range.
        if (source < first_ || source - first_ + 1 >= static_cast<long long>(npc_.rowCount()))
            return {0, 0};
        const long long r = source - first_ + 1;
        return {start_[static_cast<size_t>(r)], start_[static_cast<size_t>(r) + 1]};
    }
    void result(sqlite3_context* ctx, size_t at, int column) const override {
        const Drop& d = drops_[at];
        const size_t row = d.row;
        // The cases follow dropsSchema. Parts 0 to 4 are the group chance, item, min, max and
        // share, so text columns 7 to 10 read part column - 6, and number columns 14 to 16 read
        // part column - 12.
        switch (column) {
        case 0:
            return sqlite3_result_int64(ctx, first_ + static_cast<long long>(row) - 1);
        case 1:
            return resultView(ctx, npc_.text(row, kIdColumn));
        case 2:
            return resultView(ctx, npc_.text(row, kNameColumn));
        case 3:
            return resultView(ctx, npc_.text(row, kLevelColumn));
        case 4:
            return resultView(ctx, dropListColumns()[d.list].word);
        case 5:
            // A flat list has no group: NULL, which the text outputs show empty, as drops does.
            if (!d.group)
                return sqlite3_result_null(ctx);
            return sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(d.group));
        case 6:
            if (!d.group)
                return sqlite3_result_null(ctx);
            return resultView(ctx, part(d, 0));
        case 7:
        case 8:
        case 9:
        case 10:
            return resultView(ctx, part(d, static_cast<size_t>(column) - 6));
        case 11: {
            const std::optional<long double> p = perKill(d);
            if (!p)
                return sqlite3_result_null(ctx);
            // The file's own decimal point, as drops writes it.
            const std::string text = formatGeneral(*p, 15, '.');
            // The text is a local string, so SQLITE_TRANSIENT makes SQLite copy it before `text`
            // goes out of scope.
            return sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()),
                                       SQLITE_TRANSIENT);
        }
        case 12:
            return resultNumber(ctx, numberOf(npc_.text(row, kLevelColumn), divider_));
        case 13:
            // A flat list has no group chance, so it gets an empty view and therefore no number,
            // just like column 6.
            return resultNumber(ctx, numberOf(d.group ? part(d, 0) : std::string_view(), divider_));
        case 14:
        case 15:
        case 16:
            return resultNumber(ctx, numberOf(part(d, static_cast<size_t>(column) - 12), divider_));
        default: {
            const std::optional<long double> p = perKill(d);
            return resultNumber(ctx, p ? static_cast<double>(*p) : std::nan(""));
        }
        }
    }
    std::optional<std::string_view> keyOf(size_t at, int) const override {
        const std::string_view item = part(drops_[at], 1);
        return item.data() ? std::optional(item) : std::nullopt;
    }

  private:
    // This is the SQL column `item`, the one the drops index is built on.
    static constexpr int kItem = 7;
    static constexpr size_t kParts = 5; // group chance, item, min, max, share
    static constexpr uint32_t kNoData = UINT32_MAX;
    struct Drop {
        uint32_t row;
        uint32_t group;
        uint32_t at[kParts], size[kParts];
        uint8_t list;
    };

    // The cell is looked up again on every call. A stored offset is only meaningful together with
    // the cell it was measured in.
    std::string_view part(const Drop& d, size_t i) const {
        if (d.at[i] == kNoData)
            return {};
        const std::string& cell = npc_.cell(d.row, dropListColumns()[d.list].column);
        return std::string_view(cell).substr(d.at[i], d.size[i]);
    }
    std::optional<long double> perKill(const Drop& d) const {
        // Whether the drop has a group decides whether perKillChance takes the group chance into
        // account.
        return perKillChance(part(d, 0), part(d, 4), d.group != 0, divider_);
    }

    const Table& npc_;
    long long first_;
    char divider_;
    std::vector<Drop> drops_;
    std::vector<size_t> start_; // per NPC row, its first drop; one past the last row at the end
    size_t most_ = 0;
};

class UnreadTable final : public ServedTable {
  public:
    UnreadTable(const Table& npc, long long firstSource, std::vector<UnreadList> unread)
        : ServedTable("unread", unreadSchema()), npc_(npc), first_(firstSource),
          unread_(std::move(unread)) {}
    size_t rowCount() const override { return unread_.size(); }
    // One list column per row is the most that can be unread, so each source can have that many
    // rows here.
    size_t rowsPerSource() const override { return dropListColumns().size(); }
    long long rowid(size_t row) const override { return static_cast<long long>(row) + 1; }
    size_t rowOfRowid(long long id) const override { return countedRow(id, unread_.size()); }
    std::pair<size_t, size_t> rowsOfSource(long long source) const override {
        if (source < first_)
            return {0, 0};
        // equal_range binary-searches by row, so unread_ has to be sorted by row. When no entry
        // matches, the range is empty, which is why no upper bound check is needed.
        const long long row = source - first_ + 1;
        const auto [from, to] =
            std::equal_range(unread_.begin(), unread_.end(), row,
                             [](const auto& a, const auto& b) { return rowOf(a) < rowOf(b); });
        return {static_cast<size_t>(from - unread_.begin()),
                static_cast<size_t>(to - unread_.begin())};
    }
    void result(sqlite3_context* ctx, size_t at, int column) const override {
        const UnreadList& u = unread_[at];
        switch (column) {
        case 0:
            return sqlite3_result_int64(ctx, first_ + static_cast<long long>(u.row) - 1);
        case 1:
            return resultView(ctx, npc_.text(u.row, kIdColumn));
        case 2:
            return resultView(ctx, npc_.text(u.row, kNameColumn));
        default:
            return resultView(ctx, u.list->word);
        }
    }
    std::optional<std::string_view> keyOf(size_t, int) const override { return std::nullopt; }

  private:
    // The two overloads let a single comparator compare the searched row number with an entry in
    // either order.
    static long long rowOf(long long row) { return row; }
    static long long rowOf(const UnreadList& u) { return static_cast<long long>(u.row); }

    const Table& npc_;
    long long first_;
    std::vector<UnreadList> unread_;
};

} // namespace

// The SQL names come in three groups: `source`, then one name per file key, then a "_n" name per
// number column. The number names go through the same ColumnNames, so a file that has both "hp"
// and "hp_n" keys gets "hp_n_2" for hp's number column.
DeclaredTable describeTable(TableSpec spec, char divider) {
    DeclaredTable out;
    ColumnNames names;
    out.sqlNames.push_back(names.add("source"));
    for (const std::string& c : spec.columns)
        out.sqlNames.push_back(names.add(c));
    // A column's numbers are read once, kept while it stays all numbers. Row by row: a table's
    // cells lie by row, and reading them by column missed the cache at every cell.
    std::vector<std::vector<double>> numbers(spec.columns.size());
    // numeric marks columns that are still all numbers, and any marks columns where at least one
    // value was read. A column of blanks alone is marked numeric, yet it gets no number column.
    std::vector<char> numeric(spec.columns.size(), 1), any(spec.columns.size(), 0);
    for (size_t r = 0; r < spec.rows; ++r) {
        for (size_t c = 0; c < spec.columns.size(); ++c) {
            if (!numeric[c])
                continue;
            const std::string* text = spec.cell(r, c);
            // A missing or empty cell keeps its place as NaN and does not make the column
            // non-numeric.
            if (!text || text->empty()) {
                numbers[c].push_back(std::nan(""));
                continue;
            }
            const std::optional<long double> v = sqlNumber(*text, divider);
            if (!v) {
                numeric[c] = 0;
                // Once a column has a non-number, its numbers are released and its remaining cells
                // are never parsed.
                std::vector<double>().swap(numbers[c]);
                continue;
            }
            numbers[c].push_back(static_cast<double>(*v));
            any[c] = 1;
        }
    }
    for (size_t c = 0; c < spec.columns.size(); ++c)
        if (numeric[c] && any[c]) {
            out.numberColumns.push_back(c);
            out.sqlNames.push_back(names.add(spec.columns[c] + "_n"));
        } else {
            std::vector<double>().swap(numbers[c]);
        }
    out.create = "CREATE TABLE " + quoteName(spec.name) + " (";
    for (size_t i = 0; i < out.sqlNames.size(); ++i) {
        // `source` is the row's own key (its rowid), so a join on it is a lookup, not a scan.
        const char* type = i == 0                     ? " INTEGER PRIMARY KEY"
                           : i <= spec.columns.size() ? " TEXT"
                                                      : "";
        out.create += (i ? ", " : "") + quoteName(out.sqlNames[i]) + type;
    }
    out.create += ")";
    for (const std::string& column : spec.indexOn) {
        const auto at = std::find(spec.columns.begin(), spec.columns.end(), column);
        // A requested index on a key that this table lacks is skipped.
        if (at == spec.columns.end())
            continue;
        const auto c = static_cast<size_t>(at - spec.columns.begin());
        const std::string& sqlName = out.sqlNames[1 + c];
        out.indexColumns.push_back(c);
        // The index is named "<table>_<column>", using the column's SQL name. For example, an
        // index on npc's "id" becomes npc_id.
        out.indexes.push_back("CREATE INDEX " + quoteName(spec.name + "_" + sqlName) + " ON " +
                              quoteName(spec.name) + " (" + quoteName(sqlName) + ")");
    }
    out.numbers = std::move(numbers);
    out.spec = std::move(spec);
    return out;
}

const std::string& sourceSchema() {
    static const std::string s = "CREATE TABLE source (source INTEGER PRIMARY KEY, file TEXT, "
                                 "path TEXT, row INTEGER, line INTEGER, record TEXT, "
                                 "record_id TEXT)";
    return s;
}

const std::string& dropsSchema() {
    // The column order here must match DropsTable::result. Only group_no is an INTEGER, and the
    // number columns have no type.
    static const std::string s = [] {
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
        return create + ")";
    }();
    return s;
}

const std::string& unreadSchema() {
    static const std::string s = "CREATE TABLE unread (source INTEGER, id TEXT, name TEXT, "
                                 "list TEXT)";
    return s;
}

void SourceRows::addSource(const std::string& file, const std::string& path, size_t row,
                           size_t line, std::string_view record, std::string_view id) {
    // A file's rows come together: its names are kept once, for all of them.
    if (names_.size() < 2 || *names_[names_.size() - 2] != file || *names_.back() != path) {
        names_.push_back(std::make_unique<std::string>(file));
        names_.push_back(std::make_unique<std::string>(path));
    }
    rows_.push_back({names_[names_.size() - 2].get(), names_.back().get(), row, line,
                     std::string(record), std::string(id)});
}

std::unique_ptr<ServedTable> servedTable(DeclaredTable table) {
    return std::make_unique<SpecTable>(std::move(table));
}

std::unique_ptr<ServedTable> servedSource(SourceRows rows) {
    return std::make_unique<SourceTable>(std::move(rows));
}

std::unique_ptr<ServedTable> servedDrops(const Table& npc, long long firstSource, char divider,
                                         std::vector<UnreadList>& unread) {
    return std::make_unique<DropsTable>(npc, firstSource, divider, unread);
}

std::unique_ptr<ServedTable> servedUnread(const Table& npc, long long firstSource,
                                          std::vector<UnreadList> unread) {
    return std::make_unique<UnreadTable>(npc, firstSource, std::move(unread));
}

} // namespace aethrian
