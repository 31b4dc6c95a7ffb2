// SPDX-License-Identifier: MIT
// The capsule button of the decision cards (agent proposals, time confirmations) and of the chips
// that step through periods: a face (fill, text colour, outline, symbol) asked for at every paint,
// so state and appearance changes show at once, and a spinner in place of the symbol while its
// request runs.
#pragma once

#include "app/kit/theme/Theme.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>

#include <functional>
#include <optional>

class QTimer;

namespace kovalt {

struct CapsuleFace {
    QColor fill;
    QColor text;
    std::optional<QColor> outline; //!< a 1 px line inside the capsule
    QString symbol;                //!< shown before the text when not empty
};

//! How a capsule sets its label: symbol and text centred in the capsule, inset by the padding.
struct CapsuleMetrics {
    QFont font;
    QSize padding;             //!< around the content: horizontal, vertical
    int symbolSize;            //!< the symbol's type size
    int symbolWidth;           //!< the room the symbol is painted in
    int symbolGap;             //!< between the symbol and the text
    bool symbolTrails = false; //!< the symbol after the text, else before it
    int slack = 0;             //!< room past the text, so that its last glyph is never cut
};

class CapsuleButton : public QAbstractButton {
    Q_OBJECT
public:
    using Face = std::function<CapsuleFace()>;

    //! A face and metrics together: a kind of capsule that several places show.
    struct Look {
        Face face;
        CapsuleMetrics metrics;

        //! A step to the previous or next period, named by its text: the chevron pointing that
        //! way on the outer side, a gray outline on the control background.
        static Look step(bool forward);
        //! The period on show, which drops the list of periods: indigo on indigo at 10 %, the
        //! chevron after the text.
        static Look menu();
        //! A symbol alone in gray500, outlined on the control background (the calendar's jump).
        static Look symbolOnly(const QString& symbol);
        //! A short link to another screen: the symbol before the text, indigo on indigoSoft.
        static Look link(const QString& symbol);
    };

    //! `padding` is the inset around the label (horizontal, vertical); the symbol is drawn at
    //! `symbolSize`. It takes the width a grid cell gives it.
    CapsuleButton(const QString& text, Face face, QSize padding, int symbolSize, QWidget* parent = nullptr);
    //! `symbol` (none: empty) and `text` in `ink` on `fill`, inset 14 × 6, the symbol at 11 px;
    //! as wide as its label.
    CapsuleButton(const QString& symbol, const QString& text, const DynamicColor& fill, const DynamicColor& ink,
                  QWidget* parent = nullptr);
    //! As wide as its label, which it always shows whole.
    CapsuleButton(const QString& text, Look look, QWidget* parent = nullptr);

    CapsuleFace face() const { return m_face(); }
    void setFace(Face face);
    //! Scales the fill's opacity (a request under way dims it).
    void setFillOpacity(double opacity);
    //! A spinner in the text colour instead of the symbol, and full strength while disabled.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    //! The width of the spinner or the symbol, 0 without either.
    int symbolRoom() const;
    //! The gap between the symbol's room and the text, where there are both.
    int gap(int symbolRoom) const;

    Face m_face;
    CapsuleMetrics m_metrics;
    double m_fillOpacity = 1.0;
    bool m_busy = false;
    int m_angle = 0;
    QTimer* m_spin = nullptr;
};

} // namespace kovalt
