// SPDX-License-Identifier: MIT
// A tooltip shows the full text of what it stands for, "&" and "<" included.
#include "app/finance/ledger/TransactionRow.h"
#include "app/finance/ledger/TransactionRowLayout.h"
#include "tests/app/ShownToolTip.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

// Each description goes through the model and the row layout; the piece that carries it as full
// text gives the point where the list is asked for its tooltip.
TEST(ToolTipText, ALedgerRowShowsItsCutDescriptionAsWritten)
{
    const QString tail = QStringLiteral("，一段长到放不下的说明文字").repeated(4);
    // The third text already holds an entity: "&amp;" must come out as those five characters, not
    // as "&".
    const QString descriptions[] = {QStringLiteral("A & B") + tail, QStringLiteral("<b>Coles</b> 超市") + tail,
                                    QStringLiteral("Tom's \"Café\" &amp; bar") + tail};
    for (const QString& description : descriptions) {
        Transaction tx;
        tx.id = 1;
        tx.date = QStringLiteral("2026-03-10");
        tx.amount = -12.5;
        tx.desc = description;
        TransactionListModel model;
        model.setRows({tx}, {}, {}, std::nullopt, QDate(2026, 3, 10));
        TransactionList list(&model);
        list.resize(700, 100);
        list.show();
        // The viewport's width, not the 700 given to the list, is what the row is laid out in. Row
        // 0 needs no vertical offset, so its pieces' positions serve as viewport positions.
        const int width = list.viewport()->width();
        std::optional<QPointF> at;
        for (const txrow::Pieces::Text& text : txrow::piecesOf(model.row(0), width, txrow::Layout::regular).texts)
            if (text.full == description)
                at = text.rect.center();
        ASSERT_TRUE(at) << "the description is cut at " << width << " px and keeps its full text";
        QHelpEvent help(QEvent::ToolTip, at->toPoint(), list.viewport()->mapToGlobal(at->toPoint()));
        QApplication::sendEvent(list.viewport(), &help);
        EXPECT_EQ(shownToolTip(QToolTip::text()), description);
        // The tooltip belongs to the whole application, so it is dismissed before the next
        // description.
        QToolTip::hideText();
    }
}

} // namespace
} // namespace kovalt::test
