// SPDX-License-Identifier: MIT
// Pieces shared by the cards of the agent's proposals (the pending card, the draft card, the
// proposed-delete card, the edit sheet): the tone colours, chips, rounded boxes and plain labels.
// Their frame is the kit's ConfirmationCardFrame.
#pragma once

#include "app/kit/Theme.h"
#include "app/review/PendingCardModel.h"

#include <QFont>
#include <QWidget>

#include <optional>

namespace kovalt {

class KitLabel;

//! The design colour of a card tone.
const DynamicColor& toneColor(CardTone tone);

//! A capsule holding an optional symbol and a plain text, with a fill and an optional outline.
class ChipLabel : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QFont font;
        DynamicColor ink;
        DynamicColor fill;
        double fillOpacity = 1.0;
        std::optional<DynamicColor> outline;
        double outlineOpacity = 1.0;
        double padH = 8;
        double padV = 3;
        QString symbol; //!< before the text, 4 px apart
        int symbolSize = 10;
        DynamicColor symbolInk{QColor(Qt::gray)};
        double symbolOpacity = 1.0;
    };
    ChipLabel(const QString& text, Look look, QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double symbolWidth() const;
    QString m_text;
    Look m_look;
};

//! A rounded surface in a token colour for a group of lines.
class RoundedBox : public QWidget {
    Q_OBJECT
public:
    RoundedBox(const DynamicColor& fill, double opacity, int radius, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicColor m_fill;
    double m_opacity;
    int m_radius;
};

//! A label for text from the backend, the agent or the user: plain text, wrapping.
KitLabel* plainLabel(const QString& text, int pixelSize, QFont::Weight weight, const DynamicColor& color,
                     QWidget* parent);

} // namespace kovalt
