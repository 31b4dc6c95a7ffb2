// SPDX-License-Identifier: MIT
#include "app/time/review/prompt/TimePendingPromptPresentationGate.h"

namespace kovalt {

TimePendingPromptPresentationGate& TimePendingPromptPresentationGate::shared()
{
    static TimePendingPromptPresentationGate gate;
    return gate;
}

bool TimePendingPromptPresentationGate::claim(const QUuid& id)
{
    if (m_activePresenterID)
        return *m_activePresenterID == id;
    m_activePresenterID = id;
    return true;
}

void TimePendingPromptPresentationGate::release(const QUuid& id)
{
    // An empty optional equals no id, so releasing a free gate, releasing twice or releasing after
    // a refused claim changes nothing and cannot free another presenter's hold.
    if (m_activePresenterID == id)
        m_activePresenterID.reset();
}

} // namespace kovalt
