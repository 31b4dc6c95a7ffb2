// SPDX-License-Identifier: MIT
#include "core/time/TimeEntryWrites.h"

#include "core/client/OrvaneAPIClient.h"

namespace kovalt {

// Passes the confirming, changing and removing of a time entry on to the API client, using the
// client held here or the shared one when there is none. Each write awaits its request, so a
// caller resumes after it ends and receives its exceptions.
OrvaneAPIClient& OrvaneTimeEntryWrites::client() const
{
    return m_client ? *m_client : OrvaneAPIClient::shared();
}

QCoro::Task<void> OrvaneTimeEntryWrites::confirm(std::int64_t id, std::optional<std::int64_t> categoryId,
                                                 std::optional<QString> activity)
{
    auto sending = client().timeConfirmEntry(id, categoryId, std::move(activity));
    co_await sending;
}

QCoro::Task<void> OrvaneTimeEntryWrites::update(std::int64_t id, TimeEntryUpdateRequest request)
{
    auto sending = client().timeUpdateEntry(id, std::move(request));
    co_await sending;
}

QCoro::Task<void> OrvaneTimeEntryWrites::remove(std::int64_t id)
{
    auto sending = client().timeDeleteEntry(id);
    co_await sending;
}

} // namespace kovalt
