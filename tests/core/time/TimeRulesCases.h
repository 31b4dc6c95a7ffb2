// SPDX-License-Identifier: MIT
// Building captured segments and categories for the confirmation-rule tests, and running a rule
// over every order of its input.
#pragma once

#include "core/time/TimePendingConfirmationRules.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <algorithm>
#include <random>

namespace kovalt::test {

namespace rules = TimePendingConfirmationRules;

//! A pending capture of the agent; adjust the fields a case needs.
inline TimeEntry seg(std::int64_t id, const char* date, const char* start, std::optional<const char*> end,
                     const char* activity, std::optional<double> minutes = std::nullopt)
{
    TimeEntry e;
    e.id = id;
    e.date = QString::fromUtf8(date);
    e.start_time = QString::fromUtf8(start);
    if (end)
        e.end_time = QString::fromUtf8(*end);
    e.activity = QString::fromUtf8(activity);
    e.duration_min = minutes;
    e.source = QStringLiteral("tarnix");
    e.confirmed = 0;
    return e;
}

inline TimeEntry withCategory(TimeEntry e, std::int64_t id)
{
    e.category_id = id;
    return e;
}

inline TimeEntry withSource(TimeEntry e, const char* source)
{
    e.source = QString::fromUtf8(source);
    return e;
}

inline TimeEntry withNote(TimeEntry e, const char* note)
{
    e.raw_note = QString::fromUtf8(note);
    return e;
}

inline TimeEntry confirmedEntry(TimeEntry e)
{
    e.confirmed = 1;
    return e;
}

inline TimeCategory cat(std::int64_t id, const char* name, std::optional<const char*> dim)
{
    TimeCategory c;
    c.id = id;
    c.name = QString::fromUtf8(name);
    if (dim)
        c.value_dim = QString::fromUtf8(*dim);
    return c;
}

//! The stand-in's categories: 1 工作 推进, 2 学习 推进, 3 吃饭 维持, 7 娱乐 消遣, 9 通勤 应付, 15 杂项 (no dimension).
inline TimeCategoryMap demoCategories()
{
    TimeCategoryMap map;
    for (const TimeCategory& c : {cat(1, "工作", "推进"), cat(2, "学习", "推进"), cat(3, "吃饭", "维持"),
                                  cat(7, "娱乐", "消遣"), cat(9, "通勤", "应付"), cat(15, "杂项", std::nullopt)})
        map.emplace(c.id, c);
    return map;
}

inline QDateTime melbourne(const char* date, const char* time)
{
    return QDateTime(QDate::fromString(QString::fromUtf8(date), QStringLiteral("yyyy-MM-dd")),
                     QTime::fromString(QString::fromUtf8(time), QStringLiteral("HH:mm:ss")),
                     QTimeZone(QByteArrayLiteral("Australia/Melbourne")));
}

inline std::vector<std::int64_t> idsOf(const std::vector<TimeEntry>& entries)
{
    std::vector<std::int64_t> ids;
    for (const TimeEntry& e : entries)
        ids.push_back(e.id);
    return ids;
}

inline std::vector<std::int64_t> sortedIDs(const TimeEntryIDSet& set)
{
    std::vector<std::int64_t> ids(set.begin(), set.end());
    std::sort(ids.begin(), ids.end());
    return ids;
}

//! `rule` gives the same result for the entries as given, reversed and in several shuffles.
template <class Rule>
void expectOrderFree(const std::vector<TimeEntry>& entries, Rule rule)
{
    const auto expected = rule(entries);
    std::vector<TimeEntry> order(entries.rbegin(), entries.rend());
    EXPECT_EQ(rule(order), expected) << "reversed input";
    std::mt19937 random(17);
    for (int round = 0; round < 8; ++round) {
        std::shuffle(order.begin(), order.end(), random);
        EXPECT_EQ(rule(order), expected) << "shuffle " << round;
    }
}

} // namespace kovalt::test
