// SPDX-License-Identifier: MIT
// One transaction of the month ledger, in the one-line regular or the three-line compact layout.
#pragma once

#include "app/finance/TransactionRowModel.h"

#include <QColor>
#include <QWidget>

#include <functional>

namespace kovalt {

// Shows one ledger transaction and handles the mouse, context-menu, hover and paint events itself.
// Results go out through two plain callbacks instead of Qt signals. Both start empty, and calling
// an empty std::function throws std::bad_function_call, so test one before calling it.
class TransactionRow : public QWidget {
    Q_OBJECT
public:
    struct AccountRef {
        QString name;
        QColor color;
    };

    TransactionRow(const Transaction& tx, const std::optional<FinanceCategory>& category, const QColor& categoryColor,
                   const std::optional<AccountRef>& account, const std::optional<QString>& currentUsername,
                   const QDate& today, bool compact, QWidget* parent = nullptr);

    // The reference points into the widget and dies with it; copy the transaction to keep it
    // longer.
    const Transaction& transaction() const { return m_tx; }
    std::function<void()> onTap;
    std::function<void()> onDelete;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    Transaction m_tx;
    bool m_hovering = false;
};

} // namespace kovalt
