// SPDX-License-Identifier: MIT
// The warning that automatic capture is not working (no status file, a stale one, or no
// accessibility permission), with the restart and settings buttons. Hidden for a healthy reading.
#pragma once

#include "app/time/TimeBanners.h"

#include <QDateTime>

namespace kovalt {

class TimeCaptureHealthBanner : public TintedPanel {
    Q_OBJECT
public:
    //! `model` null: restarts the agent's unit; `openSettings` empty: the desktop's settings.
    explicit TimeCaptureHealthBanner(TimeCaptureHealthBannerModel* model = nullptr,
                                     std::function<void()> openSettings = {}, QWidget* parent = nullptr);

    //! The owner's latest reading, judged at `now`.
    void setHealth(const std::optional<TimeCaptureHealth>& health, const QDateTime& now);
    std::optional<TimeCaptureHealthIssue> issue() const { return m_issue; }
    TimeCaptureHealthBannerModel& model() const { return *m_model; }

private:
    void refreshRestart();

    TimeCaptureHealthBannerModel* m_model;
    std::function<void()> m_openSettings;
    std::optional<TimeCaptureHealthIssue> m_issue;
    KitLabel* m_title;
    KitLabel* m_hint;
    DSButton* m_restart;
    DSButton* m_settings;
};

} // namespace kovalt
