// SPDX-License-Identifier: MIT
// The three writes of one captured segment that the review batches send: confirm, rewrite and
// delete. The REST client implements them; tests wrap that to watch the requests come and go.
#pragma once

#include "core/records/TimeDomainModels.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <optional>

namespace kovalt {

class OrvaneAPIClient;

class TimeEntryWrites {
public:
    virtual ~TimeEntryWrites() = default;

    //! Marks the entry confirmed, with the category and activity when given. Throws on failure.
    virtual QCoro::Task<void> confirm(std::int64_t id, std::optional<std::int64_t> categoryId,
                                      std::optional<QString> activity) = 0;
    //! Sends the partial update unchanged. Throws on failure.
    virtual QCoro::Task<void> update(std::int64_t id, TimeEntryUpdateRequest request) = 0;
    //! Deletes the entry. Throws on failure.
    virtual QCoro::Task<void> remove(std::int64_t id) = 0;
};

//! The writes as PATCH and DELETE /time/<id> through the REST client; the answers are not read.
class OrvaneTimeEntryWrites final : public TimeEntryWrites {
public:
    //! OrvaneAPIClient::shared() when null.
    explicit OrvaneTimeEntryWrites(OrvaneAPIClient* client = nullptr) : m_client(client) {}

    QCoro::Task<void> confirm(std::int64_t id, std::optional<std::int64_t> categoryId,
                              std::optional<QString> activity) override;
    QCoro::Task<void> update(std::int64_t id, TimeEntryUpdateRequest request) override;
    QCoro::Task<void> remove(std::int64_t id) override;

private:
    OrvaneAPIClient& client() const;

    OrvaneAPIClient* m_client;
};

} // namespace kovalt
