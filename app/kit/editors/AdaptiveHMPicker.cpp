// SPDX-License-Identifier: MIT
#include "app/kit/editors/AdaptiveHMPicker.h"

#include "app/kit/editors/EditorModels.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QComboBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QSignalBlocker>

namespace kovalt {
namespace {

// Shows the local hour and minute of a stored date-time in two menus and replaces it when the user
// picks another. menu() builds each list, and showSelection() is the one place that moves the
// menus to the stored time. A user's choice goes through pick(), which asks HourMinute for the new
// date-time, stores it and emits selectionChanged. setSelection() takes the same display path but
// emits nothing.
QComboBox* menu(int count, const QString& accessibleName)
{
    auto* box = new QComboBox;
    box->setFont(Fonts::figures(ds::fontBody));
    box->setFixedWidth(64);
    box->setAccessibleName(accessibleName);
    // Each value sits at the index equal to itself; showSelection() relies on this when it uses
    // the hour and minute as indexes.
    for (int v = 0; v < count; ++v)
        box->addItem(HourMinute::twoDigits(v), v);
    return box;
}

} // namespace

AdaptiveHMPicker::AdaptiveHMPicker(const std::optional<QString>& label, const QDateTime& selection, QWidget* parent)
    : QWidget(parent)
    , m_selection(selection)
    , m_hour(menu(24, QStringLiteral("小时")))
    , m_minute(menu(60, QStringLiteral("分钟")))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    if (label) {
        auto* caption = new QLabel(*label);
        caption->setTextFormat(Qt::PlainText);
        caption->setObjectName(QStringLiteral("pickerLabel"));
        layout->addWidget(caption);
        layout->addStretch(1);
    }
    m_hour->setObjectName(QStringLiteral("hourMenu"));
    m_minute->setObjectName(QStringLiteral("minuteMenu"));
    layout->addWidget(m_hour);
    layout->addWidget(new KitLabel(QStringLiteral(":"), Fonts::ui(ds::fontBody), DSColor::gray500));
    layout->addWidget(m_minute);
    if (!label)
        layout->addStretch(1);
    showSelection();
    // QComboBox emits activated only for a choice by the user, so setting the index in code does
    // not come back into pick().
    connect(m_hour, &QComboBox::activated, this, [this](int index) { pick(true, m_hour->itemData(index).toInt()); });
    connect(m_minute, &QComboBox::activated, this, [this](int index) { pick(false, m_minute->itemData(index).toInt()); });
}

void AdaptiveHMPicker::setSelection(const QDateTime& selection)
{
    m_selection = selection;
    showSelection();
}

void AdaptiveHMPicker::showSelection()
{
    const QTime t = m_selection.toLocalTime().time();
    // Keeps index changes made here from reaching code that listens to the menus directly.
    const QSignalBlocker hb(m_hour);
    const QSignalBlocker mb(m_minute);
    m_hour->setCurrentIndex(t.hour());
    m_minute->setCurrentIndex(t.minute());
}

void AdaptiveHMPicker::pick(bool hour, int value)
{
    const std::optional<QDateTime> next = hour ? HourMinute::withHour(m_selection, value)
                                               : HourMinute::withMinute(m_selection, value);
    if (next && *next != m_selection) {
        // Stored before the signal, so a slot that calls selection() reads the new value.
        m_selection = *next;
        emit selectionChanged(m_selection);
    }
    // A wall time that does not exist leaves the selection, and the menus show it again.
    showSelection();
}

} // namespace kovalt
