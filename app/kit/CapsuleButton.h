// SPDX-License-Identifier: MIT
// The capsule button of the decision cards (agent proposals, time confirmations): a face (fill,
// text colour, outline, symbol) asked for at every paint, so state and appearance changes show
// at once, and a spinner in place of the symbol while its request runs.
#pragma once

#include "app/kit/Theme.h"

#include <QAbstractButton>
#include <QColor>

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

class CapsuleButton : public QAbstractButton {
    Q_OBJECT
public:
    using Face = std::function<CapsuleFace()>;

    //! `padding` is the inset around the label (horizontal, vertical); the symbol is drawn at
    //! `symbolSize`. It takes the width a grid cell gives it.
    CapsuleButton(const QString& text, Face face, QSize padding, int symbolSize, QWidget* parent = nullptr);
    //! `symbol` (none: empty) and `text` in `ink` on `fill`, inset 14 × 6, the symbol at 11 px;
    //! as wide as its label.
    CapsuleButton(const QString& symbol, const QString& text, const DynamicColor& fill, const DynamicColor& ink,
                  QWidget* parent = nullptr);

    CapsuleFace face() const { return m_face(); }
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
    //! The width before the text: the spinner or the symbol, with its gap.
    int leadWidth() const;

    Face m_face;
    QSize m_padding;
    int m_symbolSize;
    double m_fillOpacity = 1.0;
    bool m_busy = false;
    int m_angle = 0;
    QTimer* m_spin = nullptr;
};

} // namespace kovalt
