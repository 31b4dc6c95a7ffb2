// SPDX-License-Identifier: MIT
// The time screens' shared week and date texts, in the device's zone: weeks begin on Monday,
// day keys are ASCII "yyyy-MM-dd", the rest is written the zh_CN way. QtCore only.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace kovalt::TimeFmt {

//! The Monday of the week holding `day`, whatever the locale's first weekday.
QDate weekStart(QDate day);
//! 00:00 on the Monday of the week holding `at`, in `at`'s zone; the start of `at`'s own day when
//! that Monday has no midnight.
QDateTime weekStart(const QDateTime& at);
//! "M/d – M/d" of a week's first day and the sixth day after it ("12/29 – 1/4").
QString weekLabel(QDate start);

//! Day key "yyyy-MM-dd" with ASCII digits.
QString ymd(QDate day);
//! "M月d日 周一".
QString day(QDate day);
//! "yyyy年M月".
QString month(QDate day);
//! "M/d".
QString md(QDate day);

} // namespace kovalt::TimeFmt
