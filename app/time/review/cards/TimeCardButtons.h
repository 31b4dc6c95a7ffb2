// SPDX-License-Identifier: MIT
// The faces of the confirmation cards' capsule buttons, named once for every card.
#pragma once

#include "app/kit/buttons/CapsuleButton.h"

#include <QColor>

#include <functional>
#include <optional>

namespace kovalt {

class Ease;

//! A two-click delete: its face eases to the armed one and back, on the arming's curve (a quick
//! ease-out), while the card sets the text of each state.
class TimeDeleteCapsule : public CapsuleButton {
    Q_OBJECT
public:
    TimeDeleteCapsule(const QString& text, std::function<CapsuleFace(bool armed)> look, QSize padding,
                      QWidget* parent = nullptr);

    void setArmed(bool armed);
    //! Armed or on its way to the armed face.
    bool isArmed() const;
    //! How far it has taken the armed face (0..1).
    double armedLook() const;

private:
    Ease* m_armed;
};

//! A capsule of the confirmation cards: its symbol at the size of its text.
CapsuleButton* timeCapsule(const QString& text, CapsuleButton::Face face, QSize padding, QWidget* parent = nullptr);
//! A quick confirmation in a dimension's colour: white text on that colour at `opacity`.
CapsuleButton* tintedCapsule(const QString& text, QColor color, double opacity, QSize padding,
                                 QWidget* parent = nullptr);
//! A quiet choice: gray700 on gray100 with a gray200 outline.
CapsuleButton* neutralCapsule(const QString& text, QSize padding, QWidget* parent = nullptr);
//! "删除记录": gray500 on gray100 with a gray200 outline; armed, expense on expense at
//! `armedFillOpacity` with an expense outline at 0.28.
TimeDeleteCapsule* deleteCapsule(double armedFillOpacity, QString symbol, QSize padding, QWidget* parent = nullptr);

//! The review group cards' delete: expense text and "trash" on expense at 0.10 with an outline at
//! 0.24, or 0.16 and 0.36 while armed.
TimeDeleteCapsule* groupDeleteCapsule(const QString& text, QSize padding, QWidget* parent = nullptr);
//! `color` text and symbol on `color` at 0.12 with an outline at 0.24: a suggestion, a merge.
CapsuleButton* outlinedCapsule(const QString& text, std::function<QColor()> color, QString symbol, QSize padding,
                                   QWidget* parent = nullptr);

} // namespace kovalt
