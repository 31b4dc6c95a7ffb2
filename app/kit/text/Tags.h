// SPDX-License-Identifier: MIT
// Small read-only badges (direction, nature, value dimension, owner, spender, category chip,
// amount, status dot) and the segmented picker.
#pragma once

#include "app/kit/text/TagsModel.h"
#include "app/kit/theme/Theme.h"

#include <QStringList>
#include <QVariant>
#include <QPainter>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

namespace kovalt {

//! The text and capsule colours of a tone.
std::pair<QColor, QColor> tagColors(TagTone tone);
//! The size of a pill showing `spec`, and the pill itself painted into `rect` (for painted rows).
QSize tagPillSize(const TagSpec& spec);
void paintTagPill(QPainter& painter, const QRectF& rect, const TagSpec& spec);
//! The size of a spender tag showing `name`, and the tag painted into `rect` (for painted rows).
QSize spenderTagSize(const QString& name, bool compact);
void paintSpenderTag(QPainter& painter, const QRectF& rect, const QString& name, bool compact);

//! The shared pill: 11 px semibold label, padding 7 × 2.5, on a capsule. Hidden (no space) without a spec.
class TagPill : public QWidget {
    Q_OBJECT
public:
    explicit TagPill(std::optional<TagSpec> spec = std::nullopt, QWidget* parent = nullptr);
    void setSpec(std::optional<TagSpec> spec);
    const std::optional<TagSpec>& spec() const { return m_spec; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<TagSpec> m_spec;
};

class DirectionTag : public TagPill {
    Q_OBJECT
public:
    explicit DirectionTag(const std::optional<QString>& direction, QWidget* parent = nullptr)
        : TagPill(directionTag(direction), parent) {}
};

class NatureTag : public TagPill {
    Q_OBJECT
public:
    explicit NatureTag(const std::optional<QString>& nature, QWidget* parent = nullptr)
        : TagPill(natureTag(nature), parent) {}
};

class ValueDimTag : public TagPill {
    Q_OBJECT
public:
    explicit ValueDimTag(const std::optional<QString>& valueDim, QWidget* parent = nullptr)
        : TagPill(valueDimTag(valueDim), parent) {}
};

class OwnerTag : public TagPill {
    Q_OBJECT
public:
    OwnerTag(const std::optional<QString>& owner, const std::optional<QString>& currentUsername = std::nullopt,
             const std::optional<double>& splitRatio = std::nullopt, QWidget* parent = nullptr)
        : TagPill(ownerTag(owner, currentUsername, splitRatio), parent) {}
};

//! A spender name in its spender colour on a 12 % capsule.
class SpenderTag : public QWidget {
    Q_OBJECT
public:
    explicit SpenderTag(const QString& name, bool compact = false, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    bool m_compact;
};

//! A category name with a colour dot; indigo on indigoSoft when selected.
class CategoryChip : public QWidget {
    Q_OBJECT
public:
    enum class Size { Regular, Compact };
    CategoryChip(const QString& name, const QColor& color, bool selected = false, Size size = Size::Regular,
                 QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QColor m_color;
    bool m_selected;
    Size m_size;
};

//! A money text (DSFormat::amount) in equal-width digits.
class AmountText : public QWidget {
    Q_OBJECT
public:
    enum class Size { Body, Large, Display };
    AmountText(double value, const std::optional<QString>& currency, Size size = Size::Body, bool colorize = false,
               QWidget* parent = nullptr);
    QString text() const;
    QColor textColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont font() const;
    double m_value;
    std::optional<QString> m_currency;
    Size m_size;
    bool m_colorize;
};

//! An 8 px dot: success for confirmed, warning for pending, gray300 for missing.
class StatusDot : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Confirmed, Pending, Missing };
    explicit StatusDot(Kind kind, QWidget* parent = nullptr);
    QColor dotColor() const;
    QSize sizeHint() const override { return {8, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind m_kind;
};

//! A row of segments on a grey rounded track; the selected one is lifted. Option values must differ.
class SegmentedPill : public QWidget {
    Q_OBJECT
public:
    struct Option {
        QString label;
        QVariant value;
    };
    SegmentedPill(std::vector<Option> options, QVariant selection, QWidget* parent = nullptr);

    const QVariant& selection() const { return m_selection; }
    void setSelection(const QVariant& value);
    //! New labels for the options, in order (labels that count something); values stay.
    void setLabels(const QStringList& labels);
    QString label(int index) const;
    //! The segment index selected, or -1 when the selection matches no option.
    int selectedIndex() const;
    QRect segmentRect(int index) const;
    QSize sizeHint() const override;

signals:
    void selectionChanged(const QVariant& value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<Option> m_options;
    QVariant m_selection;
};

} // namespace kovalt
