// SPDX-License-Identifier: MIT
// The agent's proposals waiting for the user. Committing one applies its payload to the domain it
// names, so the screens show the record.
#pragma once

#include "standin/Services.h"

#include <optional>
#include <string>

namespace kovalt::standin {

class PendingBook {
public:
    explicit PendingBook(Services& services)
        : s(services)
    {
    }

    //! Stores a new open item and returns it. Ids use only unreserved URL characters.
    Json create(std::int64_t user, const std::string& domain, Json payload, const std::optional<std::string>& session,
                const std::optional<std::string>& sourceText);
    Json get(std::int64_t user, const std::string& id) const;
    std::vector<Json> list(std::int64_t user, const std::optional<std::string>& status,
                           const std::optional<std::string>& domain) const;
    Json updatePayload(std::int64_t user, const std::string& id, Json payload);
    //! Applies an open item; committing a committed item again returns it unchanged.
    Json commit(const User& user, const std::string& id);
    Json reject(std::int64_t user, const std::string& id);

private:
    //! Writes the payload to its domain and returns the reference of the record made.
    std::string apply(const User& user, const Json& item);

    Services& s;
};

} // namespace kovalt::standin
