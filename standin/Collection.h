// SPDX-License-Identifier: MIT
// A table of JSON documents owned by a scope (a user or a household). Reads put the record's id
// back into the document: the integer row id, or the text key for collections keyed by text.
#pragma once

#include "standin/Database.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace kovalt::standin {

using Json = nlohmann::json;

class Collection {
public:
    //! `table` is one of the schema's tables, never outside input.
    Collection(Database& db, const char* table, bool textKeys = false);

    std::int64_t insert(std::int64_t scope, const Json& doc, const std::string& key = {});
    std::optional<Json> find(std::int64_t scope, std::int64_t id) const;
    std::optional<Json> findKey(std::int64_t scope, const std::string& key) const;
    //! The document of `id` or 404 naming `what`.
    Json get(std::int64_t scope, std::int64_t id, const std::string& what) const;
    Json getKey(std::int64_t scope, const std::string& key, const std::string& what) const;
    //! Stores `doc` (without its "id") in place of the row's document.
    void replace(std::int64_t scope, std::int64_t id, const Json& doc);
    void replaceKey(std::int64_t scope, const std::string& key, const Json& doc);
    bool erase(std::int64_t scope, std::int64_t id);
    bool eraseKey(std::int64_t scope, const std::string& key);

    struct Filter {
        std::string where;             //!< SQL over the generated columns, with "?" placeholders
        std::vector<SqlValue> params;
        std::string order = "id DESC";
        std::int64_t limit = -1;
    };
    std::vector<Json> list(std::int64_t scope, const Filter& filter) const;
    std::vector<Json> all(std::int64_t scope) const;

private:
    Json withId(const Row& row) const;

    Database& m_db;
    std::string m_table;
    bool m_textKeys;
};

} // namespace kovalt::standin
