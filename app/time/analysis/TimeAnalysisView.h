// SPDX-License-Identifier: MIT
// The time section's analysis page, "时间分析": the back bar while another screen waits for the
// user, the range bar, and for the loaded range its key figures, value dimensions, categories,
// daily chart, attribution insight and entries (each opens in the entry editor); before the
// first answer a loading or error state. It has no section frame of its own, so it names the
// entries the editor could not save itself.
#pragma once

#include "app/time/analysis/TimeAnalysisModel.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace kovalt {

class AnalysisBackBar;
class AnalysisRangeBar;
class AttributionInsightView;
class KitLabel;
class TimeEntryEditor;

class TimeAnalysisView : public QWidget {
    Q_OBJECT
public:
    explicit TimeAnalysisView(AppState& app, TimeScreenContext context = {}, QWidget* parent = nullptr);

    TimeAnalysisModel& model() const { return *m_model; }
    AnalysisRangeBar* rangeBar() const { return m_rangeBar; }
    //! The insight of the analysis shown, or null.
    AttributionInsightView* insight() const { return m_insight; }
    //! The open entry editor, or null.
    TimeEntryEditor* editor() const { return m_editor; }

    //! Opens the entry editor on one of the listed entries.
    void openEntry(const TimeAnalysisEntry& entry);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* buildLoadingState();
    QWidget* buildErrorState();
    void refresh();
    void rebuildCards();
    //! Opens the entry editor for a mode, or on an entry not saved before; a save reloads.
    template <class Opening>
    void present(Opening opening);

    TimeAnalysisModel* m_model;
    AnalysisBackBar* m_backBar = nullptr;
    AnalysisRangeBar* m_rangeBar = nullptr;
    QWidget* m_loadingState = nullptr;
    QWidget* m_errorState = nullptr;
    KitLabel* m_errorMessage = nullptr;
    QVBoxLayout* m_cardsSlot = nullptr;
    QWidget* m_cards = nullptr;
    AttributionInsightView* m_insight = nullptr;
    //! The model's data version the cards were built from.
    std::uint64_t m_builtVersion = 0;
    QPointer<TimeEntryEditor> m_editor;
};

} // namespace kovalt
