// SPDX-License-Identifier: MIT
// The application's one prompt memory: that of the signed-in account, under its settings group,
// replaced whenever the user changes so that no account sees another's snoozes.
#pragma once

#include "core/time/TimePendingPromptMemoryStore.h"

#include <QSettings>

#include <optional>

namespace kovalt {

class TimePendingPromptMemory {
public:
    //! Keys "time.pending.…" with the 24 h snooze; nothing persisted until an account is set.
    TimePendingPromptMemory() : m_store(TimePendingPromptMemoryStore::forAccount(&m_settings, std::nullopt)) {}
    TimePendingPromptMemory(const TimePendingPromptMemory&) = delete;
    TimePendingPromptMemory& operator=(const TimePendingPromptMemory&) = delete;

    //! The memory of `account` (none: kept in memory only), dropping what was held for the last.
    void setAccount(const std::optional<QString>& account)
    {
        m_store = TimePendingPromptMemoryStore::forAccount(&m_settings, account);
    }
    TimePendingPromptMemoryStore& store() { return m_store; }

private:
    QSettings m_settings;
    TimePendingPromptMemoryStore m_store;
};

} // namespace kovalt
