// SPDX-License-Identifier: MIT
// One SQLite connection shared by every request. Access is serialised: a caller works inside
// `transaction()`, which holds the connection for its whole duration, so each request is atomic and
// a request that throws leaves nothing behind.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kovalt::standin {

using Blob = std::vector<unsigned char>;
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string, Blob>;

//! One result row; columns by position.
class Row {
public:
    explicit Row(std::vector<SqlValue> values)
        : m_values(std::move(values))
    {
    }
    bool isNull(std::size_t i) const;
    std::int64_t integer(std::size_t i) const;
    double real(std::size_t i) const;
    std::string text(std::size_t i) const;
    const Blob& blob(std::size_t i) const;

private:
    std::vector<SqlValue> m_values;
};

class Database {
public:
    //! Opens (creating it 0600 when missing) the database file in WAL mode.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    //! Runs `work` in one transaction; rolls back and rethrows when it throws. Nests.
    template<class Work>
    auto transaction(Work&& work) -> decltype(work())
    {
        std::lock_guard lock(m_mutex);
        Scope scope(*this);
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            scope.commit();
        } else {
            auto result = work();
            scope.commit();
            return result;
        }
    }

    //! Runs one statement with bound parameters; the statement text must be a constant of the code.
    std::vector<Row> query(std::string_view sql, const std::vector<SqlValue>& params = {});
    //! Runs one statement and returns the number of changed rows.
    int run(std::string_view sql, const std::vector<SqlValue>& params = {});
    //! Runs a script without parameters (schema set-up).
    void script(std::string_view sql);
    std::int64_t lastInsertId() const;

private:
    class Scope {
    public:
        explicit Scope(Database& db);
        ~Scope();
        void commit();

    private:
        Database& m_db;
        bool m_done = false;
    };

    sqlite3_stmt* prepared(std::string_view sql);
    void check(int rc, std::string_view what) const;

    sqlite3* m_db = nullptr;
    std::recursive_mutex m_mutex;
    int m_depth = 0;
    std::map<std::string, sqlite3_stmt*, std::less<>> m_statements;
};

} // namespace kovalt::standin
