// SPDX-License-Identifier: MIT
// The chat screens' shared vocabulary: status colours, the sub-agent kind symbols and the short
// relative-time text of the session list.
#pragma once

#include "app/kit/Theme.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace kovalt::ChatDesignTokens {

const DynamicColor& accent();        //!< active session, rename action, new-session row
const DynamicColor& activeRowFill(); //!< background of the active session's row
const DynamicColor& running();       //!< green status
const DynamicColor& waiting();       //!< amber status
const DynamicColor& idle();          //!< grey status; an inactive session's dot
const DynamicColor& errorTint();     //!< red status for failures
const DynamicColor& pinTint();       //!< the pin mark and the pin action

//! The symbol name for a sub-agent run's kind (case-insensitive; unknown kinds give "cpu").
QString subagentKindIcon(const QString& kind);

//! The age of `date` at `now` as a short Chinese text ("刚刚", "5分钟前", "昨天", a weekday, "3月5日").
//! Calendar days are those of `zone`; "yesterday" is the day before `now`'s day so results do not
//! depend on the wall clock.
QString relativeTime(const QDateTime& date, const QDateTime& now,
                     const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace kovalt::ChatDesignTokens
