// SPDX-License-Identifier: MIT
// The recommended batch's card of the confirmation queue and the prompt sheet: "sparkles", the
// summary over what the second click leaves, and the two-click button (a spinner while a batch
// runs), on an indigo tint.
#pragma once

#include "app/time/TimeBanners.h"

namespace kovalt {

class DSButton;
class KitLabel;
struct TimeRecommendedBatch;

class TimeRecommendedBatchCard : public TintedPanel {
    Q_OBJECT
public:
    explicit TimeRecommendedBatchCard(QWidget* parent = nullptr);

    void setBatch(const TimeRecommendedBatch& batch, const QString& remainingTitle, bool armed, bool busy);
    DSButton* button() const { return m_button; }

signals:
    void pressed();

private:
    KitLabel* m_title;
    KitLabel* m_rest;
    DSButton* m_button;
    QWidget* m_spinner;
};

} // namespace kovalt
