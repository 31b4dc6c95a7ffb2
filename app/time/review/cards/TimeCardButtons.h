// SPDX-License-Identifier: MIT
// The faces of the confirmation cards' capsule buttons, named once for every card.
#pragma once

#include "app/kit/buttons/CapsuleButton.h"

#include <QColor>

#include <functional>
#include <optional>

namespace kovalt {

//! A capsule of the confirmation cards: its symbol at the size of its text.
CapsuleButton* timeCapsule(const QString& text, CapsuleButton::Face face, QSize padding, QWidget* parent = nullptr);
//! A quick confirmation in a dimension's colour: white text on that colour at `opacity`.
CapsuleButton* tintedCapsule(const QString& text, QColor color, double opacity, QSize padding,
                                 QWidget* parent = nullptr);
//! A quiet choice: gray700 on gray100 with a gray200 outline.
CapsuleButton* neutralCapsule(const QString& text, QSize padding, QWidget* parent = nullptr);
//! "删除记录" / "确认删除" as `armed` says: gray500 on gray100 with a gray200 outline, or expense
//! on expense at `armedFillOpacity` with an expense outline at 0.28.
CapsuleButton* deleteCapsule(std::function<bool()> armed, double armedFillOpacity, QString symbol, QSize padding,
                                 QWidget* parent = nullptr);

//! The review group cards' delete: expense text and "trash" on expense at 0.10 with an outline at
//! 0.24, or 0.16 and 0.36 while `armed`. The card sets the text of each state.
CapsuleButton* groupDeleteCapsule(const QString& text, std::function<bool()> armed, QSize padding,
                                      QWidget* parent = nullptr);
//! `color` text and symbol on `color` at 0.12 with an outline at 0.24: a suggestion, a merge.
CapsuleButton* outlinedCapsule(const QString& text, std::function<QColor()> color, QString symbol, QSize padding,
                                   QWidget* parent = nullptr);

} // namespace kovalt
