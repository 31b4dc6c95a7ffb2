// SPDX-License-Identifier: MIT
// Sets the hour and minute of a date with two menus (00–23, 00–59); the day stays and the seconds
// are cleared. Times are read and written in the device's time zone.
#pragma once

#include <QDateTime>
#include <QWidget>

#include <optional>

class QComboBox;

namespace kovalt {

class AdaptiveHMPicker : public QWidget {
    Q_OBJECT
public:
    AdaptiveHMPicker(const std::optional<QString>& label, const QDateTime& selection, QWidget* parent = nullptr);

    const QDateTime& selection() const { return m_selection; }
    void setSelection(const QDateTime& selection);

    QComboBox* hourMenu() const { return m_hour; }
    QComboBox* minuteMenu() const { return m_minute; }

signals:
    void selectionChanged(const QDateTime& selection);

private:
    void showSelection();
    void pick(bool hour, int value);

    QDateTime m_selection;
    QComboBox* m_hour;
    QComboBox* m_minute;
};

} // namespace kovalt
