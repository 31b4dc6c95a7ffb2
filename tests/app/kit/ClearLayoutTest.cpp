// SPDX-License-Identifier: MIT
// Emptying a rebuilt layout: what goes, what stays, when the widgets are deleted, and a widget
// whose own click asked for the rebuild.
#include "app/kit/layout/ClearLayout.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

// Sending the posted events of this type carries out the pending deleteLater() calls at once,
// without the test having to return to an event loop.
void runDeferredDeletions()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

//! A column of a title, a row, a nested layout holding a field and a spacer, and a stretch.
struct Column {
    // The host comes first because the layout is built on it and members are initialised in
    // declaration order. The QPointers own nothing; they turn null when their object is deleted,
    // which is how the tests see a deletion.
    QWidget host;
    QVBoxLayout* layout = new QVBoxLayout(&host);
    QPointer<QLabel> title = new QLabel(QStringLiteral("标题"));
    QPointer<QPushButton> row = new QPushButton(QStringLiteral("行"));
    QPointer<QHBoxLayout> nested = new QHBoxLayout;
    QPointer<QLabel> field = new QLabel(QStringLiteral("字段"));

    // The order matters: title, row, nested layout, stretch. Keeping one item at the front keeps
    // the title, and keeping one at the back keeps the stretch.
    Column()
    {
        layout->addWidget(title);
        row->setObjectName(QStringLiteral("row"));
        layout->addWidget(row);
        nested->addWidget(field);
        nested->addSpacing(8);
        layout->addLayout(nested);
        layout->addStretch(1);
        host.show();
    }
};

TEST(ClearLayout, TakesTheItemsAndDeletesWhatTheyHold)
{
    const struct {
        const char* name;
        LayoutClearing how;
        bool titleKept;
        bool stretchKept;
    } cases[] = {
        {"everything, later", {}, false, false},
        {"everything, now", {WidgetDeletion::Now}, false, false},
        {"the title kept", {WidgetDeletion::Later, 1, 0}, true, false},
        {"the stretch kept", {WidgetDeletion::Now, 0, 1}, false, true},
        {"both ends kept", {WidgetDeletion::Later, 1, 1}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Column column;
        clearLayout(column.layout, c.how);
        ASSERT_EQ(column.layout->count(), int(c.titleKept) + int(c.stretchKept));
        if (c.titleKept) {
            EXPECT_EQ(column.layout->itemAt(0)->widget(), column.title.data());
        }
        if (c.stretchKept) {
            EXPECT_NE(column.layout->itemAt(column.layout->count() - 1)->spacerItem(), nullptr);
        }
        // The nested layout is gone at once even when widget deletion is deferred.
        EXPECT_TRUE(column.nested.isNull()) << "a nested layout goes with its item";
        if (c.how.widgets == WidgetDeletion::Later) {
            // Until it is deleted, a widget waiting its turn must be hidden and no longer found
            // under the host, so a new row with the same object name is not confused with it.
            ASSERT_FALSE(column.row.isNull()) << "deleted on the next turn, not now";
            EXPECT_FALSE(column.row->isVisibleTo(&column.host));
            EXPECT_EQ(column.host.findChild<QPushButton*>(QStringLiteral("row")), nullptr);
            ASSERT_FALSE(column.field.isNull());
            EXPECT_FALSE(column.field->isVisibleTo(&column.host));
        }
        runDeferredDeletions();
        EXPECT_TRUE(column.row.isNull());
        EXPECT_TRUE(column.field.isNull()) << "a nested layout's widgets are deleted too";
        EXPECT_EQ(column.title.isNull(), !c.titleKept);
    }
}

// Deleting the button inside its own clicked signal would destroy it while Qt is still handling
// the mouse release. The default clearing must therefore defer the deletion.
TEST(ClearLayout, TheButtonWhoseClickRebuildsOutlivesItsSignal)
{
    Column column;
    bool rebuilt = false;
    QObject::connect(column.row, &QAbstractButton::clicked, &column.host, [&] {
        clearLayout(column.layout);
        column.layout->addWidget(new QLabel(QStringLiteral("新行")));
        rebuilt = true;
    });
    QTest::mouseClick(column.row, Qt::LeftButton);
    ASSERT_TRUE(rebuilt);
    runDeferredDeletions();
    EXPECT_TRUE(column.row.isNull());
    // Only the new label may remain: the deferred deletion must not reach what was added after
    // clearing.
    ASSERT_EQ(column.layout->count(), 1);
    EXPECT_EQ(qobject_cast<QLabel*>(column.layout->itemAt(0)->widget())->text(), QStringLiteral("新行"));
}

} // namespace
} // namespace kovalt::test
