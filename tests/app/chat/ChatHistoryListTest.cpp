// SPDX-License-Identifier: MIT
// The history's rows: the model changes row by row, and the list builds only the rows near the
// view, gives each built row its own height, keeps what is on screen in place while the heights
// of rows above it settle, and lets go of plain rows far away.
#include "app/chat/ChatHistoryList.h"
#include "app/chat/ChatHistoryModel.h"
#include "tests/support/Wait.h"

#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>

#include <gtest/gtest.h>

namespace kovalt::test {
namespace {

using Key = ChatHistoryModel::Key;

std::vector<Key> eventKeys(int count, int from = 0)
{
    std::vector<Key> keys;
    for (int i = from; i < from + count; ++i)
        keys.push_back(ChatHistoryModel::eventKey(QUuid::fromString(QStringLiteral("{00000000-0000-0000-0000-%1}").arg(i, 12, 10, QLatin1Char('0')))));
    return keys;
}

TEST(ChatHistoryModelTest, OnlyTheRowsThatChangedAreInsertedOrRemoved)
{
    ChatHistoryModel model;
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    const std::vector<Key> five = eventKeys(5);
    const Key hint{ChatHistoryModel::Kind::emptyHint, {}};
    const Key live{ChatHistoryModel::Kind::live, {}};
    struct Step {
        const char* name;
        std::vector<Key> keys;
        std::vector<std::pair<int, int>> inserted; //!< first, last
        std::vector<std::pair<int, int>> removed;
    };
    std::vector<Key> withLive = five;
    withLive.push_back(live);
    std::vector<Key> middleChanged = five;
    middleChanged[2] = eventKeys(1, 9)[0];
    std::vector<Key> sixAndLive = eventKeys(6);
    sixAndLive.push_back(live);
    const Step steps[] = {
        {"the hint of an empty session", {hint}, {{0, 0}}, {}},
        {"the first events take its place", five, {{0, 4}}, {{0, 0}}},
        {"a turn starts: the live row at the end", withLive, {{5, 5}}, {}},
        {"the turn's event comes before the live row", sixAndLive, {{5, 5}}, {}},
        {"the turn ends", eventKeys(6), {}, {{6, 6}}},
        {"one row in the middle replaced", [&] { auto k = eventKeys(6); k[2] = middleChanged[2]; return k; }(), {{2, 2}}, {{2, 2}}},
        {"nothing changes", [&] { auto k = eventKeys(6); k[2] = middleChanged[2]; return k; }(), {}, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        inserted.clear();
        removed.clear();
        model.setKeys(step.keys);
        EXPECT_EQ(model.keys(), step.keys);
        ASSERT_EQ(std::size_t(inserted.count()), step.inserted.size());
        for (std::size_t i = 0; i < step.inserted.size(); ++i)
            EXPECT_EQ((std::pair{inserted[int(i)][1].toInt(), inserted[int(i)][2].toInt()}), step.inserted[i]);
        ASSERT_EQ(std::size_t(removed.count()), step.removed.size());
        for (std::size_t i = 0; i < step.removed.size(); ++i)
            EXPECT_EQ((std::pair{removed[int(i)][1].toInt(), removed[int(i)][2].toInt()}), step.removed[i]);
    }
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(model.rowOf(live), -1);
    EXPECT_EQ(model.rowOf(eventKeys(6)[5]), 5);
}

//! A list of `count` labels of a few lines each, whose heights are guessed wrong until built.
class ListOfLabels : public ::testing::Test {
protected:
    void open(int count, int estimate)
    {
        model = new ChatHistoryModel(&host);
        ChatHistoryList::Rows rows;
        rows.build = [this](const Key& key) {
            ++builds;
            auto* label = new QLabel(QStringLiteral("第 %1 行 ").arg(index.value(key)).repeated(1 + index.value(key) % 7));
            label->setWordWrap(true);
            return label;
        };
        rows.release = [this](const Key&, QWidget* w) {
            ++releases;
            delete w;
        };
        rows.estimate = [estimate](const Key&, int) { return estimate; };
        rows.keep = [](const Key&) { return false; };
        list = new ChatHistoryList(model, std::move(rows), &host);
        list->setOpensAtEnd(opensAtEnd);
        host.resize(300, 400);
        list->resize(300, 400);
        const std::vector<Key> keys = eventKeys(count);
        for (int i = 0; i < count; ++i)
            index[keys[std::size_t(i)]] = i;
        model->setKeys(keys);
        host.show();
        list->settle();
    }
    //! Every built row on screen: its own height, in order, without overlaps.
    void expectRowsInPlace()
    {
        int lastBottom = -1 << 20;
        for (int row = 0; row < model->rowCount(); ++row) {
            QWidget* w = list->builtWidget(model->key(row));
            if (!w)
                continue;
            EXPECT_EQ(w->height(), w->heightForWidth(w->width())) << "row " << row;
            EXPECT_GE(w->y(), lastBottom + ChatHistoryList::kRowSpacing) << "row " << row;
            lastBottom = w->geometry().bottom();
        }
    }
    int builtCount() const
    {
        int n = 0;
        for (int row = 0; row < model->rowCount(); ++row)
            n += list->builtWidget(model->key(row)) != nullptr;
        return n;
    }

    bool opensAtEnd = false;
    QWidget host;
    ChatHistoryModel* model = nullptr;
    ChatHistoryList* list = nullptr;
    QHash<Key, int> index;
    int builds = 0;
    int releases = 0;
};

TEST_F(ListOfLabels, OnlyTheRowsNearTheViewAreBuiltAndTheyStandInPlace)
{
    open(2000, 10);
    QScrollBar* bar = list->verticalScrollBar();
    bar->setValue(bar->maximum());
    list->settle();
    EXPECT_LT(builds, 120) << "a long list builds the rows near the view";
    expectRowsInPlace();
    QWidget* last = list->builtWidget(model->key(1999));
    ASSERT_TRUE(last);
    EXPECT_LE(last->geometry().bottom(), list->viewport()->height());
    EXPECT_GE(last->geometry().bottom(), list->viewport()->height() - ChatHistoryList::kPadding - 1) << "the end shows";

    // Up to the top: those rows are built, the ones at the end far away go again.
    bar->setValue(0);
    list->settle();
    ASSERT_TRUE(list->builtWidget(model->key(0)));
    EXPECT_FALSE(list->builtWidget(model->key(1999)));
    EXPECT_GT(releases, 0);
    EXPECT_LT(builtCount(), 120);
    expectRowsInPlace();
    EXPECT_EQ(list->builtWidget(model->key(0))->y(), ChatHistoryList::kPadding);
}

TEST_F(ListOfLabels, AListThatOpensAtItsEndBuildsOnlyTheRowsThere)
{
    opensAtEnd = true;
    open(2000, 10);
    QScrollBar* bar = list->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(releases, 0) << "no row was built far from the end";
    EXPECT_LT(builds, 120);
    ASSERT_TRUE(list->builtWidget(model->key(1999)));
    expectRowsInPlace();

    // Once shown, it stays where it is taken.
    bar->setValue(0);
    list->settle();
    EXPECT_EQ(bar->value(), 0);
    ASSERT_TRUE(list->builtWidget(model->key(0)));
    EXPECT_EQ(list->builtWidget(model->key(0))->y(), ChatHistoryList::kPadding);
}

TEST_F(ListOfLabels, WhatIsOnScreenStaysPutWhileRowsAboveItSettle)
{
    // Estimates far too small: building a row above the view makes it taller.
    open(400, 5);
    QScrollBar* bar = list->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    list->settle();
    int row = 0;
    while (row < model->rowCount() && (!list->builtWidget(model->key(row)) || list->builtWidget(model->key(row))->y() < 0))
        ++row;
    ASSERT_LT(row, model->rowCount());
    QWidget* first = list->builtWidget(model->key(row));
    const int y = first->y();
    // Scrolling up by a little builds the rows just above, taller than guessed.
    bar->setValue(bar->value() - 10);
    list->settle();
    EXPECT_EQ(first->y(), y + 10) << "the row moved by the scroll only";
    expectRowsInPlace();
}

//! Gives the list its rows' heights as its own sizer does, counting the asks: a layout asks
//! every row.
class CountingSizer : public QStyledItemDelegate {
public:
    explicit CountingSizer(ChatHistoryList* list) : QStyledItemDelegate(list), m_list(list) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        ++asks;
        return {m_list->viewport()->width(), m_list->slotHeight(index.row())};
    }
    mutable int asks = 0;

private:
    ChatHistoryList* m_list;
};

TEST_F(ListOfLabels, AContentRectLaysTheListOutOnlyWhenALayoutIsDue)
{
    opensAtEnd = true;
    open(400, 10);
    auto* sizer = new CountingSizer(list);
    list->setItemDelegate(sizer);
    list->settle();
    const Key last = model->key(399);
    QWidget* lastRow = list->builtWidget(last);
    ASSERT_TRUE(lastRow);
    // A layout asks every row; finding one row's place asks that row.
    const int asks = sizer->asks;
    const std::optional<QRect> rect = list->contentRect(last);
    ASSERT_TRUE(rect);
    EXPECT_LT(sizer->asks, asks + model->rowCount()) << "a list laid out is not laid out again";
    EXPECT_EQ(rect->translated(0, -list->verticalScrollBar()->value()), lastRow->geometry());

    // Rows appended since: the list is laid out, and the new last row stands below the old one.
    std::vector<Key> keys = model->keys();
    for (const Key& key : eventKeys(3, 400)) {
        index[key] = int(keys.size());
        keys.push_back(key);
    }
    model->setKeys(keys);
    const int asksBefore = sizer->asks;
    const std::optional<QRect> appended = list->contentRect(keys.back());
    ASSERT_TRUE(appended);
    EXPECT_GE(sizer->asks, asksBefore + model->rowCount());
    EXPECT_GT(appended->top(), rect->bottom());
    EXPECT_EQ(appended->translated(0, -list->verticalScrollBar()->value()), list->builtWidget(keys.back())->geometry());
}

TEST_F(ListOfLabels, ARowThatGrowsOnItsOwnIsMeasuredAgain)
{
    open(3, 10);
    auto* label = qobject_cast<QLabel*>(list->builtWidget(model->key(1)));
    ASSERT_TRUE(label);
    const int before = label->height();
    label->setText(label->text().repeated(6));
    WAIT_TRUE(label->height() == label->heightForWidth(label->width()), 2000);
    EXPECT_GT(label->height(), before);
    expectRowsInPlace();
}

} // namespace
} // namespace kovalt::test
