// SPDX-License-Identifier: MIT
// A one-line text on a capsule: a card's status badge, a duration chip.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include <functional>
#include <utility>

namespace kovalt {

class CapsuleLabel : public QWidget {
    Q_OBJECT
public:
    using Colors = std::function<std::pair<QColor, QColor>()>; //!< fill, text; asked for at every paint

    //! `padding` is the inset around the text: horizontal, vertical.
    CapsuleLabel(const QString& text, const QFont& font, QSize padding, Colors colors, QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    void setText(const QString& text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    QSize m_padding;
    Colors m_colors;
};

} // namespace kovalt
