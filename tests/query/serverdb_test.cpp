#include "app/errors.h"
#include "checks/droprows.h"
#include "lint/lint.h"
#include "lint/lintconfig.h"
#include "lint/serverquery.h"
#include "query/serverdb.h"
#include "query/sqlbuild.h"
#include "records/droplistgen.h"
#include "records/table/npccolumns.h"
#include "records/text/textdecode.h"
#include "records/text/textfile.h"
#include "records/text/textlines.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <unistd.h>

using namespace aethrian;
namespace fs = std::filesystem;

namespace {

const std::string kExamples = std::string(AETHRIAN_SOURCE_DIR) + "/examples";

class QueryFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("aeth-query-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& rel) const { return (dir / rel).generic_string(); }
    fs::path dir;
};

struct Examples {
    LoadedServer server = loadServerFolder(kExamples);
    ServerDatabase db = openServerDatabase(server.tables, ',');
};

const Examples& examples() {
    static const Examples e;
    return e;
}

QueryResult ask(const ServerDatabase& db, const std::string& sql, QueryLimits limits = {}) {
    Progress quiet;
    return runQuery(db, sql, limits, quiet);
}

long long countOf(const ServerDatabase& db, const std::string& sql) {
    return std::stoll(ask(db, sql).cell(0, 0));
}

template <class Fn> std::string problemOf(Fn fn) {
    try {
        fn();
    } catch (const ExpectedProblem& e) {
        return std::string("problem: ") + e.what();
    } catch (const OperationError& e) {
        return std::string("error: ") + e.what();
    }
    return "";
}

std::vector<std::string> fileLines(const std::string& path) {
    std::string text = decodeText(readFileBytes(path)).text;
    std::vector<std::string> out;
    for (std::string_view l : splitPaneLines(text))
        out.emplace_back(l);
    return out;
}

// FNV-1a over a database file's bytes, leaving out the header's SQLite version numbers (bytes 92
// to 99), which a library upgrade rewrites and which say nothing about the tables.
// An upgrade that lays the pages out anew would change the figures below: compare the tables
// (the other tests) before taking new ones.
uint64_t databaseHash(const std::string& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (i < 92 || i >= 100)
            h = (h ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
    return h;
}

// The tables with each path cut to its file name: the bytes then do not hang on where the
// examples lie.
ServerTables plainPaths(ServerTables t) {
    for (auto* part : {&t.npc, &t.item, &t.skill, &t.pet})
        if (*part)
            (*part)->path = fs::path((*part)->path).filename().string();
    for (auto& [kind, text] : t.texts)
        text.path = fs::path(text.path).filename().string();
    return t;
}

// A generated server: the examples' NPCs forty times over, each with random drop lists (flat and
// grouped, odd numbers, names holding the lists' own marks, lists that do not read) and a level
// that now and then does not read, so the number columns come and go. Rows have no file line.
struct GeneratedServer {
    Table npc;
    ServerTables tables;
};

const GeneratedServer& generatedServer() {
    static const GeneratedServer g = [] {
        GeneratedServer out;
        const ServerTables& from = examples().server.tables;
        out.npc = *from.npc->table;
        const Table& source = *from.npc->table;
        std::mt19937 rng(44);
        for (int copy = 0; copy < 40; ++copy)
            for (size_t r = 1; r < source.rowCount(); ++r)
                out.npc.appendRow(source.row(r));
        for (size_t r = 1; r < out.npc.rowCount(); ++r) {
            for (const DropListColumn& list : dropListColumns())
                if (list.column < out.npc.colCount())
                    out.npc.setCell(r, list.column,
                                    rng() % 50 ? dropListText(droplistgen::randomList(rng))
                                               : "{{[x];1;2}");
            if (rng() % 400 == 0)
                out.npc.setCell(r, kLevelColumn, "high");
        }
        out.tables = plainPaths(from);
        out.tables.npc = RecordTableSource{&out.npc, "npcdata.txt", {}};
        return out;
    }();
    return g;
}

} // namespace

// The database's bytes are those the first, one-table-at-a-time build wrote for the examples and
// for a generated server: making the build faster must not change what operators have stored.
TEST_F(QueryFolder, ExportBytesAreTheFirstBuildsBytes) {
    const std::pair<const ServerTables*, uint64_t> cases[] = {
        {nullptr, 3088466999213894663ull}, {&generatedServer().tables, 16205078043907149921ull}};
    const ServerTables examplesTables = plainPaths(examples().server.tables);
    for (const auto& [tables, expected] : cases) {
        exportServerDatabase(tables ? *tables : examplesTables, ',', path("server.db"), true);
        EXPECT_EQ(databaseHash(readFileBytes(path("server.db"))), expected)
            << (tables ? "generated" : "examples");
    }
}

// The tables served from memory answer every question as the exported file does: the same
// rows, in the same order under ORDER BY, with the same types and NULLs. Joins on source, rowid,
// text keys (and keys a number on the other side compares as numbers), text and number
// conditions, collations, every table whole, the schema as a question sees it, and errors alike.
// On the examples and on a generated server with unreadable lists and odd levels.
TEST_F(QueryFolder, ServedTablesAnswerAsTheExportedFile) {
    std::vector<std::string> statements{
        "SELECT n.name, count(*), sum(d.per_kill_n) FROM npc n JOIN drops d USING (source) "
        "GROUP BY n.source ORDER BY n.source",
        "SELECT n.name, n.level_n, count(*), sum(d.per_kill_n) FROM npc n JOIN drops d ON "
        "d.source = n.source GROUP BY n.source ORDER BY 1, 2, 3, 4",
        "SELECT count(*) FROM npc LEFT JOIN drops USING (source)",
        "SELECT i.name, count(d.source) FROM item i LEFT JOIN drops d ON d.item = i.name "
        "GROUP BY i.name ORDER BY 2 DESC, 1",
        "WITH x AS (SELECT item FROM drops) SELECT count(*) FROM x JOIN item ON item.name = x.item",
        "SELECT npc, count(*) FROM spawn WHERE npc NOT IN (SELECT name FROM npc) GROUP BY npc "
        "ORDER BY npc",
        "SELECT s.npc, n.source FROM spawn s JOIN npc n ON n.name = s.npc ORDER BY s.source",
        "SELECT count(*) FROM npc n JOIN drops d ON n.id = d.source",
        "SELECT count(*) FROM npc n JOIN drops d ON n.level = d.level_n",
        "SELECT name, level, level_n FROM npc WHERE level_n BETWEEN 10 AND 60 "
        "ORDER BY level_n DESC, source",
        "SELECT name FROM npc WHERE level = 20 OR id = '20001' OR id = 20002 ORDER BY source",
        "SELECT name FROM npc WHERE name IN ('orc_grunt', 'porta', 'nobody') ORDER BY 1",
        "SELECT name FROM npc WHERE name = 'ORC_GRUNT' COLLATE NOCASE ORDER BY source",
        "SELECT name FROM item WHERE name > 'c' AND name < 'e' ORDER BY name",
        "SELECT name, rowid + 0 FROM npc WHERE source = '5' OR rowid = 6.0 OR source IN (1, 2) "
        "ORDER BY rowid DESC",
        "SELECT source, rowid, item FROM drops WHERE rowid IN (1, 7, 99999) OR source = 3 "
        "ORDER BY rowid",
        "SELECT source, name FROM npc ORDER BY source DESC",
        "SELECT source, item FROM drops ORDER BY source DESC, rowid",
        "SELECT (SELECT count(*) FROM npc WHERE rowid = -9223372036854775808 OR rowid = "
        "9223372036854775807), (SELECT count(*) FROM drops WHERE source = -9223372036854775808), "
        "(SELECT count(*) FROM unread WHERE source IN (-9223372036854775808, -1, 1.5))",
        "SELECT count(*), count(group_no), count(group_chance), count(per_kill), "
        "total(group_chance_n), total(min_n), max(share_n), typeof(max(id)) FROM drops",
        "SELECT typeof(per_kill), typeof(per_kill_n), typeof(min_n), typeof(group_no), count(*) "
        "FROM drops GROUP BY 1, 2, 3, 4 ORDER BY 1, 2, 3, 4",
        "SELECT u.name, u.list, s.line, s.record FROM unread u JOIN source s USING (source) "
        "ORDER BY u.source, u.list",
        "SELECT file, typeof(line), count(*) FROM source GROUP BY 1, 2 ORDER BY 1, 2",
        "SELECT s.file, s.row, s.record FROM source s JOIN item i USING (source) "
        "WHERE i.name LIKE '%sword%' ORDER BY s.source",
        "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 50) "
        "SELECT count(*), sum(length(npc.name)) FROM r JOIN npc ON npc.source = r.n",
        "SELECT (SELECT count(*) FROM skill), (SELECT count(*) FROM pet), "
        "(SELECT count(*) FROM npcname), EXISTS (SELECT 1 FROM item_pch)",
        "SELECT name, type FROM sqlite_schema WHERE type = 'table' ORDER BY name",
        "SELECT name, type FROM pragma_table_info('drops')",
        "SELECT count(*) FROM npc, pragma_table_info('npc')",
        "SELECT name FROM npc WHERE nothing = 1",
        "SELECT 1; SELECT 2",
        "DELETE FROM item",
        "UPDATE drops SET item = 'x'",
        "PRAGMA query_only = 1",
    };
    const auto check = [&](const ServerTables& tables, const std::string& what) {
        exportServerDatabase(tables, ',', path("server.db"), true);
        const ServerDatabase file = openDatabaseFile(path("server.db"));
        const ServerDatabase served = openServerDatabase(tables, ',');
        const auto schema = databaseSchema(served);
        ASSERT_EQ(schema, databaseSchema(file)) << what;
        std::vector<std::string> all = statements;
        // Every table whole, in its own order; the drops in the order they were read.
        for (const auto& [table, columns] : schema)
            all.push_back("SELECT * FROM " + quoteName(table) + " ORDER BY source, rowid");
        for (const std::string& sql : all) {
            QueryResult want, got;
            const std::string wantProblem = problemOf([&] { want = ask(file, sql); });
            const std::string gotProblem = problemOf([&] { got = ask(served, sql); });
            EXPECT_EQ(gotProblem, wantProblem) << what << ": " << sql;
            EXPECT_EQ(got.header, want.header) << what << ": " << sql;
            EXPECT_EQ(got.cells, want.cells) << what << ": " << sql;
            EXPECT_EQ(got.kinds, want.kinds) << what << ": " << sql;
            EXPECT_EQ(got.origins, want.origins) << what << ": " << sql;
        }
    };
    check(examples().server.tables, "examples");
    check(generatedServer().tables, "generated");
    // IDs a number equals but no text does ("080", "80.0", "8e1") beside some neither does: a
    // lookup by an ID column must hand SQLite every row a number on the other side compares
    // equal, and SQLite must still compare each row it is handed.
    // Enough records that a lookup costs less than a scan.
    Table odd = generatedServer().npc;
    const char* const ids[] = {"80", "080", "81", "80.0", "x80", "8e1"};
    for (size_t r = 1; r < odd.rowCount() && r <= std::size(ids); ++r)
        odd.setCell(r, kIdColumn, ids[r - 1]);
    ServerTables oddTables = generatedServer().tables;
    oddTables.npc = RecordTableSource{&odd, "npcdata.txt", {}};
    statements.insert(statements.begin(),
                      {"SELECT source, id FROM npc WHERE id = 80 ORDER BY source",
                       "SELECT source, id FROM npc WHERE id = CAST(80 AS INTEGER) ORDER BY source",
                       "SELECT source, id FROM npc WHERE id = '80' ORDER BY source",
                       "SELECT n.source, d.source FROM npc n JOIN drops d ON n.id = d.level_n "
                       "ORDER BY 1, 2",
                       "SELECT n.source, count(*) FROM npc n JOIN drops d ON n.id = d.group_no + "
                       "79 GROUP BY 1 ORDER BY 1",
                       "SELECT source, id FROM npc WHERE id IN (SELECT source FROM drops) "
                       "ORDER BY source",
                       "SELECT source, id FROM npc WHERE id IN (80, '81', NULL) ORDER BY source"});
    check(oddTables, "odd ids");
    EXPECT_GT(
        countOf(openServerDatabase(generatedServer().tables, ','), "SELECT count(*) FROM unread"),
        0);
}

// Every table holds one row per thing the core reads from its file: the records of each table,
// the drop entries drops lists, the spawns, PCH lines and client names of the side files.
TEST(ServerDatabase, EveryTableHoldsWhatTheCoreReads) {
    const Examples& e = examples();
    const ServerTables& t = e.server.tables;
    std::vector<UnreadList> unread;
    std::vector<size_t> rows;
    for (size_t r = 1; r < t.npc->table->rowCount(); ++r)
        rows.push_back(r);
    const size_t drops = dropRows(*t.npc->table, rows, std::nullopt, ',', unread).size();
    const auto linesWith = [&](const std::string& kind, std::string_view mark) {
        long long n = 0;
        for (std::string_view l : splitPaneLines(t.texts.at(kind).text))
            n += l.find(mark) != std::string_view::npos;
        return n;
    };
    const std::vector<std::pair<std::string, long long>> expected{
        {"npc", static_cast<long long>(t.npc->table->recordCount())},
        {"item", static_cast<long long>(t.item->table->recordCount())},
        {"skill", static_cast<long long>(t.skill->table->recordCount())},
        {"pet", static_cast<long long>(t.pet->table->recordCount())},
        {"drops", static_cast<long long>(drops)},
        {"unread", static_cast<long long>(unread.size())},
        {"spawn", linesWith("npcpos", "npc_begin")},
        {"npc_pch", linesWith("npc_pch", "[")},
        {"item_pch", linesWith("item_pch", "[")},
        {"skill_pch", linesWith("skill_pch", "[")},
        {"npcname", linesWith("npcname", "_begin")},
        {"itemname", linesWith("itemname", "_begin")},
        {"skillname", linesWith("skillname", "_begin")},
    };
    long long sources = 0;
    for (const auto& [table, count] : expected) {
        if (table != "unread") { // every list of the examples reads
            EXPECT_GT(count, 0) << table << ": the examples hold none, so nothing is tested";
        }
        EXPECT_EQ(countOf(e.db, "SELECT count(*) FROM " + table), count) << table;
        if (table != "drops" && table != "unread")
            sources += count;
    }
    EXPECT_EQ(countOf(e.db, "SELECT count(*) FROM source"), sources);
}

// Whatever table a row is in, its source leads to the file line of its record: the line holds
// the record's name and ID, and a record table's row is the record at that grid row.
TEST(ServerDatabase, EverySourceLeadsToItsLine) {
    const Examples& e = examples();
    std::map<std::string, std::vector<std::string>> lines;
    const QueryResult all = ask(e.db, "SELECT source, file, path, row, line, record, record_id "
                                      "FROM source");
    ASSERT_GT(all.rowCount(), 50u);
    for (size_t r = 0; r < all.rowCount(); ++r) {
        const std::string& path = all.cell(r, 2);
        if (!lines.count(path))
            lines[path] = fileLines(path);
        const size_t line = std::stoul(all.cell(r, 4));
        ASSERT_LE(line, lines[path].size()) << path;
        const std::string& text = lines[path][line - 1];
        EXPECT_NE(text.find(all.cell(r, 5)), std::string::npos) << path << ":" << line;
        EXPECT_NE(text.find(all.cell(r, 6)), std::string::npos) << path << ":" << line;
        const std::optional<RecordTableSource>* rec =
            recordTableSourceOf(const_cast<ServerTables&>(e.server.tables), all.cell(r, 1));
        if (rec && *rec) {
            const size_t row = std::stoul(all.cell(r, 3));
            EXPECT_EQ((*rec)->table->cell(row, kNameColumn), all.cell(r, 5)) << path << ":" << line;
        }
    }
    // A result carrying a source column, under any name, names each row's record; each column
    // tells where it was read from.
    const QueryResult q = ask(e.db, "SELECT d.source AS s, d.name, 1 AS one FROM drops d WHERE "
                                    "d.item = 'adena'");
    EXPECT_EQ(q.origins, (std::vector<std::pair<std::string, std::string>>{
                             {"drops", "source"}, {"drops", "name"}, {"", ""}}));
    ASSERT_TRUE(q.sourceColumn);
    ASSERT_GT(q.rowCount(), 0u);
    for (size_t r = 0; r < q.rowCount(); ++r) {
        ASSERT_TRUE(q.sources[r]);
        EXPECT_EQ(q.sources[r]->file, "npcdata");
        EXPECT_EQ(q.sources[r]->record, q.cell(r, 1));
    }
}

// A column has its number twin exactly when every non-empty value reads as a number, and the
// twin holds that number (NULL for an empty cell); over every column of every table.
TEST(ServerDatabase, NumberColumnsWhereEveryValueReads) {
    const Examples& e = examples();
    size_t twins = 0;
    for (const auto& [table, columns] : databaseSchema(e.db)) {
        if (table == "drops" || table == "source" || table == "unread")
            continue;
        const std::set<std::string> names(columns.begin(), columns.end());
        for (const std::string& c : columns) {
            if (c == "source" || (c.ends_with("_n") && names.count(c.substr(0, c.size() - 2))))
                continue;
            const bool twin = names.count(c + "_n") != 0;
            twins += twin;
            const QueryResult v =
                ask(e.db, "SELECT " + quoteName(c) + (twin ? ", " + quoteName(c + "_n") : "") +
                              " FROM " + quoteName(table));
            bool allRead = true, any = false;
            for (size_t r = 0; r < v.rowCount(); ++r) {
                if (v.kind(r, 0) == SqlType::Null || v.cell(r, 0).empty()) {
                    if (twin) {
                        EXPECT_EQ(v.kind(r, 1), SqlType::Null) << table << "." << c;
                    }
                    continue;
                }
                any = true;
                const std::optional<long double> n = sqlNumber(v.cell(r, 0), ',');
                allRead = allRead && n;
                if (twin && n) {
                    EXPECT_DOUBLE_EQ(std::stod(v.cell(r, 1)), static_cast<double>(*n))
                        << table << "." << c << " row " << r;
                }
            }
            EXPECT_EQ(twin, allRead && any) << table << "." << c;
        }
    }
    EXPECT_GT(twins, 20u);
}

// Only one statement that reads runs: every way of writing, attaching, loading or running a
// second statement is refused before anything runs, and the database is as it was after all;
// on the tables served from memory and on an exported file alike.
TEST_F(QueryFolder, WritesAreRefused) {
    exportServerDatabase(examples().server.tables, ',', path("server.db"), true);
    const ServerDatabase exported = openDatabaseFile(path("server.db"));
    const std::string outside =
        (fs::temp_directory_path() / ("aeth-query-written-" + std::to_string(::getpid()) + ".db"))
            .generic_string();
    const std::vector<std::pair<std::string, std::string>> refused{
        {"INSERT INTO npc (name) VALUES ('x')", "INSERT is refused"},
        {"UPDATE npc SET level = 1", "UPDATE is refused"},
        {"DELETE FROM npc", "DELETE is refused"},
        {"DROP TABLE npc", "DROP is refused"},
        {"DROP INDEX npc_id", "DROP is refused"},
        {"CREATE TABLE t (x)", "CREATE is refused"},
        {"CREATE TEMP VIEW v AS SELECT 1", "CREATE is refused"},
        {"ATTACH '" + outside + "' AS x", "ATTACH is refused"},
        {"PRAGMA writable_schema = 1", "PRAGMA writable_schema is refused"},
        {"PRAGMA journal_mode = WAL", "PRAGMA journal_mode is refused"},
        {"SELECT load_extension('/tmp/x')", "the function load_extension is refused"},
        {"SELECT fts3_tokenizer('simple')", "the function fts3_tokenizer is refused"},
        {"VACUUM INTO '" + outside + "'", "may only read"},
        {"VACUUM", "may only read"},
        {"BEGIN", "a transaction is refused"},
        {"ANALYZE", "is refused"},
        {"SELECT 1; SELECT 2", "at character 11: one statement only"},
        {"SELECT 1; DELETE FROM npc", "one statement only"},
        {"SELECT * FORM npc", "at character 10: near \"FORM\": syntax error"},
        {"", "holds no statement"},
        {std::string("SELECT 1\0; DELETE FROM npc", 26), "at character 9: the SQL holds a NUL"},
        {"INSERT INTO drops (item) SELECT item FROM drops", "INSERT is refused"},
        {"DELETE FROM source WHERE source = 1", "DELETE is refused"},
        {"DROP TABLE drops", "DROP is refused"},
        {"ALTER TABLE npc RENAME TO x", "ALTER TABLE is refused"},
        {"CREATE VIRTUAL TABLE x USING served(npc)", "CREATE is refused"},
        {"SELECT * FROM served", "no such table: served"},
        {"SELECT * FROM pragma_writable_schema", "PRAGMA writable_schema is refused"},
    };
    for (const ServerDatabase* db : {&examples().db, &exported}) {
        const bool served = db == &examples().db;
        const long long before = countOf(*db, "SELECT count(*) FROM drops");
        for (auto [sql, why] : refused) {
            if (served && sql.rfind("DROP INDEX", 0) == 0)
                why = "no such index"; // served tables have no indexes to drop
            const std::string problem = problemOf([&] { ask(*db, sql); });
            EXPECT_EQ(problem.rfind("problem: ", 0), 0u) << sql << " -> " << problem;
            EXPECT_NE(problem.find(why), std::string::npos) << sql << " -> " << problem;
        }
        EXPECT_FALSE(fs::exists(outside));
        EXPECT_EQ(countOf(*db, "SELECT count(*) FROM drops"), before);
        EXPECT_EQ(countOf(*db, "SELECT count(*) FROM sqlite_schema"),
                  countOf(*db, "SELECT count(*) FROM sqlite_schema WHERE sql NOT LIKE '%TEMP%'"));
        // What only reads the schema still runs.
        EXPECT_GT(countOf(*db, "SELECT count(*) FROM pragma_table_info('npc')"), 4);
    }
}

// The time budget stops a query that never ends, as an error; the caller's halt stops it with
// the rows so far; the row limit keeps the first rows and says more were left.
TEST(ServerQuery, TimeBudgetHaltAndLimit) {
    const Examples& e = examples();
    const std::string forever =
        "WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c";
    QueryLimits limits;
    limits.timeout = std::chrono::milliseconds(300);
    // Also when it goes round the served tables, or crosses them with themselves.
    for (const std::string& sql : std::vector<std::string>{
             forever,
             "WITH RECURSIVE c(x) AS (SELECT source FROM drops UNION ALL SELECT x FROM c) "
             "SELECT count(*) FROM c",
             "SELECT count(*) FROM drops a, drops b, drops c, npc, item, source"})
        EXPECT_EQ(problemOf([&] { ask(e.db, sql, limits); }),
                  "error: The query ran past its time budget of 0.3 s and was stopped")
            << sql;
    struct Halt : Progress {
        bool update(size_t, size_t) override { return false; }
    } halt;
    limits.timeout = std::chrono::milliseconds(0);
    EXPECT_TRUE(runQuery(e.db, forever, limits, halt).halted);
    limits.maxRows = 2;
    const QueryResult first = ask(e.db, "SELECT name FROM npc ORDER BY source", limits);
    EXPECT_EQ(first.rowCount(), 2u);
    EXPECT_TRUE(first.truncated);
    limits.maxRows = 100;
    EXPECT_FALSE(ask(e.db, "SELECT name FROM npc", limits).truncated);
}

// Files given as a database that are not one, or are hostile, are refused or stopped: never
// read as something else, never waited on, never written.
TEST_F(QueryFolder, DatabaseFilesThatAreNotOneOrHostile) {
    std::ofstream(path("text.db")) << "npc_begin\t[x]\tnpc_end\n";
    std::ofstream(path("empty.db"));
    ASSERT_EQ(::mkfifo(path("fifo.db").c_str(), 0600), 0);
    fs::create_directory(path("folder.db"));
    {
        sqlite3* raw = nullptr;
        sqlite3_open(path("hostile.db").c_str(), &raw);
        // A view that never ends and a trigger that would write, under the expected name.
        sqlite3_exec(
            raw,
            "CREATE TABLE source (x); CREATE TABLE log (x); "
            "CREATE VIEW npc AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 "
            "FROM c) SELECT x AS name FROM c; "
            "CREATE TRIGGER t AFTER INSERT ON source BEGIN INSERT INTO log VALUES (1); END;",
            nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    const std::vector<std::pair<std::string, std::string>> refused{
        {"text.db", "problem: " + path("text.db") +
                        " is not a database export sqlite wrote: file "
                        "is not a database"},
        {"empty.db", "problem: " + path("empty.db") +
                         " is not a database export sqlite wrote: it has no source table"},
        {"fifo.db", "problem: " + path("fifo.db") + " is not a regular file"},
        {"folder.db", "problem: " + path("folder.db") + " is not a regular file"},
        {"missing.db", "problem: No such file: " + path("missing.db")},
    };
    for (const auto& [name, problem] : refused)
        EXPECT_EQ(problemOf([&] { openDatabaseFile(path(name)); }), problem) << name;
    const std::string before = readFileBytes(path("hostile.db"));
    const ServerDatabase db = openDatabaseFile(path("hostile.db"));
    QueryLimits limits;
    limits.timeout = std::chrono::milliseconds(200);
    EXPECT_NE(problemOf([&] { ask(db, "SELECT max(name) FROM npc", limits); }).find("time budget"),
              std::string::npos);
    EXPECT_NE(problemOf([&] { ask(db, "INSERT INTO source VALUES (1)"); }).find("refused"),
              std::string::npos);
    EXPECT_EQ(readFileBytes(path("hostile.db")), before);
    // A file name SQLite would take for a URI (mode=memory: an empty database, not the file) is
    // a file name. Only a relative one starts with "file:".
    fs::copy_file(path("hostile.db"), path("file:x.db?mode=memory"));
    const fs::path cwd = fs::current_path();
    fs::current_path(dir);
    const std::string logTables = problemOf([] {
        const long long n = countOf(openDatabaseFile("file:x.db?mode=memory"),
                                    "SELECT count(*) FROM sqlite_schema WHERE name = 'log'");
        if (n != 1)
            throw OperationError("another database was opened");
    });
    fs::current_path(cwd);
    EXPECT_EQ(logTables, "");
}

// The export writes the whole database or nothing: an existing file or a folder at the target is
// refused without --force, before any reading; a link is written through; the same folder gives
// the same bytes.
TEST_F(QueryFolder, ExportIsAtomicAndAsksBeforeReplacing) {
    const Examples& e = examples();
    const std::string target = path("server.db");
    exportServerDatabase(e.server.tables, ',', target, false);
    const std::string first = readFileBytes(target);
    EXPECT_EQ(countOf(openDatabaseFile(target), "SELECT count(*) FROM drops"),
              countOf(e.db, "SELECT count(*) FROM drops"));
    EXPECT_EQ(problemOf([&] { exportServerDatabase(e.server.tables, ',', target, false); }),
              "problem: " + target + " exists; --force replaces it");
    exportServerDatabase(e.server.tables, ',', target, true);
    EXPECT_EQ(readFileBytes(target), first);
    fs::create_directory(path("folder"));
    EXPECT_EQ(problemOf([&] { exportServerDatabase(e.server.tables, ',', path("folder"), true); }),
              "problem: " + path("folder") + " is a folder, not a database file");
    fs::create_symlink("server.db", path("link.db"));
    EXPECT_NE(
        problemOf([&] { exportServerDatabase(e.server.tables, ',', path("link.db"), false); }), "");
    std::ofstream(target) << "old";
    exportServerDatabase(e.server.tables, ',', path("link.db"), true);
    EXPECT_TRUE(fs::is_symlink(path("link.db")));
    EXPECT_EQ(readFileBytes(target), first);
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// A lint rule in SQL finds the records its rows' sources name, in whichever file they are; SQL
// that does not compile, or a result without a source, stops the run naming the rule.
TEST(SqlLintRule, FindingsAtTheRecordsTheSourcesName) {
    const LintConfig config = readLintConfig(R"toml(
select = []
[[rule]]
name = "big-spoil"
file = "npcdata"
sql = "SELECT n.source, n.name, d.item FROM npc n JOIN drops d ON d.source = n.source WHERE d.list = 'spoil' AND d.share_n > 5 ORDER BY n.source"
message = "{name} spoils {ITEM}"
severity = "warning"
[[rule]]
name = "spawn-without-npc"
file = "npcdata"
sql = "SELECT s.source, s.npc FROM spawn s WHERE NOT EXISTS (SELECT 1 FROM npc WHERE name = s.npc)"
message = "{npc} spawns but has no record"
)toml",
                                             "cfg.toml");
    LintReport r = lintServer(searchServerFolder(kExamples), checksSkippedBy(config), ',', nullptr,
                              {}, config.rules);
    std::vector<std::string> found;
    for (const Finding& f : r.findings)
        found.push_back(f.check + " " + f.kind + ":" + std::to_string(f.line) + " " + f.record +
                        " " + f.id + ": " + f.message);
    EXPECT_EQ(found,
              (std::vector<std::string>{
                  "big-spoil npcdata:3 porta 20002: porta spoils crafted_leather",
                  "big-spoil npcdata:5 blue_wolf 20004: blue_wolf spoils adena",
                  "big-spoil npcdata:6 cave_bat 20005: cave_bat spoils adena",
                  "big-spoil npcdata:7 blue_wolf 20006: blue_wolf spoils adena",
                  "spawn-without-npc npcpos:7 ghost_wolf : ghost_wolf spawns but has no record",
                  "spawn-without-npc npcpos:8 blue : blue spawns but has no record"}));
    const std::vector<std::pair<std::string, std::string>> wrong{
        {"sql = \"SELECT * FORM npc\"\nmessage = \"m\"",
         "error: c.toml:1:1: rule \"r\": SQL at character 10: near \"FORM\": syntax error"},
        {"sql = \"SELECT name FROM npc\"\nmessage = \"m\"",
         "error: c.toml:1:1: rule \"r\": its SQL returns no \"source\" column to name each "
         "finding's record"},
        {"sql = \"SELECT source FROM npc\"\nmessage = \"{level}\"",
         "error: c.toml:1:1: rule \"r\": the message's {level} is no column of its SQL's result"},
        {"sql = \"WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c LIMIT 1000001) "
         "SELECT 1 AS source FROM c\"\nmessage = \"m\"",
         "error: c.toml:1:1: rule \"r\": its SQL returns more than 1,000,000 rows; narrow it"},
        {"sql = \"DELETE FROM npc\"\nmessage = \"m\"",
         "error: c.toml:1:1: rule \"r\": SQL: the query may only read; DELETE is refused"},
    };
    for (const auto& [rest, problem] : wrong) {
        const LintConfig c =
            readLintConfig("[[rule]]\nname = \"r\"\nfile = \"npcdata\"\n" + rest, "c.toml");
        EXPECT_EQ(problemOf([&] {
                      lintServer(searchServerFolder(kExamples), {}, ',', nullptr, {}, c.rules);
                  }),
                  problem);
    }
    EXPECT_NE(problemOf([] {
                  readLintConfig("[[rule]]\nname = \"r\"\nfile = \"npcdata\"\nsql = \"SELECT "
                                 "source FROM npc\"\nwhere = [\"level > 1\"]\nmessage = \"m\"",
                                 "c.toml");
              }).find("gives \"where\" or \"sql\", not both"),
              std::string::npos);
}
