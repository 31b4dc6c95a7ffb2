// SPDX-License-Identifier: MIT
// The bank reconcile screen: the "对账" tab (spender, statement upload, summary pills and the
// four result sections with their sheets) and the "规则" tab of auto-ignore rules.
#pragma once

#include "app/finance/reconcile/AddRuleSheet.h"
#include "app/finance/reconcile/CreateFromBankSheet.h"
#include "app/finance/reconcile/FinanceReconcileModel.h"
#include "app/finance/reconcile/FixAmountSheet.h"
#include "core/Clock.h"
#include "core/records/ReconcileModels.h"

#include <QCoroTask>
#include <QPointer>
#include <QScrollArea>

#include <optional>

class QHBoxLayout;
class QVBoxLayout;

namespace kovalt {

class AppState;
class DSButton;
class KitLabel;
class SectionStatusBanner;
class SegmentedPill;

class FinanceReconcileView : public QScrollArea {
    Q_OBJECT
public:
    using Tab = FinanceReconcileModel::Tab;

    explicit FinanceReconcileView(AppState& app, QWidget* parent = nullptr, const Clock& clock = Clock::system());

    FinanceReconcileModel& model() const { return *m_model; }
    Tab tab() const { return m_model->tab(); }
    void setTab(Tab tab) { m_model->setTab(tab); }
    const QString& spender() const { return m_model->spender(); }
    void setSpender(const QString& spender) { m_model->setSpender(spender); }
    //! Reads the statement off the GUI thread and matches it with the spender chosen now.
    void pickFile(const QString& path);
    //! The file dialog failed.
    void filePickFailed(const QString& description);

    FixAmountSheet* fixSheet() const { return m_fixSheet; }
    CreateFromBankSheet* supplementSheet() const { return m_supplementSheet; }
    AddRuleSheet* addRuleSheet() const { return m_addRuleSheet; }
    void openFixSheet(const FuzzySuggestion& suggestion);
    void openSupplementSheet(const UnmatchedRow& row);
    void openAddRuleSheet();

    //! Margins of 16 instead of 24 once the screen is too narrow for the regular layout.
    static int marginFor(int width) { return width < 600 ? 16 : 24; }

    // The account detail, which scrolls, embeds the screen: there it is as tall as its content and
    // never scrolls inside that scroll area.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildUploadCard(QWidget* parent);
    QWidget* buildRulesTab(QWidget* parent);
    void openFileDialog();
    void refresh();
    void rebuildResult();
    void rebuildRules();

    FinanceReconcileModel* m_model;
    SegmentedPill* m_tabs = nullptr;
    SectionStatusBanner* m_banner = nullptr;
    QWidget* m_reconcileTab = nullptr;
    QWidget* m_rulesTab = nullptr;
    DSButton* m_reupload = nullptr;
    SegmentedPill* m_spenderPicker = nullptr;
    DSButton* m_pick = nullptr;
    KitLabel* m_fileLine = nullptr;
    QWidget* m_fileRow = nullptr;
    QWidget* m_progress = nullptr;
    QWidget* m_result = nullptr;
    QVBoxLayout* m_tabColumn = nullptr;
    QHBoxLayout* m_centre = nullptr;
    std::optional<ReconcileMatchResponse> m_shownResult;
    bool m_resultBuilt = false;
    DSButton* m_addRule = nullptr;
    QWidget* m_rulesContent = nullptr;
    QVBoxLayout* m_rulesLayout = nullptr;
    QString m_rulesKey;
    QPointer<FixAmountSheet> m_fixSheet;
    QPointer<CreateFromBankSheet> m_supplementSheet;
    QPointer<AddRuleSheet> m_addRuleSheet;
};

} // namespace kovalt
