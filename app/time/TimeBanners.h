// SPDX-License-Identifier: MIT
// The time section's banners: load status, running timer, passive capture line and the
// pending-time banner. Each only shows what it is given; the texts come from TimeBannersModel.
#pragma once

#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/TimeStatusBanner.h"
#include "app/kit/theme/Theme.h"
#include "app/time/TimeBannersModel.h"

#include <QWidget>

#include <optional>

class QHBoxLayout;

namespace kovalt {

class DSButton;
class KitLabel;
class Spinner;

//! The running timer: "正在：<activity>", "已进行 <elapsed>", "结束" and the stop error.
class TimeInProgressBanner : public QWidget {
    Q_OBJECT
public:
    explicit TimeInProgressBanner(QWidget* parent = nullptr);
    void setTimer(const QString& activity, const std::optional<QString>& elapsed,
                  const std::optional<QString>& stopError);

signals:
    void stopRequested();

private:
    KitLabel* m_title;
    KitLabel* m_elapsed;
    KitLabel* m_error;
};

//! The passive capture line: what the agent records now, or why it does not.
class TimeAutoCaptureBanner : public QWidget {
    Q_OBJECT
public:
    explicit TimeAutoCaptureBanner(QWidget* parent = nullptr);
    void setHealth(const TimeCaptureHealth& health);
    const TimeAutoCaptureState& state() const { return m_state; }

private:
    TimeAutoCaptureState m_state;
    SymbolLabel* m_icon;
    KitLabel* m_title;
    KitLabel* m_detail;
    KitLabel* m_badge;
    TintedPanel* m_badgeFrame;
};

//! How many captured segments wait, as one button that opens the prompt sheet.
class TimePendingPromptBanner : public PlainRowButton {
    Q_OBJECT
public:
    explicit TimePendingPromptBanner(QWidget* parent = nullptr);
    void setCounts(int todayCount, int historyCount, int duplicateCount, std::optional<double> todayMinutes);
    QString title() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    KitLabel* m_title;
};

} // namespace kovalt
