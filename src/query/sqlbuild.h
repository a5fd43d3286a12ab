#pragma once

#include "query/serverdb.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3_stmt;

namespace aethrian {

// What serverdb.cpp and sqlrun.cpp share: a prepared statement that finalizes itself, SQLite's
// failures as the program's errors, and the quoting of names.

class Statement {
  public:
    Statement() = default;
    explicit Statement(sqlite3_stmt* s) : s_(s) {}
    Statement(Statement&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
    Statement& operator=(Statement&& o) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();
    sqlite3_stmt* get() const { return s_; }

  private:
    sqlite3_stmt* s_ = nullptr;
};

// `sql` prepared on `db`; a failure is an OperationError with SQLite's message: for the program's
// own statements, which only a fault (or a file past SQLite's limits) makes fail.
Statement prepareOwn(sqlite3* db, const std::string& sql);
void execOwn(sqlite3* db, const std::string& sql);
[[noreturn]] void throwSqlite(sqlite3* db, const std::string& doing);

// "name" quoted as an SQL identifier.
std::string quoteName(std::string_view name);

// The settings every connection gets, whatever opened it: no extensions, no writes to the schema
// by pragmas, no trust in functions a database file's schema names, and sizes a query cannot
// blow up past.
void hardenConnection(sqlite3* db);

// A text value of a cell read as a number, as the rest of the program reads one with `divider`
// (either decimal point, blanks around, an exponent); none for any other text.
std::optional<long double> sqlNumber(std::string_view text, char divider);

} // namespace aethrian
