// SPDX-License-Identifier: MIT
// The capsule buttons of the confirmation cards: a face (fill, text, outline, symbol) chosen
// anew at every paint, so state and appearance changes show at once. The faces the cards share
// are named here.
#pragma once

#include <QAbstractButton>
#include <QColor>

#include <functional>
#include <optional>

namespace kovalt {

struct TimeCapsuleFace {
    QColor fill;
    QColor text;
    std::optional<QColor> outline; //!< a 1 px line inside the capsule
    QString symbol;                //!< shown before the text when not empty
};

class TimeCapsuleButton : public QAbstractButton {
    Q_OBJECT
public:
    using Face = std::function<TimeCapsuleFace()>;

    //! `padding` is the inset around the label: horizontal, vertical.
    TimeCapsuleButton(const QString& text, Face face, QSize padding, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    TimeCapsuleFace face() const { return m_face(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Face m_face;
    QSize m_padding;
};

//! A quick confirmation in a dimension's colour: white text on that colour at `opacity`.
TimeCapsuleButton* tintedCapsule(const QString& text, QColor color, double opacity, QSize padding,
                                 QWidget* parent = nullptr);
//! A quiet choice: gray700 on gray100 with a gray200 outline.
TimeCapsuleButton* neutralCapsule(const QString& text, QSize padding, QWidget* parent = nullptr);
//! "删除记录" / "确认删除" as `armed` says: gray500 on gray100 with a gray200 outline, or expense
//! on expense at `armedFillOpacity` with an expense outline at 0.28.
TimeCapsuleButton* deleteCapsule(std::function<bool()> armed, double armedFillOpacity, QString symbol, QSize padding,
                                 QWidget* parent = nullptr);

//! The review group cards' delete: expense text and "trash" on expense at 0.10 with an outline at
//! 0.24, or 0.16 and 0.36 while `armed`. The card sets the text of each state.
TimeCapsuleButton* groupDeleteCapsule(const QString& text, std::function<bool()> armed, QSize padding,
                                      QWidget* parent = nullptr);
//! `color` text and symbol on `color` at 0.12 with an outline at 0.24: a suggestion, a merge.
TimeCapsuleButton* outlinedCapsule(const QString& text, std::function<QColor()> color, QString symbol, QSize padding,
                                   QWidget* parent = nullptr);

} // namespace kovalt
