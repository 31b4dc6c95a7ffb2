// SPDX-License-Identifier: MIT
// Single named JSON documents per scope: settings, the household's rate setting, body targets, the
// server overview and the like.
#pragma once

#include "standin/Database.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace kovalt::standin {

using Json = nlohmann::json;

class Documents {
public:
    explicit Documents(Database& db)
        : m_db(db)
    {
    }

    std::optional<Json> get(std::int64_t scope, const std::string& name) const;
    Json getOr(std::int64_t scope, const std::string& name, const Json& fallback) const;
    void put(std::int64_t scope, const std::string& name, const Json& doc);
    void erase(std::int64_t scope, const std::string& name);

private:
    Database& m_db;
};

} // namespace kovalt::standin
