// SPDX-License-Identifier: MIT
#include "app/kit/buttons/ButtonStyleModel.h"

namespace kovalt {

// Supplies fixed button metrics per size, and tracks the one armed key; press() and clear() signal
// a change only after the state has been updated.
ButtonMetrics buttonMetrics(ControlSize size)
{
    switch (size) {
    case ControlSize::Mini:
    case ControlSize::Small:
        return {12, 6, 13};
    case ControlSize::Regular:
        return {16, 9, 14};
    case ControlSize::Large:
    case ControlSize::ExtraLarge:
        break;
    }
    return {20, 12, 15};
}

ArmedAction::Press ArmedAction::press(const QString& key)
{
    // An empty optional equals no key, so a first click always arms, even with an empty key.
    if (m_armed == key) {
        m_armed.reset();
        emit changed();
        return Press::Fire;
    }
    m_armed = key;
    emit changed();
    return Press::Armed;
}

void ArmedAction::clear()
{
    if (!m_armed)
        return;
    m_armed.reset();
    emit changed();
}

} // namespace kovalt
