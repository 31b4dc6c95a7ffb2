// SPDX-License-Identifier: MIT
// "更新于 N 秒前" under the servers page's status banner, redrawn every second while shown.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace kovalt {
class Clock;
class KitLabel;
} // namespace kovalt

namespace kovalt::servers {

class FreshnessLabel : public QWidget {
    Q_OBJECT
public:
    explicit FreshnessLabel(const Clock& clock, QWidget* parent = nullptr);

    void setUpdatedAt(const std::optional<QString>& updatedAt);
    QString text() const;
    //! True while the one-second tick runs (only while shown).
    bool isTicking() const { return m_tick.isActive(); }
    //! Recomputes the age from the clock (what each tick does).
    void tick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    const Clock& m_clock;
    std::optional<QString> m_updatedAt;
    KitLabel* m_text;
    QTimer m_tick;
};

} // namespace kovalt::servers
