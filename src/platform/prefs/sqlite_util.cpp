/*
 * Turns failing open, prepare, bind and step calls into sqlite::Error. Exec and QueryText run on
 * Statement, which prepares in its constructor and finalizes in its destructor, so a throw midway
 * still releases the statement. A Statement borrows the connection and asks it for error details,
 * so it must not outlive it.
 */
#include "platform/prefs/sqlite_util.h"

#include <sqlite3.h>

namespace nb::sqlite {
namespace {

// Call this straight after the failure: another call on the same connection can replace the stored
// code and message. rc is used only without a connection.
[[noreturn]] void Throw(sqlite3* db, int rc) {
    throw Error(db ? sqlite3_extended_errcode(db) : rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

}  // namespace

void DbCloser::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

DbPtr Open(const std::string& path) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Takes ownership before rc is checked, because a failed open usually still returns a handle
    // that has to be closed.
    DbPtr db(raw);
    if (rc != SQLITE_OK) {
        // The handle still carries the message, except when SQLite ran out of memory.
        throw Error(rc, raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    }
    sqlite3_extended_result_codes(db.get(), 1);
    return db;
}

void Exec(sqlite3* db, const char* sql) {
    Statement stmt(db, sql);
    while (stmt.Step()) {
    }
}

std::string QueryText(sqlite3* db, const char* sql) {
    Statement stmt(db, sql);
    return stmt.Step() ? stmt.ColumnText(0) : std::string{};
}

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
    // Only the first statement in sql is compiled; the null tail pointer means any text after it
    // is ignored.
    Check(sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr));
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

void Statement::Check(int rc) const {
    if (rc != SQLITE_OK) Throw(db_, rc);
}

void Statement::BindText(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may go away after the
    // call.
    Check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void Statement::BindInt(int index, std::int64_t value) {
    Check(sqlite3_bind_int64(stmt_, index, static_cast<sqlite3_int64>(value)));
}

void Statement::BindDouble(int index, double value) {
    Check(sqlite3_bind_double(stmt_, index, value));
}

bool Statement::Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Throw(db_, rc);
}

void Statement::Reset() {
    // The result is ignored because it only repeats an error that Step has already thrown.
    // Clearing the bindings turns a forgotten parameter into NULL instead of the previous row's
    // value.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int Statement::ColumnType(int column) const {
    return sqlite3_column_type(stmt_, column);
}

std::int64_t Statement::ColumnInt(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double Statement::ColumnDouble(int column) const {
    return sqlite3_column_double(stmt_, column);
}

std::string Statement::ColumnText(int column) const {
    const auto* text = sqlite3_column_text(stmt_, column);
    // Asked after the text, since fetching the text may convert the value and change its length.
    // Using the byte count keeps embedded zero bytes.
    const int bytes = sqlite3_column_bytes(stmt_, column);
    if (!text || bytes <= 0) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(bytes));
}

}  // namespace nb::sqlite
