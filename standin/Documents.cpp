// SPDX-License-Identifier: MIT
#include "standin/Documents.h"

namespace kovalt::standin {

// Stores JSON documents as text, one row per scope and name; getOr supplies a fallback without
// saving it, and put replaces a whole document.
std::optional<Json> Documents::get(std::int64_t scope, const std::string& name) const
{
    const auto rows = m_db.query("SELECT doc FROM documents WHERE scope = ? AND name = ?", {scope, name});
    if (rows.empty())
        return std::nullopt;
    return Json::parse(rows.front().text(0));
}

Json Documents::getOr(std::int64_t scope, const std::string& name, const Json& fallback) const
{
    auto doc = get(scope, name);
    return doc ? *doc : fallback;
}

void Documents::put(std::int64_t scope, const std::string& name, const Json& doc)
{
    // The conflict clause needs (scope, name) to be unique in the table. Invalid UTF-8 is replaced
    // while dumping, where the default would throw.
    m_db.run("INSERT INTO documents(scope, name, doc) VALUES(?, ?, ?) "
             "ON CONFLICT(scope, name) DO UPDATE SET doc = excluded.doc",
             {scope, name, doc.dump(-1, ' ', false, Json::error_handler_t::replace)});
}

void Documents::erase(std::int64_t scope, const std::string& name)
{
    m_db.run("DELETE FROM documents WHERE scope = ? AND name = ?", {scope, name});
}

} // namespace kovalt::standin
