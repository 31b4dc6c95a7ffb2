// SPDX-License-Identifier: MIT
// Pieces shared by the cards that wait for the user's decision (the pending card and the
// proposed-delete card): the frame (a 3 px stripe, the accent at 8 % behind and 35 % around a
// 10 px rounded rectangle) and the title row with its status badge.
#pragma once

#include "app/kit/CapsuleButton.h"
#include "app/kit/Theme.h"
#include "app/review/PendingCardModel.h"

#include <QWidget>

#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace kovalt {

class CapsuleLabel;
class KitLabel;

//! The design colour of a card tone.
const DynamicColor& toneColor(CardTone tone);

//! Lengths of the decision-card frame.
struct DecisionCardStyle {
    static constexpr int stripe = 3;
    static constexpr int inset = 12;
    static constexpr int lineSpacing = 8;
    static constexpr int radius = 10;
    static constexpr double fillOpacity = 0.08;
    static constexpr double borderOpacity = 0.35;
    static constexpr double badgeOpacity = 0.18;
};

//! The frame and the title row; the card's lines go into contentLayout() below the title row.
class DecisionCardFrame : public QWidget {
    Q_OBJECT
public:
    explicit DecisionCardFrame(QWidget* parent = nullptr);

    void setAccent(const DynamicColor& accent);
    //! The title, upper-cased with 0.5 px tracking in the accent colour.
    void setTitle(const QString& title);
    void setBadge(const QString& text, const DynamicColor& tint);

    KitLabel* titleLabel() const { return m_title; }
    CapsuleLabel* badge() const { return m_badge; }
    QVBoxLayout* contentLayout() const { return m_content; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicColor m_accent{QColor(Qt::gray)};
    DynamicColor m_badgeTint{QColor(Qt::gray)};
    KitLabel* m_title;
    CapsuleLabel* m_badge;
    QVBoxLayout* m_content;
};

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
