// SPDX-License-Identifier: MIT
#include "standin/Collection.h"

#include "standin/ApiError.h"

namespace kovalt::standin {

namespace {

// Keeps JSON documents as rows of one table, with the id held outside the stored text. Writes pass
// through stored(), which cuts the id out; reads pass through withId(), which puts it back from
// the row. Lookups, updates and deletes also match on scope, so an id or key from another scope
// finds nothing. Values are bound as parameters, while the table name and filter text are joined
// into the SQL.
std::string stored(Json doc)
{
    doc.erase("id");
    // Invalid UTF-8 is replaced instead of making dump() throw.
    return doc.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace

Collection::Collection(Database& db, const char* table, bool textKeys)
    : m_db(db)
    , m_table(table)
    , m_textKeys(textKeys)
{
}

// Reads columns by position, so each SELECT feeding it must list id, key, doc in that order.
Json Collection::withId(const Row& row) const
{
    Json doc = Json::parse(row.text(2));
    if (m_textKeys)
        doc["id"] = row.text(1);
    else
        doc["id"] = row.integer(0);
    return doc;
}

std::int64_t Collection::insert(std::int64_t scope, const Json& doc, const std::string& key)
{
    // Without a key, an integer-keyed row stores NULL; a text-keyed one stores the key as given.
    // The row id is returned in both cases.
    m_db.run("INSERT INTO " + m_table + "(scope, key, doc) VALUES(?, ?, ?)",
             {scope, key.empty() && !m_textKeys ? SqlValue(nullptr) : SqlValue(key), stored(doc)});
    return m_db.lastInsertId();
}

std::optional<Json> Collection::find(std::int64_t scope, std::int64_t id) const
{
    const auto rows = m_db.query("SELECT id, key, doc FROM " + m_table + " WHERE scope = ? AND id = ?", {scope, id});
    if (rows.empty())
        return std::nullopt;
    return withId(rows.front());
}

std::optional<Json> Collection::findKey(std::int64_t scope, const std::string& key) const
{
    const auto rows = m_db.query("SELECT id, key, doc FROM " + m_table + " WHERE scope = ? AND key = ?", {scope, key});
    if (rows.empty())
        return std::nullopt;
    return withId(rows.front());
}

Json Collection::get(std::int64_t scope, std::int64_t id, const std::string& what) const
{
    auto doc = find(scope, id);
    if (!doc)
        notFound(what);
    return *doc;
}

Json Collection::getKey(std::int64_t scope, const std::string& key, const std::string& what) const
{
    auto doc = findKey(scope, key);
    if (!doc)
        notFound(what);
    return *doc;
}

// Swaps the whole document without merging. When no row matches, nothing is written.
void Collection::replace(std::int64_t scope, std::int64_t id, const Json& doc)
{
    m_db.run("UPDATE " + m_table + " SET doc = ? WHERE scope = ? AND id = ?", {stored(doc), scope, id});
}

void Collection::replaceKey(std::int64_t scope, const std::string& key, const Json& doc)
{
    m_db.run("UPDATE " + m_table + " SET doc = ? WHERE scope = ? AND key = ?", {stored(doc), scope, key});
}

bool Collection::erase(std::int64_t scope, std::int64_t id)
{
    return m_db.run("DELETE FROM " + m_table + " WHERE scope = ? AND id = ?", {scope, id}) > 0;
}

bool Collection::eraseKey(std::int64_t scope, const std::string& key)
{
    return m_db.run("DELETE FROM " + m_table + " WHERE scope = ? AND key = ?", {scope, key}) > 0;
}

std::vector<Json> Collection::list(std::int64_t scope, const Filter& filter) const
{
    std::string sql = "SELECT id, key, doc FROM " + m_table + " WHERE scope = ?";
    // The parentheses keep an OR in the filter from reaching past the scope test.
    if (!filter.where.empty())
        sql += " AND (" + filter.where + ")";
    // A negative limit is no limit in SQLite.
    sql += " ORDER BY " + filter.order + " LIMIT ?";
    // Order follows the placeholders: scope, the filter's own values, then the limit.
    std::vector<SqlValue> params{scope};
    params.insert(params.end(), filter.params.begin(), filter.params.end());
    params.emplace_back(filter.limit);
    std::vector<Json> out;
    for (const auto& row : m_db.query(sql, params))
        out.push_back(withId(row));
    return out;
}

std::vector<Json> Collection::all(std::int64_t scope) const
{
    return list(scope, Filter{});
}

} // namespace kovalt::standin
