// SPDX-License-Identifier: MIT
// Metrics of the design's buttons, and the two-click arming of destructive actions. QtCore only.
#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace kovalt {

enum class ControlSize { Mini, Small, Regular, Large, ExtraLarge };

struct ButtonMetrics {
    int horizontalPadding = 0;
    int verticalPadding = 0;
    int fontSize = 0;
    bool operator==(const ButtonMetrics&) const = default;
};

//! Padding and font size of the primary and secondary buttons by control size.
ButtonMetrics buttonMetrics(ControlSize size);

//! Two-click arming: a destructive action arms on the first click and runs on the second click
//! of the same key. One key is armed at a time; arming another key, or clear(), disarms.
class ArmedAction : public QObject {
    Q_OBJECT
public:
    enum class Press { Armed, Fire };

    explicit ArmedAction(QObject* parent = nullptr) : QObject(parent) {}

    //! The click of the action named `key`: Fire when that key was armed (and disarms it),
    //! else arms it.
    Press press(const QString& key);
    bool isArmed(const QString& key) const { return m_armed == key; }
    const std::optional<QString>& armedKey() const { return m_armed; }
    void clear();

signals:
    void changed();

private:
    std::optional<QString> m_armed;
};

} // namespace kovalt
