// SPDX-License-Identifier: MIT
// The four sections of a reconcile result and the footer of their actionable rows: a collapsible
// segment card (symbol, title, count badge) around matched rows, near matches, unmatched bank
// rows and rows ignored by a rule.
#pragma once

#include "app/finance/reconcile/FinanceReconcileModel.h"
#include "app/kit/cards/Cards.h"

#include <QPointer>

#include <functional>

class QAbstractButton;
class QVBoxLayout;

namespace kovalt {

class KitLabel;
class ReconcileStore;
class Reveal;

//! What a row shows for its action state: its buttons while idle, a busy line, the outcome, or
//! the failure with "重新操作". Follows the store's state of its bank row.
class RowActionFooter : public QWidget {
    Q_OBJECT
public:
    using Buttons = std::function<QWidget*(QWidget* parent)>;
    RowActionFooter(ReconcileStore& store, QString bankRef, Buttons buttons, QWidget* parent = nullptr);
    const FinanceReconcileModel::Footer& shown() const { return m_shown; }

private:
    void refresh();

    QPointer<ReconcileStore> m_store;
    QString m_bankRef;
    Buttons m_buttons;
    FinanceReconcileModel::Footer m_shown;
    bool m_built = false;
    QVBoxLayout* m_layout;
};

//! The collapsible card of one result section; its header unfolds and folds the rows over
//! 0.18 s (ease-in-out).
class ReconcileSegment : public Card {
    Q_OBJECT
public:
    using Rows = std::function<QWidget*(QWidget* parent)>;
    ReconcileSegment(const QString& title, std::int64_t count, const DynamicColor& tint, const QString& icon,
                     bool expanded, Rows rows, QWidget* parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    QAbstractButton* header() const { return m_header; }
    //! At once; the header's click moves.
    void setExpanded(bool expanded) { setExpanded(expanded, false); }
    //! The rows, once they were first opened.
    QWidget* content() const { return m_content; }

private:
    void setExpanded(bool expanded, bool animated);

    std::int64_t m_count;
    bool m_expanded;
    Rows m_rows;
    QAbstractButton* m_header;
    QWidget* m_content = nullptr;
    Reveal* m_reveal = nullptr;
    KitLabel* m_empty = nullptr;
};

QWidget* makeMatchedSection(const std::vector<MatchedRow>& rows, QWidget* parent);
QWidget* makeFuzzySection(const std::vector<FuzzySuggestion>& suggestions, ReconcileStore& store,
                          std::function<void(const FuzzySuggestion&)> onManualFix, QWidget* parent);
QWidget* makeUnmatchedSection(const std::vector<UnmatchedRow>& rows, ReconcileStore& store,
                              std::function<void(const UnmatchedRow&)> onSupplement, QWidget* parent);
QWidget* makeAutoIgnoredSection(const std::vector<AutoIgnoredRow>& rows, ReconcileStore& store, QWidget* parent);

} // namespace kovalt
