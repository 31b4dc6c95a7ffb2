// SPDX-License-Identifier: MIT
// The cards of the time analysis, each drawn from one loaded analysis: key figures, value
// dimensions, categories, the daily push-against-rest chart and the list of entries.
#pragma once

#include "app/kit/page/BasicWidgets.h"
#include "app/time/analysis/TimeAnalysisModel.h"

#include <QWidget>

namespace kovalt {

//! One key figure: an 11 px label over a 19 px bold value that shrinks to 60 % before it is cut.
class TimeAnalysisKpiTile : public QWidget {
    Q_OBJECT
public:
    TimeAnalysisKpiTile(const TimeAnalysisKpi& kpi, QWidget* parent = nullptr);
    const TimeAnalysisKpi& kpi() const { return m_kpi; }
    //! The pixel size the value is drawn at in the current width.
    int valuePixelSize() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TimeAnalysisKpi m_kpi;
};

//! One entry of the range; the whole row is a button that opens the entry.
class TimeAnalysisEntryRow : public PlainRowButton {
    Q_OBJECT
public:
    TimeAnalysisEntryRow(const TimeAnalysisEntry& entry, bool multiDay, QWidget* parent = nullptr);
    const TimeAnalysisEntry& entry() const { return m_entry; }
    const TimeAnalysisEntryTexts& texts() const { return m_texts; }

private:
    TimeAnalysisEntry m_entry;
    TimeAnalysisEntryTexts m_texts;
};

struct TimeAnalysisCards {
    static QWidget* kpiCard(const TimeAnalysis& a);
    static QWidget* dimCard(const TimeAnalysis& a);
    //! None when there are no categories.
    static QWidget* categoriesCard(const TimeAnalysis& a);
    //! None with fewer than two days.
    static QWidget* trendCard(const TimeAnalysis& a);
    //! `open` gets the entry of a clicked row.
    static QWidget* entriesCard(const TimeAnalysis& a, bool multiDay, const std::function<void(const TimeAnalysisEntry&)>& open);
};

} // namespace kovalt
