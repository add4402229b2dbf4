#pragma once
// Thin RAII over the SQLite C API for the preferences store. Failures throw sqlite::Error;
// the store catches them at its boundaries, so they never reach callers of Prefs.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace nb::sqlite {

/// A failed SQLite call: the extended result code and the library's message.
class Error : public std::runtime_error {
  public:
    Error(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    /// Extended result code (compare `Code() & 0xff` with the primary codes).
    int Code() const { return code_; }

  private:
    int code_;
};

struct DbCloser {
    void operator()(sqlite3* db) const;
};
/// An open connection; closing it also checkpoints and removes the WAL when it is the last one.
using DbPtr = std::unique_ptr<sqlite3, DbCloser>;

/// Opens (creating if needed) a read-write connection with extended result codes on.
DbPtr Open(const std::string& path);

/// Runs fixed SQL text that takes no parameters. Never pass text built from data.
void Exec(sqlite3* db, const char* sql);

/// Runs fixed SQL and returns the first column of its first row as text ("" if none).
std::string QueryText(sqlite3* db, const char* sql);

/// A prepared statement; every value goes in through Bind*, never through the SQL text.
class Statement {
  public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void BindText(int index, std::string_view text);
    void BindInt(int index, std::int64_t value);
    void BindDouble(int index, double value);
    /// Advances; true while a row is available, false once done.
    bool Step();
    /// Makes the statement ready to run again with new bindings.
    void Reset();

    /// SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int ColumnType(int column) const;
    std::int64_t ColumnInt(int column) const;
    double ColumnDouble(int column) const;
    std::string ColumnText(int column) const;

  private:
    void Check(int rc) const;
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace nb::sqlite
