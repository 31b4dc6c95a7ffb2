// SPDX-License-Identifier: MIT
// The building blocks of the analysis screens: the range bar, titled cards, breakdown rows,
// legend chips, proportion bars, the back bar, and the value-dimension colours.
#pragma once

#include "app/kit/analysis/AnalysisRange.h"
#include "app/kit/theme/Theme.h"
#include "core/Clock.h"

#include <QAbstractButton>
#include <QWidget>

#include <optional>
#include <vector>

class QDateEdit;
class QFrame;
class QVBoxLayout;

namespace kovalt {

struct AnalysisPalette {
    //! "推进", "应付", "维持", "消遣", "睡眠" in their fixed colours; anything else gray400.
    static QColor dim(const QString& name);
};

//! Three preset pills and a custom pill whose popup picks two days.
class AnalysisRangeBar : public QWidget {
    Q_OBJECT
public:
    explicit AnalysisRangeBar(const AnalysisRange& range, QWidget* parent = nullptr, const Clock& clock = Clock::system());

    const AnalysisRange& range() const { return m_range; }
    void setRange(const AnalysisRange& range);

    QAbstractButton* presetPill(AnalysisRange::Preset preset) const;
    QAbstractButton* customPill() const { return m_custom; }
    //! The custom popup while it is open.
    QFrame* customPopup() const { return m_popup; }
    QDateEdit* customFrom() const { return m_from; }
    QDateEdit* customTo() const { return m_to; }
    QAbstractButton* applyButton() const { return m_apply; }

signals:
    void rangeChanged(const AnalysisRange& range);

private:
    void openCustom();
    void applyCustom();
    void refresh();

    const Clock& m_clock;
    AnalysisRange m_range;
    std::vector<QAbstractButton*> m_presets;
    QAbstractButton* m_custom;
    QFrame* m_popup = nullptr;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QAbstractButton* m_apply = nullptr;
};

//! The titled container of an analysis section (title upper-cased, 12 px, gray500).
class AnalysisCard : public QWidget {
    Q_OBJECT
public:
    explicit AnalysisCard(const std::optional<QString>& title, QWidget* parent = nullptr);
    QVBoxLayout* contentLayout() const { return m_layout; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
};

//! One line of a breakdown: dot, name, value, and a 6 px bar of its share.
class AnalysisBreakdownRow : public QWidget {
    Q_OBJECT
public:
    AnalysisBreakdownRow(const QString& name, const QColor& color, const QString& valueText, double fraction,
                         QWidget* parent = nullptr);
    QSize sizeHint() const override;
    //! The filled width of the bar at the current width.
    double fillWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_name;
    QColor m_color;
    QString m_value;
    double m_fraction;
};

//! A legend entry: dot, name, value and an optional percentage.
class AnalysisLegendChip : public QWidget {
    Q_OBJECT
public:
    AnalysisLegendChip(const QColor& color, const QString& label, const QString& value,
                       std::optional<double> pct = std::nullopt, QWidget* parent = nullptr);
    //! The percentage text shown, if any.
    std::optional<QString> percentText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    QString m_label;
    QString m_value;
    std::optional<double> m_pct;
};

//! A capsule cut into coloured segments in proportion to their values.
class AnalysisProportionBar : public QWidget {
    Q_OBJECT
public:
    struct Seg {
        QColor color;
        double value = 0;
    };
    explicit AnalysisProportionBar(std::vector<Seg> segments, int height = 14, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {200, m_height}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Seg> m_segments;
    int m_height;
};

//! "返回报告" on an indigo capsule; the analysis screens show it when a report opened them.
class AnalysisBackBar : public QAbstractButton {
    Q_OBJECT
public:
    explicit AnalysisBackBar(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kovalt
