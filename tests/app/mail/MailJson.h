// SPDX-License-Identifier: MIT
// Mail rows and list pages as the backend sends them, for the scripted mail screens.
#pragma once

#include <QByteArray>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace kovalt::test {

//! One mail row: a Gmail mail received at 09:00 UTC on 2026-03-09, read, not analysed, unless
//! the caller changes a field.
inline nlohmann::json mailJson(std::int64_t id, const std::string& source = "gmail", const std::string& status = "read")
{
    return {{"id", id},
            {"source", source},
            {"kind", "email"},
            {"sender", "Sender " + std::to_string(id)},
            {"sender_addr", "s" + std::to_string(id) + "@example.com"},
            {"title", "Title " + std::to_string(id)},
            {"snippet", "Snippet " + std::to_string(id)},
            {"received_at", "2026-03-09T09:00:00Z"},
            {"importance_score", 0.5},
            {"status", status},
            {"is_ad", false},
            {"ai_analyzed", false}};
}

inline nlohmann::json asAd(nlohmann::json mail)
{
    mail["is_ad"] = true;
    return mail;
}

//! Page 1 of a list holding `items`.
inline QByteArray mailPage(const std::vector<nlohmann::json>& items)
{
    const nlohmann::json page{{"items", items},
                              {"total", items.size()},
                              {"page", 1},
                              {"page_size", 20},
                              {"has_more", false}};
    return QByteArray::fromStdString(page.dump());
}

} // namespace kovalt::test
