// SPDX-License-Identifier: MIT
// Lets one presenter at a time show the pending-time prompt. A presenter claims the gate with its
// own id before it opens the prompt window and releases it once the window is gone or could not
// be shown. Not observable: a reader gets the value of the moment. GUI thread only, no lock.
#pragma once

#include <QUuid>

#include <optional>

namespace kovalt {

class TimePendingPromptPresentationGate {
public:
    TimePendingPromptPresentationGate() = default;
    TimePendingPromptPresentationGate(const TimePendingPromptPresentationGate&) = delete;
    TimePendingPromptPresentationGate& operator=(const TimePendingPromptPresentationGate&) = delete;

    static TimePendingPromptPresentationGate& shared();

    //! Whether `id` holds the gate afterwards: a free gate goes to `id`, a held one stays with
    //! its holder (who may claim again).
    bool claim(const QUuid& id);
    //! Frees the gate only when `id` holds it.
    void release(const QUuid& id);
    bool isPresenting() const { return m_activePresenterID.has_value(); }

private:
    std::optional<QUuid> m_activePresenterID;
};

} // namespace kovalt
