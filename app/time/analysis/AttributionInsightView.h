// SPDX-License-Identifier: MIT
// The attribution insight of the time analysis: the observation card, the sleep-against-push
// scatter with its threshold note (three days on), and the correlation rows. It only lays out
// the backend's answer; it has no state and no actions.
#pragma once

#include "app/kit/theme/Theme.h"
#include "core/records/AttributionModels.h"

#include <QWidget>

#include <vector>

namespace kovalt {

class AttributionInsightView : public QWidget {
    Q_OBJECT
public:
    explicit AttributionInsightView(const AttributionResponse& attribution, QWidget* parent = nullptr);

    //! The cards shown, top to bottom (one to three).
    const std::vector<QWidget*>& cards() const { return m_cards; }

private:
    QWidget* observationCard(const AttributionResponse& a);
    QWidget* scatterCard(const AttributionResponse& a);
    QWidget* correlationCard(const AttributionResponse& a);

    std::vector<QWidget*> m_cards;
};

//! The strength bar of one correlation: a gray100 track and a capsule of |r| of its width.
class CorrelationStrengthBar : public QWidget {
    Q_OBJECT
public:
    CorrelationStrengthBar(double r, const DynamicColor& fill, QWidget* parent = nullptr);
    //! The filled width at the current width.
    double fillWidth() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_r;
    DynamicColor m_fill;
};

} // namespace kovalt
