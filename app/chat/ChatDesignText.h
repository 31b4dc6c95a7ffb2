// SPDX-License-Identifier: MIT
// The chat screens' shared texts: the sub-agent kind symbols and the short relative-time text of
// the session list. QtCore only; the colours are in ChatDesignTokens.h.
#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

namespace kovalt::ChatDesignTokens {

//! The symbol name for a sub-agent run's kind (case-insensitive; unknown kinds give "cpu").
QString subagentKindIcon(const QString& kind);

//! The age of `date` at `now` as a short Chinese text ("刚刚", "5分钟前", "昨天", a weekday, "3月5日").
//! Calendar days are those of `zone`; "yesterday" is the day before `now`'s day so results do not
//! depend on the wall clock.
QString relativeTime(const QDateTime& date, const QDateTime& now,
                     const QTimeZone& zone = QTimeZone::systemTimeZone());

} // namespace kovalt::ChatDesignTokens
