// SPDX-License-Identifier: MIT
#include "standin/Database.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

namespace kovalt::standin {

// Runs SQL on one SQLite connection and returns results as copied rows. query() takes the lock,
// gets a cached statement from prepared(), binds the values and steps to the end before returning,
// so the statement is free for reuse. Transactions go through Scope, where a depth counter lets
// just the outermost one begin and commit. The recursive mutex lets the thread inside
// transaction() call query() and run() without blocking itself.
bool Row::isNull(std::size_t i) const
{
    return std::holds_alternative<std::nullptr_t>(m_values.at(i));
}

// A real is cut toward zero (2.9 gives 2); NULL, text and blobs give 0. A column past the end
// throws, through at().
std::int64_t Row::integer(std::size_t i) const
{
    const auto& v = m_values.at(i);
    if (const auto* n = std::get_if<std::int64_t>(&v))
        return *n;
    if (const auto* d = std::get_if<double>(&v))
        return static_cast<std::int64_t>(*d);
    return 0;
}

double Row::real(std::size_t i) const
{
    const auto& v = m_values.at(i);
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    if (const auto* n = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*n);
    return 0;
}

// Integers become decimal digits; a real, NULL or blob reads as empty text.
std::string Row::text(std::size_t i) const
{
    const auto& v = m_values.at(i);
    if (const auto* s = std::get_if<std::string>(&v))
        return *s;
    if (const auto* n = std::get_if<std::int64_t>(&v))
        return std::to_string(*n);
    return {};
}

// The static blob gives other column types something to refer to after the return. A stored blob's
// reference lasts no longer than its Row.
const Blob& Row::blob(std::size_t i) const
{
    static const Blob empty;
    const auto* b = std::get_if<Blob>(&m_values.at(i));
    return b ? *b : empty;
}

Database::Database(const std::string& path)
{
    // Create the file private before SQLite opens it; its WAL and shared-memory files copy the mode.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot open database file " + path);
    ::close(fd);
    if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
        // SQLite can hand back a connection even when opening fails, so it is closed, after its
        // message has been copied.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw std::runtime_error("cannot open database: " + message);
    }
    // Set first, so the switch to WAL also waits up to 5 seconds on a busy file. Foreign keys are
    // a per-connection setting in SQLite.
    sqlite3_busy_timeout(m_db, 5000);
    script("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
}

Database::~Database()
{
    // Statements go first: sqlite3_close refuses a connection that still has some.
    for (auto& [sql, stmt] : m_statements)
        sqlite3_finalize(stmt);
    sqlite3_close(m_db);
}

void Database::check(int rc, std::string_view what) const
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(m_db));
}

sqlite3_stmt* Database::prepared(std::string_view sql)
{
    if (const auto it = m_statements.find(sql); it != m_statements.end()) {
        sqlite3_reset(it->second);
        // Resetting keeps old bindings, so they are cleared; a parameter not passed then reads as
        // NULL, not as the last call's value.
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* stmt = nullptr;
    check(sqlite3_prepare_v2(m_db, sql.data(), int(sql.size()), &stmt, nullptr), "prepare");
    m_statements.emplace(std::string(sql), stmt);
    return stmt;
}

std::vector<Row> Database::query(std::string_view sql, const std::vector<SqlValue>& params)
{
    std::lock_guard lock(m_mutex);
    sqlite3_stmt* stmt = prepared(sql);
    for (std::size_t i = 0; i < params.size(); ++i) {
        // SQLite counts parameters from 1. SQLITE_TRANSIENT makes it copy text and blobs, so
        // nothing points into params afterwards.
        const int at = int(i) + 1;
        const auto& p = params[i];
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::nullptr_t>(p))
            rc = sqlite3_bind_null(stmt, at);
        else if (const auto* n = std::get_if<std::int64_t>(&p))
            rc = sqlite3_bind_int64(stmt, at, *n);
        else if (const auto* d = std::get_if<double>(&p))
            rc = sqlite3_bind_double(stmt, at, *d);
        else if (const auto* s = std::get_if<std::string>(&p))
            rc = sqlite3_bind_text(stmt, at, s->data(), int(s->size()), SQLITE_TRANSIENT);
        else if (const auto* b = std::get_if<Blob>(&p))
            rc = sqlite3_bind_blob(stmt, at, b->data(), int(b->size()), SQLITE_TRANSIENT);
        check(rc, "bind");
    }
    std::vector<Row> rows;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW) {
            const std::string message = sqlite3_errmsg(m_db);
            sqlite3_reset(stmt);
            throw std::runtime_error("step: " + message);
        }
        const int n = sqlite3_column_count(stmt);
        std::vector<SqlValue> values;
        values.reserve(std::size_t(n));
        for (int c = 0; c < n; ++c) {
            switch (sqlite3_column_type(stmt, c)) {
            case SQLITE_INTEGER:
                values.emplace_back(std::int64_t(sqlite3_column_int64(stmt, c)));
                break;
            case SQLITE_FLOAT:
                values.emplace_back(sqlite3_column_double(stmt, c));
                break;
            case SQLITE_TEXT: {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                values.emplace_back(std::string(p, std::size_t(sqlite3_column_bytes(stmt, c))));
                break;
            }
            case SQLITE_BLOB: {
                const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, c));
                values.emplace_back(Blob(p, p + sqlite3_column_bytes(stmt, c)));
                break;
            }
            default:
                values.emplace_back(nullptr);
            }
        }
        rows.emplace_back(std::move(values));
    }
    sqlite3_reset(stmt);
    return rows;
}

int Database::run(std::string_view sql, const std::vector<SqlValue>& params)
{
    // Held across both calls, so no other thread's statement can change the count in between.
    std::lock_guard lock(m_mutex);
    query(sql, params);
    return sqlite3_changes(m_db);
}

void Database::script(std::string_view sql)
{
    std::lock_guard lock(m_mutex);
    char* error = nullptr;
    if (sqlite3_exec(m_db, std::string(sql).c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("sql: " + message);
    }
}

// Takes no lock, so it belongs inside the transaction that did the insert; elsewhere another
// thread's insert may be the last.
std::int64_t Database::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

Database::Scope::Scope(Database& db)
    : m_db(db)
{
    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and
    // not midway through the work.
    if (m_db.m_depth++ == 0)
        m_db.script("BEGIN IMMEDIATE");
}

void Database::Scope::commit()
{
    // An inner scope at depth 2 sends nothing and is merely marked done; its changes wait for the
    // outer COMMIT. Should COMMIT throw, m_done stays false and the destructor rolls back.
    if (m_db.m_depth == 1)
        m_db.script("COMMIT");
    m_done = true;
}

Database::Scope::~Scope()
{
    // A nested scope that fails passes its exception to the outer one, which then rolls back.
    if (--m_db.m_depth == 0 && !m_done)
        sqlite3_exec(m_db.m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

} // namespace kovalt::standin
