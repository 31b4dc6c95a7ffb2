// SPDX-License-Identifier: MIT
// The painted pieces of the diet entry editor: its bars, section cards, field boxes, meal chips
// and the dot and surface of a nutrition input.
#pragma once

#include "app/body/BodyComponentsModel.h"
#include "app/kit/cards/Cards.h"
#include "core/records/DietLogModels.h"

#include <QAbstractButton>
#include <QWidget>

class QLineEdit;

namespace kovalt {
class Ease;
struct MotionCurve;
}

namespace kovalt::dieteditor {

//! The sheet's header and footer bars: the control background, full width.
class Bar : public QWidget {
public:
    Bar();

protected:
    void paintEvent(QPaintEvent* event) override;
};

//! A rounded fill with a hairline border around one borderless text field. The border turns to
//! the expense colour while the field's text is refused.
class FieldBox : public QWidget {
public:
    FieldBox(QLineEdit* field, const DynamicColor& fill);
    void setRefused(bool refused);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicColor m_fill;
    bool m_refused = false;
};

//! One of the sheet's three sections: its symbol on an indigo tile and its title over the
//! content, on a bordered card.
class EditorSectionCard : public Card {
public:
    EditorSectionCard(const QString& title, const QString& icon, QWidget* content);

protected:
    void paintEvent(QPaintEvent* event) override;
};

//! A meal chip: symbol and name centred on a rounded fill, indigo while checked.
class MealChip : public QAbstractButton {
public:
    explicit MealChip(Meal meal);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    //! Checks the chip and moves its look there on `curve` (the pick's is 0.16 s, ease-in-out).
    void setPicked(bool picked, const MotionCurve& curve);
    //! How far the chip has taken its picked look (0..1).
    double picked() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Meal m_meal;
    Ease* m_picked;
};

//! An 8 px dot in a body colour.
class Dot : public QWidget {
public:
    explicit Dot(BodyRole role);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BodyRole m_role;
};

//! The grey surface of one nutrition input.
class CellSurface : public QWidget {
public:
    CellSurface();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kovalt::dieteditor
