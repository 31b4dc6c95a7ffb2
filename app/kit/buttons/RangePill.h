// SPDX-License-Identifier: MIT
// A range pill: a short text on a capsule, lit in the accent when it is the range shown. The
// analysis screens' range bar and the report viewer's range chips.
#pragma once

#include "app/kit/theme/Theme.h"

#include <QAbstractButton>

namespace kovalt {

class RangePill : public QAbstractButton {
    Q_OBJECT
public:
    //! How a pill is drawn; the unlit pill is gray700 on the control background in a gray200 outline.
    struct Look {
        DynamicColor litFill;
        double litFillOpacity;
        QSize padding;   //!< around the text: horizontal, vertical
        bool boldWhenLit;

        //! The analysis range bar: indigo on indigoSoft, semibold when lit.
        static Look analysis();
        //! The report viewer's chips: indigo on indigo at 15 %.
        static Look chip();
    };

    //! `calendar` puts a calendar symbol before the text.
    RangePill(const QString& text, bool calendar, Look look = Look::analysis(), QWidget* parent = nullptr);
    bool isLit() const { return m_lit; }
    void setLit(bool lit);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;

    bool m_calendar;
    Look m_look;
    bool m_lit = false;
};

} // namespace kovalt
