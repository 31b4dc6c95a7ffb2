// SPDX-License-Identifier: MIT
// Pieces the servers screens share: the card surface, the upper-cased section title and the
// level bar of the water levels and quotas.
#pragma once

#include "app/kit/theme/Theme.h"
#include "app/servers/HostCardModel.h"

#include <QWidget>

class QPainter;
class QVBoxLayout;

namespace kovalt {
class KitLabel;
}

namespace kovalt::servers {

//! The servers screens' card: the control background in a rounded rectangle (14 px unless
//! given), outlined 1 px in gray200. Content goes into `column()`.
class ServersCard : public QWidget {
    Q_OBJECT
public:
    ServersCard(QMargins margins, int spacing, QWidget* parent = nullptr, int radius = ds::radiusEmpty);
    QVBoxLayout* column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_column;
    int m_radius;
};

//! Paints the servers screens' card surface into `rect`.
void paintCardSurface(QPainter& painter, const QRectF& rect, int radius = ds::radiusEmpty);

//! `label`, named `objectName` (for finding it as a user would).
KitLabel* named(KitLabel* label, const char* objectName);

//! A divider under a card's row, indented 12 px from the leading edge.
void addRowDivider(QVBoxLayout* column, QWidget* parent);

//! A section title: upper-cased Latin letters, 12 px medium gray500 with 0.5 px tracking.
KitLabel* sectionHeader(const QString& title, QWidget* parent);

//! Paints a bar: the gray200 track, then from its leading edge a fill `fillWidth` wide in
//! `color`, which may run past the track up to `limit` (none when the width is 0 or less).
void paintLevel(QPainter& painter, const QRectF& track, double fillWidth, double limit, const QColor& color);

//! The track of a level bar that fills `bar`, its text in a column `textWidth` wide at the right.
QRectF levelTrack(const QRect& bar, int textWidth);
//! A level bar's height.
int levelBarHeight();
//! Paints a level bar into `bar`: the track, the fill of `fill` × the track's width, which may run
//! on under the text up to the bar's end, and the text.
void paintLevelBar(QPainter& painter, const QRect& bar, const QString& text, double fill, Tone tone, int textWidth);

//! A bar taking the row's width and, at its right in a column `textWidth` wide, the row's text.
//! The fill is the row's share of the track; past 1 it runs on under the text.
class LevelBar : public QWidget {
    Q_OBJECT
public:
    //! `fill`: the share of the track (0 draws none).
    LevelBar(const QString& text, double fill, Tone tone, int textWidth, QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    Tone tone() const { return m_tone; }
    QRectF trackRect() const;
    //! The fill's width as computed: the track's width × the share (not cut at the widget's edge).
    double fillWidth() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    double m_fill;
    Tone m_tone;
    int m_textWidth;
};

} // namespace kovalt::servers
