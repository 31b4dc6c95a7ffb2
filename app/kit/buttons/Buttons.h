// SPDX-License-Identifier: MIT
// The design's four buttons: primary (filled indigo), secondary (grey fill), ghost (borderless,
// caller's tint) and icon (square with a hairline border). The whole frame is the hit area.
#pragma once

#include "app/kit/buttons/ButtonStyleModel.h"
#include "app/kit/theme/Theme.h"

#include <QAbstractButton>

#include <optional>

namespace kovalt {

class Ease;
class Spinner;

class DSButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Style { Primary, Secondary, Ghost, Icon };

    static DSButton* primary(const QString& text, ControlSize size = ControlSize::Regular, QWidget* parent = nullptr);
    static DSButton* secondary(const QString& text, ControlSize size = ControlSize::Regular, QWidget* parent = nullptr);
    static DSButton* ghost(const QString& text, const DynamicColor& tint = DSColor::gray500, QWidget* parent = nullptr);
    //! A square icon button of `side` pixels showing a symbol name (see Symbols).
    static DSButton* icon(const QString& symbol, int side = 32, QWidget* parent = nullptr);

    DSButton(Style style, const QString& text, QWidget* parent = nullptr);

    Style style() const { return m_style; }
    //! A symbol shown before the text (or alone when the text is empty).
    void setSymbol(const QString& symbol);
    const QString& symbol() const { return m_symbol; }
    void setControlSize(ControlSize size);
    void setTint(const DynamicColor& tint);
    void setSide(int side);
    //! Icon pixel size of an icon button's symbol (14 by default; 13 in the page header).
    void setSymbolSize(int pixelSize);
    //! While busy a small spinner in the label's colour takes the symbol's place.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    Spinner* spinner() const { return m_spinner; }
    //! Whether the button draws at half opacity while disabled: every style but the icon does,
    //! unless told otherwise.
    void setDimmedWhenDisabled(bool dimmed);
    //! An armed destructive action (see ArmedAction) shows in the expense colour.
    void setArmed(bool armed);
    bool isArmed() const { return m_armed; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    //! How far the fill has moved to its pressed colour (0..1), for tests.
    double pressProgress() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont labelFont() const;

    Style m_style;
    ControlSize m_size = ControlSize::Regular;
    std::optional<DynamicColor> m_tint;
    QString m_symbol;
    int m_side = 32;
    int m_symbolSize = 14;
    bool m_armed = false;
    bool m_dimmedWhenDisabled;
    bool m_busy = false;
    Spinner* m_spinner = nullptr;
    Ease* m_press = nullptr;
};

} // namespace kovalt
