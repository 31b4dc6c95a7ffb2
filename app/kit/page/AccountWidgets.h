// SPDX-License-Identifier: MIT
// Small widgets the login and account screens share, drawn from the kit's tokens.
#pragma once

#include "app/kit/theme/Theme.h"

#include <QAbstractButton>
#include <QFont>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace kovalt {

class KitLabel;
class Spinner;

namespace login {

//! A plain-text label in the kit font at `pixelSize`.
KitLabel* textLabel(const QString& text, int pixelSize, QFont::Weight weight, const DynamicColor& color,
                    QWidget* parent = nullptr);
//! A symbol by its name, in the icon font.
KitLabel* symbolLabel(const QString& symbol, int pixelSize, const DynamicColor& color, QWidget* parent = nullptr);
//! A hairline divider, inset from the leading edge.
QWidget* divider(int leadingInset = 0, QWidget* parent = nullptr);

//! A filled button: white semibold text on an accent rectangle (or capsule), with a small
//! spinner before the text while busy. Disabled, it fades.
class FilledButton : public QAbstractButton {
    Q_OBJECT
public:
    FilledButton(const QString& text, int radius, QWidget* parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    void setMinimumLabelWidth(int width) { m_minimumLabelWidth = width; updateGeometry(); }
    void setPadding(int horizontal, int vertical);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_radius;
    int m_horizontal = 16;
    int m_vertical = 8;
    int m_minimumLabelWidth = 0;
    bool m_busy = false;
    Spinner* m_spinner;
};

//! Return in `field` presses `button`, the form's default action, only while it is enabled.
void pressOnReturn(QLineEdit* field, QAbstractButton* button);

//! A borderless button whose whole rectangle takes clicks, holding any row of widgets.
class RowButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit RowButton(QWidget* parent = nullptr);
    QHBoxLayout* rowLayout() const { return m_layout; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QHBoxLayout* m_layout;
};

//! A capsule filled with the accent at 8 % opacity holding a name in the accent colour.
class NameChip : public QAbstractButton {
    Q_OBJECT
public:
    NameChip(const QString& name, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

//! A rounded block filled with a tint (at an opacity) and optionally bordered, around content.
class TintedBlock : public QWidget {
    Q_OBJECT
public:
    TintedBlock(const DynamicColor& fill, double opacity, std::optional<DynamicColor> border, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicColor m_fill;
    double m_opacity;
    std::optional<DynamicColor> m_border;
};

//! A borderless button showing one symbol.
class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    SymbolButton(const QString& symbol, int pixelSize, const DynamicColor& color, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {m_pixelSize + 6, m_pixelSize + 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_symbol;
    int m_pixelSize;
    DynamicColor m_color;
};

//! A round avatar with a letter on it.
class Avatar : public QWidget {
    Q_OBJECT
public:
    Avatar(int side, QWidget* parent = nullptr);
    void set(const QString& letter, const DynamicColor& fill, double fillOpacity, const DynamicColor& text, int pixelSize);
    QString letter() const { return m_letter; }
    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_side;
    QString m_letter;
    DynamicColor m_fill{QColor()};
    double m_fillOpacity = 1.0;
    DynamicColor m_text{QColor()};
    int m_pixelSize = 14;
};

} // namespace login
} // namespace kovalt
