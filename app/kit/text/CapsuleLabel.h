// SPDX-License-Identifier: MIT
// A one-line text on a capsule: a card's status badge, a duration chip, a proposal's category or
// account chip (with a symbol before the text and an outline).
#pragma once

#include "app/kit/theme/Theme.h"

#include <QColor>
#include <QFont>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

namespace kovalt {

class CapsuleLabel : public QWidget {
    Q_OBJECT
public:
    using Colors = std::function<std::pair<QColor, QColor>()>; //!< fill, text; asked for at every paint

    struct Look {
        QFont font;
        QSizeF padding; //!< the inset around the symbol and text: horizontal, vertical
        Colors colors;
        std::optional<DynamicColor> outline; //!< a 1 px line on the capsule's edge
        double outlineOpacity = 1.0;
        QString symbol; //!< before the text, ds::spacingTight apart; none when empty
        int symbolSize = 0;
        DynamicColor symbolInk{QColor(Qt::gray)};
        double symbolOpacity = 1.0;
    };

    CapsuleLabel(const QString& text, Look look, QWidget* parent = nullptr);
    //! `padding` is the inset around the text: horizontal, vertical.
    CapsuleLabel(const QString& text, const QFont& font, QSize padding, Colors colors, QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    void setText(const QString& text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    //! The width before the text: the symbol and its gap.
    int leadWidth() const;

    QString m_text;
    Look m_look;
    //! Measured when first asked, until the text changes: a layout asks many times.
    mutable std::optional<QSize> m_sizeHint;
};

} // namespace kovalt
