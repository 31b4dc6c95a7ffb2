// SPDX-License-Identifier: MIT
// Shared pieces of the confirmation card tests: finding and pressing the cards' controls, the
// pending segments of the stand-in's demo day, and light and dark grabs at a card's width.
#pragma once

#include "core/records/Models.h"
#include "tests/app/kit/KitFixture.h"
#include "tests/app/time/TimeShellFixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

namespace kovalt::test {

template <class T = QAbstractButton>
T* cardChild(QWidget& card, const QString& name)
{
    T* child = card.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name.toStdString();
    return child;
}

inline void press(QWidget& card, const QString& name)
{
    auto* button = cardChild(card, name);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled()) << name.toStdString();
    QTest::mouseClick(button, Qt::LeftButton);
}

//! A click on the card's title: the card itself, not one of its controls.
inline void tapCard(QWidget& card)
{
    QTest::mouseClick(cardChild<QWidget>(card, QStringLiteral("cardTitle")), Qt::LeftButton);
}

//! True when the named child is there and shown inside the card.
inline bool shows(QWidget& card, const QString& name)
{
    auto* child = card.findChild<QWidget*>(name);
    return child && child->isVisibleTo(&card);
}

//! The grab of a card `width` wide at the height it asks for.
void cardShots(QWidget& card, const QString& name, int width = 700);

//! A captured segment of a scripted server: 10:05–10:50 on 12 March 2025, 45 minutes, with the
//! applications YouTube 86 % and Safari 14 %.
TimeEntry scriptedSegment(std::int64_t id, const QString& activity);
//! The unconfirmed segment of the stand-in's demo that has this activity and start.
TimeEntry demoSegment(AppState& app, const QString& activity, const QString& date, const QString& start);
//! The entry as the stand-in keeps it now, confirmed or not.
std::optional<TimeEntry> storedEntry(OrvaneAPIClient& client, const TimeEntry& entry);

} // namespace kovalt::test
