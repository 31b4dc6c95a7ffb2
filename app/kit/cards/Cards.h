// SPDX-License-Identifier: MIT
// Surfaces and the title row of section screens: Card, TitledCard, StatCard and PageHeader.
#pragma once

#include "app/kit/theme/Theme.h"

#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QVBoxLayout;

namespace kovalt {

class DSButton;
class KitLabel;

//! A rounded, shadowed surface in the control background colour around any content.
class Card : public QWidget {
    Q_OBJECT
public:
    //! Room kept around the surface for its shadow.
    static constexpr QMargins kShadowMargins{3, 2, 3, 4};

    explicit Card(int padding = 16, int radius = 16, QWidget* parent = nullptr);

    //! The layout the content goes into (inset by the padding).
    QVBoxLayout* contentLayout() const { return m_layout; }
    //! The rectangle of the surface itself.
    QRectF surfaceRect() const;
    int radius() const { return m_radius; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
    int m_radius;
};

//! A Card (padding 24, radius 16) with a title row, an optional trailing widget, and content.
class TitledCard : public Card {
    Q_OBJECT
public:
    explicit TitledCard(const QString& title, QWidget* trailing = nullptr, QWidget* parent = nullptr);
    KitLabel* titleLabel() const { return m_title; }

private:
    KitLabel* m_title;
};

//! One key figure on its own surface; `primary` adds a 3 px accent strip along the top.
class StatCard : public QWidget {
    Q_OBJECT
public:
    enum class Emphasis { Standard, Primary };

    StatCard(const QString& label, const QString& value, const std::optional<QString>& detail,
             const DynamicColor& accent, Emphasis emphasis = Emphasis::Standard, QWidget* parent = nullptr);

    void setValue(const QString& value);
    void setDetail(const std::optional<QString>& detail);
    const QString& value() const { return m_value; }
    Emphasis emphasis() const { return m_emphasis; }
    //! The pixel size the value is drawn at in the current width (28, shrinking to 14 before it is cut).
    int valuePixelSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    QString m_value;
    std::optional<QString> m_detail;
    DynamicColor m_accent;
    Emphasis m_emphasis;
};

//! The optional parts of a PageHeader. The switcher shows only with a label and both actions.
struct PageHeaderOptions {
    std::optional<QString> subtitle;
    std::optional<QString> monthLabel;
    std::function<void()> onPrevMonth;
    std::function<void()> onNextMonth;
    QWidget* trailing = nullptr; //!< becomes a child of the header
    //! Side by side, the trailing piece stands as tall as the title block instead of at its own
    //! height: a count capsule as tall as title and subtitle, or a row of actions that centres each
    //! of them on the titles.
    bool trailingAsTallAsTitles = false;
};

//! The top row of a section screen: title, subtitle, month switcher and a trailing slot; side by
//! side, or stacked when the header is too narrow for that.
class PageHeader : public QWidget {
    Q_OBJECT
public:
    using Options = PageHeaderOptions;

    explicit PageHeader(const QString& title, Options options = {}, QWidget* parent = nullptr);

    bool hasMonthSwitcher() const { return m_prev != nullptr; }
    bool isCompact() const { return m_compact; }
    //! Pins the arrangement (none chooses by width).
    void setCompactOverride(std::optional<bool> compact);
    void setMonthLabel(const QString& label);

    DSButton* previousButton() const { return m_prev; }
    DSButton* nextButton() const { return m_next; }
    KitLabel* monthLabel() const { return m_month; }
    KitLabel* subtitleLabel() const { return m_subtitle; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool compact);
    int regularWidth() const;

    QWidget* m_titleBlock = nullptr;
    KitLabel* m_subtitle = nullptr;
    QWidget* m_monthBlock = nullptr;
    DSButton* m_prev = nullptr;
    DSButton* m_next = nullptr;
    KitLabel* m_month = nullptr;
    QWidget* m_trailing = nullptr;
    bool m_trailingAsTallAsTitles = false;
    QVBoxLayout* m_root = nullptr;
    QHBoxLayout* m_row1 = nullptr;
    QHBoxLayout* m_row2 = nullptr;
    bool m_compact = false;
    std::optional<bool> m_override;
};

} // namespace kovalt
