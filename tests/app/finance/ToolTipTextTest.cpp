// SPDX-License-Identifier: MIT
// A tooltip shows the full text of what it stands for, "&" and "<" included.
#include "app/finance/TransactionRow.h"
#include "tests/app/ShownToolTip.h"

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

TEST(ToolTipText, ALedgerRowShowsItsDescriptionAsWritten)
{
    const QString descriptions[] = {QStringLiteral("A & B"), QStringLiteral("<b>Coles</b> 超市"),
                                    QStringLiteral("Tom's \"Café\" &amp; bar")};
    for (const QString& description : descriptions) {
        Transaction tx;
        tx.id = 1;
        tx.date = QStringLiteral("2026-03-10");
        tx.amount = -12.5;
        tx.desc = description;
        const TransactionRow row(tx, std::nullopt, QColor(Qt::gray), std::nullopt, std::nullopt, QDate(2026, 3, 10), false);
        QStringList shown;
        for (const QWidget* child : row.findChildren<QWidget*>())
            if (!child->toolTip().isEmpty())
                shown << shownToolTip(child->toolTip());
        EXPECT_TRUE(shown.contains(description)) << description.toStdString() << " shown as: " << shown.join(" | ").toStdString();
    }
}

} // namespace
} // namespace kovalt::test
