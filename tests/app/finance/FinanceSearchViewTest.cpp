// SPDX-License-Identifier: MIT
// The search sheet driven as a user would: over a small scripted ledger for each filter, the
// order, "清空", the rows and picking, and over the stand-in's demo ledger from the ledger's
// "搜索交易" button to the edit sheet of the picked row.
#include "app/finance/search/FinanceSearchFilters.h"
#include "app/finance/search/FinanceSearchView.h"
#include "app/finance/FinanceSubScreen.h"
#include "app/finance/FinanceView.h"
#include "app/finance/ledger/TransactionEditSheet.h"
#include "app/finance/ledger/TransactionRow.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Motion.h"
#include "tests/app/finance/FinanceAccountsFixture.h"
#include "tests/app/finance/FinanceScreenFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGraphicsEffect>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QTimeZone>

namespace kovalt::test {
namespace {

QJsonObject row(int id, const char* date, double amount, const char* currency, const char* category, const char* spender,
                const char* description, std::optional<double> amountAud = std::nullopt)
{
    QJsonObject o{{"id", id}, {"date", date}, {"amount", amount}, {"description", QString::fromUtf8(description)}};
    // An empty argument leaves its key out of the object altogether, so the store meets a missing
    // field and not a blank one. The pointers are dereferenced here and must not be null.
    if (*currency)
        o.insert("currency", currency);
    if (*category)
        o.insert("category", QString::fromUtf8(category));
    if (*spender)
        o.insert("spender", QString::fromUtf8(spender));
    // Present only when a value is passed, which the ledger below does for its two CNY rows.
    if (amountAud)
        o.insert("amount_aud", *amountAud);
    return o;
}

QByteArray json(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

//! Seven rows, highest id first: two bookkeeping rows, one without a readable date or currency.
QJsonArray smallLedger()
{
    // The ids, order and counts expected in the tests all rest on these values. Rows 5 and 4 are
    // bookkeeping by their categories 转账 and 余额调整, which leaves 9, 8, 7, 6 and 3 to be found.
    // Dates come day first or in ISO form, and 9 and 8 fall on the same day in different forms.
    return {row(9, "05/03/2026", 8.5, "AUD", "餐饮", "Arvel", "Morning coffee"),
            row(8, "2026-03-05", -12.5, "CNY", "购物", "Selka", "Refund", -2.6),
            row(7, "04/03/2026", 60, "AUD", "Food", "公共", "Lunch"),
            row(6, "someday", 40, "", "交通", "", "Taxi"),
            row(5, "01/03/2026", 500, "AUD", "转账", "Arvel", "Move to savings"),
            row(4, "02/03/2026", 100, "AUD", "余额调整", "", "Fix"),
            row(3, "03/03/2026", 120, "CNY", "教育", "split", "Books", 25)};
}

// SetUp fills the store but builds no sheet, so that a test can change the data first. The helpers
// below dereference the sheet and need open() to have run.
class FinanceSearchSheet : public FinanceScreenTest {
protected:
    void SetUp() override { load(smallLedger()); }

    // Scripts the four finance replies and refreshes the store from them. It can be called again
    // while a sheet is open, which is how the refresh test swaps the ledger under it.
    void load(const QJsonArray& rows)
    {
        // Food has no colour and 教育 has one that cannot be parsed; the row painting test needs
        // both cases next to the valid colours.
        server.on("GET", "/finance/categories",
                  FakeReply::json(R"([{"id":1,"name":"餐饮","color":"#F97316"},{"id":2,"name":"购物","color":"#F43F5E"},
                                      {"id":3,"name":"Food"},{"id":4,"name":"交通","color":"#0EA5E9"},
                                      {"id":5,"name":"教育","color":"oops"}])"));
        server.on("GET", "/finance/transactions", FakeReply::json(json(rows)));
        server.on("GET", "/finance/pending", FakeReply::json(R"({"items":[],"count":0})"));
        server.on("GET", "/finance/accounts", FakeReply::json("[]"));
        await(store->refreshAll());
        // Every row has to arrive, the one with the unreadable date included, or a later mismatch
        // in a list would be blamed on the filters. Called from SetUp, a failure here keeps the
        // test body from running; called from a test, it ends load() alone.
        ASSERT_EQ(store->transactions().size(), std::size_t(rows.size()));
    }

    // Shows a fresh sheet on the current store, with a pick callback that records into the
    // fixture.
    void open()
    {
        sheet = std::make_unique<FinanceSearchView>(*store, [this](const Transaction& tx) {
            picked.push_back(tx.id);
            // Taken inside the callback, since afterwards the sheet is hidden and the order of the
            // two events could no longer be told.
            sheetVisibleWhenPicked = sheet->isVisible();
        }, nullptr, &sheetClock);
        sheet->show();
    }

    // Finds a widget of the sheet by object name and type. It uses EXPECT because a fatal
    // assertion cannot stand in a function that returns a value; the name in the message tells
    // which lookup failed.
    template <class T>
    T* child(const char* name) const
    {
        T* found = sheet->findChild<T*>(QString::fromLatin1(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    // Asks for visibility relative to the sheet, so a widget inside a folded container counts as
    // hidden even if it was never hidden itself.
    bool shown(const char* name) const { return child<QWidget>(name)->isVisibleTo(sheet.get()); }
    // Reads ids from the row model in display order, independent of scrolling and of whether the
    // list widget is shown.
    std::vector<std::int64_t> listed() const
    {
        std::vector<std::int64_t> ids;
        const TransactionListModel* rows = sheet->model().rows();
        for (int i = 0; i < rows->rowCount(); ++i)
            ids.push_back(rows->row(i).tx.id);
        return ids;
    }
    QString count() const { return child<QLabel>("resultCount")->text(); }
    // Keys are added to what the field already holds and pass its validator one by one, as
    // setText() would not. Tests that type a second query clear the field first.
    void type(const char* field, const QString& text) { QTest::keyClicks(child<QLineEdit>(field), text); }
    //! A click on the switch's box, where a person clicks it.
    void toggleRange()
    {
        auto* toggle = child<QCheckBox>("dateRangeToggle");
        // Eight pixels in at mid height hits the box. The centre of a wide check box could fall
        // beyond its label, where QCheckBox ignores the click.
        QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(8, toggle->height() / 2));
    }
    // Clicks the centre of the segment as the control itself lays it out. Segment 0 is selected in
    // a new sheet; 2 lists the largest amount first and 3 the smallest first.
    void clickSegment(int index)
    {
        auto* segments = child<SegmentedPill>("sortPicker");
        QTest::mouseClick(segments, Qt::LeftButton, {}, segments->segmentRect(index).center());
    }

    // Fixes today at 12 March 2026, which makes the default date range 12 December 2025 to 12
    // March 2026. Declared before the sheet, it is destroyed after it, as the sheet holds its
    // address.
    TestClock sheetClock{QDateTime(QDate(2026, 3, 12), QTime(9, 0), QTimeZone::systemTimeZone())};
    std::unique_ptr<FinanceSearchView> sheet;
    std::vector<std::int64_t> picked;
    bool sheetVisibleWhenPicked = false;
};

TEST_F(FinanceSearchSheet, TheDateSwitchUnfoldsThePickersAndClearingFoldsThemAtOnce)
{
    open();
    QWidget* dates = sheet->filters()->dates();
    QScrollArea* panel = sheet->filterScroll();
    // A running fold shows itself as a height cap or a graphics effect on the pickers. Both being
    // gone, with the maximum height back at Qt's default, means that the movement has ended and
    // cleaned up.
    const auto atRest = [dates] { return dates->maximumHeight() == QWIDGETSIZE_MAX && dates->graphicsEffect() == nullptr; };
    // The panel grows with its filters while the pickers unfold, up to its limit. The filters' size
    // is settled a posted layout pass after the pickers show or hide, and until then the panel fits
    // the size they had: what the panel reaches is part of the wait.
    const auto panelFits = [&] {
        // The panel follows the size its filters ask for until the model's limit takes over, from
        // where its content scrolls.
        return panel->height() == std::min(sheet->filters()->sizeHint().height(), sheet->model().filterPanelMaxHeight());
    };
    // The same steps run in both modes and differ only in what must hold straight after the click:
    // movement under way when animated, the final state already reached when not.
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "animated" : "reduced motion");
        Motion::shared().setOverride(animated);
        // Measured anew in each pass; the wait at the end of the first pass has brought the panel
        // back to its closed height.
        const int closed = panel->height();
        toggleRange();
        ASSERT_TRUE(sheet->model().dateRangeEnabled());
        EXPECT_TRUE(dates->isVisible());
        // Checked before the event loop gets a chance to finish the animation, so a wait must not
        // be put in front of it.
        EXPECT_EQ(!atRest(), animated) << "unfolding";
        WAIT_TRUE(atRest() && panelFits() && panel->height() > closed, 5000);
        EXPECT_TRUE(shown("startDateEdit"));

        toggleRange();
        ASSERT_FALSE(sheet->model().dateRangeEnabled());
        // An animated fold has to keep the pickers visible while they shrink; with reduced motion
        // they are hidden within the click.
        EXPECT_EQ(dates->isVisible(), animated) << "folding, or gone at once";
        WAIT_TRUE(atRest() && !dates->isVisible() && panelFits() && panel->height() == closed, 5000);
    }
    // "清空" turns the switch off without moving.
    Motion::shared().setOverride(true);
    // Animation was switched on again just above, so pickers that vanish at once after the clear
    // cannot be put down to reduced motion.
    toggleRange();
    // Lets the unfolding finish first, so that the rest state checked after the clear is not
    // confused with an animation that was still running.
    WAIT_TRUE(atRest(), 5000);
    QTest::mouseClick(child<QPushButton>("clearAllButton"), Qt::LeftButton);
    EXPECT_FALSE(dates->isVisible());
    EXPECT_TRUE(atRest());
}

TEST_F(FinanceSearchSheet, ANewSheetShowsEveryRowButBookkeepingAndNoFilter)
{
    open();
    EXPECT_EQ(sheet->size(), QSize(720, 680));
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("搜索交易"));
    EXPECT_TRUE(child<QLineEdit>("queryField")->text().isEmpty());
    EXPECT_EQ(child<QLineEdit>("queryField")->placeholderText(), QStringLiteral("搜描述 / 商家 / 备注…"));
    for (const char* picker : {"categoryPicker", "spenderPicker", "currencyPicker"})
        EXPECT_EQ(child<QComboBox>(picker)->currentText(), QStringLiteral("全部")) << picker;
    EXPECT_TRUE(child<QLineEdit>("minAmountField")->text().isEmpty());
    EXPECT_TRUE(child<QLineEdit>("maxAmountField")->text().isEmpty());
    EXPECT_FALSE(child<QCheckBox>("dateRangeToggle")->isChecked());
    EXPECT_FALSE(shown("startDateEdit"));
    EXPECT_EQ(child<SegmentedPill>("sortPicker")->selectedIndex(), 0);
    EXPECT_FALSE(child<QPushButton>("clearAllButton")->isEnabled());
    EXPECT_FALSE(shown("queryClearButton"));
    EXPECT_FALSE(shown("filterBadge"));
    // The 5th of March twice (both forms) in store order, then the 4th and 3rd, the unreadable day last.
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{9, 8, 7, 3, 6}));
    // Seven rows less the two bookkeeping ones.
    EXPECT_EQ(count(), QStringLiteral("5 条结果"));
    FinanceScreenTest::screenshots(*sheet, QStringLiteral("FinanceSearchView-results"), QSize(720, 680));

    // Blanks show the field's clear button but are no filter; an amount that is no number is
    // refused where it is typed, so no badge claims a filter that sets nothing.
    type("queryField", QStringLiteral("   "));
    EXPECT_TRUE(shown("queryClearButton"));
    EXPECT_FALSE(child<QPushButton>("clearAllButton")->isEnabled());
    // Every letter is refused as it is typed, so the field is still empty when the next word
    // starts.
    for (const QString& typed : {QStringLiteral("nan"), QStringLiteral("abc"), QStringLiteral("inf")}) {
        type("minAmountField", typed);
        EXPECT_TRUE(child<QLineEdit>("minAmountField")->text().isEmpty()) << typed.toStdString();
        EXPECT_FALSE(child<QPushButton>("clearAllButton")->isEnabled());
        EXPECT_FALSE(shown("filterBadge"));
    }
    // Not yet a number, but it can become one, as in 1e3, so the field has to let it stand.
    type("minAmountField", QStringLiteral("1e"));
    EXPECT_EQ(child<QLineEdit>("minAmountField")->text(), QStringLiteral("1e")) << "a number on its way";
    QTest::mouseClick(child<QAbstractButton>("queryClearButton"), Qt::LeftButton);
    EXPECT_TRUE(child<QLineEdit>("queryField")->text().isEmpty());
    EXPECT_FALSE(shown("queryClearButton"));
}

TEST_F(FinanceSearchSheet, EachKeystrokeAndChoiceNarrowsTheList)
{
    open();
    // Blanks around the word and its case do not count: this finds "Morning coffee".
    type("queryField", QStringLiteral(" Coffee "));
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{9}));
    EXPECT_EQ(count(), QStringLiteral("1 条结果"));
    QTest::mouseClick(child<QAbstractButton>("queryClearButton"), Qt::LeftButton);
    // The words may match in different fields: "lunch" is in the description of row 7 and "food"
    // is its category.
    type("queryField", QStringLiteral("lunch food"));
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{7}));
    QTest::mouseClick(child<QAbstractButton>("queryClearButton"), Qt::LeftButton);

    auto* spender = child<QComboBox>("spenderPicker");
    // Asserted because the next step picks by position; with another order of choices the list
    // would be checked against the wrong filter.
    ASSERT_EQ(spender->itemText(3), QStringLiteral("拆分"));
    spender->setCurrentIndex(3);
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{7, 3})); // "公共" and "split"
    spender->setCurrentIndex(0);

    auto* currency = child<QComboBox>("currencyPicker");
    // "全部" and one entry for each of the two currencies in the ledger; the row without a currency
    // adds none.
    ASSERT_EQ(currency->count(), 3);
    EXPECT_EQ(currency->itemText(1), QStringLiteral("A$ AUD"));
    EXPECT_EQ(currency->itemText(2), QStringLiteral("¥ CNY"));
    currency->setCurrentIndex(1);
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{9, 7})); // the taxi has no currency
    currency->setCurrentIndex(0);

    auto* category = child<QComboBox>("categoryPicker");
    EXPECT_EQ(category->itemText(1), QStringLiteral("餐饮"));
    // Looked up by text, so the test does not depend on where the category stands in the picker.
    category->setCurrentIndex(category->findText(QStringLiteral("教育")));
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{3}));
    category->setCurrentIndex(0);

    // The bound is held against the amount in its own currency: row 3 stays for its 120 CNY
    // although its AUD value is 25.
    type("minAmountField", QStringLiteral("50"));
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{7, 3})); // 60 AUD and 120 CNY; 40 and 12.50 go
    // The lower bound of 50 is still set, so the two contradict each other. They are not swapped;
    // nothing matches.
    type("maxAmountField", QStringLiteral("10"));
    EXPECT_TRUE(listed().empty());
    EXPECT_EQ(count(), QStringLiteral("无匹配结果"));
    EXPECT_TRUE(shown("resultsEmpty"));
    EXPECT_FALSE(shown("resultList"));
    EXPECT_TRUE(showsText(sheet.get(), QStringLiteral("没有交易匹配当前条件")));
    EXPECT_TRUE(shown("filterBadge"));
    FinanceScreenTest::screenshots(*sheet, QStringLiteral("FinanceSearchView-nomatch"), QSize(720, 680));
}

TEST_F(FinanceSearchSheet, TheDateRangeKeepsWholeDaysAndDropsUnreadableDatesWhileOn)
{
    open();
    // Height with the pickers folded, kept for comparison with the unfolded panel.
    const int closedHeight = child<QScrollArea>("filterScroll")->height();
    EXPECT_LE(closedHeight, 160);
    toggleRange();
    ASSERT_TRUE(shown("startDateEdit"));
    EXPECT_EQ(child<QDateEdit>("startDateEdit")->date(), QDate(2025, 12, 12));
    EXPECT_EQ(child<QDateEdit>("endDateEdit")->date(), QDate(2026, 3, 12));
    const int openHeight = child<QScrollArea>("filterScroll")->height();
    EXPECT_GT(openHeight, closedHeight);
    EXPECT_LE(openHeight, 220);
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{9, 8, 7, 3})); // the unreadable day is gone

    // The start moves first, while the end is still 12 March, so the range is never reversed on
    // the way. With both ends on the 5th, the rows of that day stay in either date form: both ends
    // are inclusive.
    child<QDateEdit>("startDateEdit")->setDate(QDate(2026, 3, 5));
    child<QDateEdit>("endDateEdit")->setDate(QDate(2026, 3, 5));
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{9, 8}));
    FinanceScreenTest::screenshots(*sheet, QStringLiteral("FinanceSearchView-daterange"), QSize(720, 680));

    // Switching off lifts the range entirely, so row 6 with its unreadable date is back.
    toggleRange();
    EXPECT_FALSE(shown("startDateEdit"));
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{9, 8, 7, 3, 6}));
}

TEST_F(FinanceSearchSheet, ClearResetsTheFiltersButKeepsTheOrderAndTheDates)
{
    open();
    clickSegment(2);
    // Amounts are compared as signed numbers without conversion: 120 CNY stands before 60 AUD
    // though it is worth 25 AUD, and -12.50 comes after 8.50.
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{3, 7, 6, 9, 8})); // 120 CNY, 60, 40, 8.50, then the refund
    clickSegment(3);
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{8, 9, 6, 7, 3}));
    // From here a range, a query, a spender and an upper bound are set together, so that one click
    // has to undo them all.
    toggleRange();
    child<QDateEdit>("startDateEdit")->setDate(QDate(2026, 3, 1));
    child<QDateEdit>("endDateEdit")->setDate(QDate(2026, 3, 4));
    type("queryField", QStringLiteral("o"));
    child<QComboBox>("spenderPicker")->setCurrentIndex(1);
    type("maxAmountField", QStringLiteral("999"));

    QTest::mouseClick(child<QPushButton>("clearAllButton"), Qt::LeftButton);
    EXPECT_TRUE(child<QLineEdit>("queryField")->text().isEmpty());
    EXPECT_TRUE(child<QLineEdit>("maxAmountField")->text().isEmpty());
    EXPECT_EQ(child<QComboBox>("spenderPicker")->currentText(), QStringLiteral("全部"));
    EXPECT_FALSE(child<QCheckBox>("dateRangeToggle")->isChecked());
    EXPECT_FALSE(shown("startDateEdit"));
    EXPECT_FALSE(child<QPushButton>("clearAllButton")->isEnabled());
    // The order is no filter: the last segment stays selected and the full list comes back
    // smallest first.
    EXPECT_EQ(child<SegmentedPill>("sortPicker")->selectedIndex(), 3);
    EXPECT_EQ(listed(), (std::vector<std::int64_t>{8, 9, 6, 7, 3}));

    // The clear turned the range off but kept its days, so switching it on again brings back 1 to
    // 4 March and not the default three months.
    toggleRange();
    EXPECT_EQ(child<QDateEdit>("startDateEdit")->date(), QDate(2026, 3, 1));
    EXPECT_EQ(child<QDateEdit>("endDateEdit")->date(), QDate(2026, 3, 4));
}

TEST_F(FinanceSearchSheet, RowsPaintTheRefundInTheIncomeColourOverItsAudValue)
{
    open();
    const TransactionListModel* rows = sheet->model().rows();
    // Rows are addressed by position below; this pins the default order they rely on, with the
    // refund second.
    ASSERT_EQ(rows->row(1).tx.id, 8);
    // Works on the laid-out pieces of a row, with their texts, colours and rectangles, so no
    // pixels have to be compared.
    const txrow::Pieces refund = txrow::piecesOf(rows->row(1), 688, txrow::Layout::result);
    // Finds a piece by its exact text, or gives null. The pointer leads into refund.texts and
    // holds as long as refund does.
    const auto text = [&](const QString& shown) -> const txrow::Pieces::Text* {
        for (const auto& t : refund.texts)
            if (t.shown == shown)
                return &t;
        return nullptr;
    };
    const auto* amount = text(QStringLiteral("-¥12.50"));
    const auto* aud = text(QStringLiteral("-A$2.60"));
    ASSERT_TRUE(amount && aud);
    EXPECT_EQ(amount->color, DSColor::income());
    EXPECT_GE(aud->rect.top(), amount->rect.bottom());
    ASSERT_TRUE(text(QStringLiteral("2026-03-05"))); // the date as stored
    ASSERT_TRUE(refund.spender);
    EXPECT_EQ(refund.spender->second, QStringLiteral("Selka"));
    // The last dot carries the category's colour, here that of 购物 from the scripted categories.
    EXPECT_EQ(refund.dots.back().color, colorFromHex(u"#F43F5E"));

    // No spender: "—"; a colour that does not read: the toolkit's grey; no category colour: gray400.
    const txrow::Pieces taxi = txrow::piecesOf(rows->row(4), 688, txrow::Layout::result);
    EXPECT_EQ(taxi.spender->second, QStringLiteral("—"));
    const txrow::Pieces books = txrow::piecesOf(rows->row(3), 688, txrow::Layout::result);
    // Compared with what the same parser returns for the bad string, so the test does not fix the
    // fallback colour itself.
    EXPECT_EQ(books.dots.back().color, colorFromHex(u"oops"));
    const txrow::Pieces lunch = txrow::piecesOf(rows->row(2), 688, txrow::Layout::result);
    EXPECT_EQ(lunch.dots.back().color, DSColor::gray400());
    // Counts the texts with a dollar sign; a second one would mean that the AUD value is repeated
    // under an amount already in AUD.
    EXPECT_EQ(std::count_if(lunch.texts.begin(), lunch.texts.end(), [](const auto& t) { return t.shown.contains(u'$'); }), 1)
        << "an AUD row shows one amount";
}

TEST_F(FinanceSearchSheet, AClickHandsTheRowToTheLedgerBeforeTheSheetCloses)
{
    open();
    QListView* list = sheet->resultList();
    const QModelIndex refund = sheet->model().rows()->index(1);
    // Item views take mouse events on their viewport, and visualRect() is in the viewport's
    // coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(refund).center());
    EXPECT_EQ(picked, (std::vector<std::int64_t>{8}));
    EXPECT_TRUE(sheetVisibleWhenPicked);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
}

TEST_F(FinanceSearchSheet, AStoreRefreshWhileOpenUpdatesChoicesAndResults)
{
    open();
    QJsonArray more = smallLedger();
    // Put in front to keep the highest id first. It is also the latest day and brings a currency
    // the picker has not offered yet.
    more.prepend(row(10, "06/03/2026", 15, "USD", "餐饮", "Selka", "Bagel"));
    load(more);
    EXPECT_EQ(listed().front(), 10);
    EXPECT_EQ(count(), QStringLiteral("6 条结果"));
    auto* currency = child<QComboBox>("currencyPicker");
    // The new currency joins at the end, after "全部", AUD and CNY.
    ASSERT_EQ(currency->count(), 4);
    EXPECT_EQ(currency->itemText(3), QStringLiteral("$ USD"));
}

// ---- the demo ledger ----------------------------------------------------------------------------

class FinanceSearchDemo : public StandinBackendTest {
protected:
    void SetUp() override
    {
        StandinBackendTest::SetUp();
        // Set after the base has built its parts and before signing in, so the session starts on
        // this day.
        clock.set(QDateTime(QDate(2025, 3, 12), QTime(12, 0), QTimeZone(QByteArrayLiteral("Australia/Melbourne"))));
        signIn(QStringLiteral("owner"));
        // The transactions arrive some time after signing in, and the test reads them directly, so
        // SetUp waits until there are some.
        WAIT_TRUE(!app->finance().transactions().empty(), 10000);
    }
};

TEST_F(FinanceSearchDemo, TheLedgersButtonOpensTheSearchAndAPickedRowOpensItsEditSheet)
{
    FinanceView ledger(*app, FinanceScreenContext{&clock, nullptr});
    ledger.resize(1100, 720);
    ledger.show();
    QTest::mouseClick(ledger.findChild<QAbstractButton*>(QStringLiteral("ledgerSearchButton")), Qt::LeftButton);
    // A guarded pointer, as the ledger owns the sheet: should the sheet be deleted, this turns
    // null and the check after the pick fails cleanly.
    QPointer<FinanceSearchView> sheet = ledger.findChild<FinanceSearchView*>();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);

    // Bookkeeping rows are in the ledger, never in the results.
    const auto bookkeeping = [](const Transaction& t) {
        return t.category == QStringLiteral("转账") || t.category == QStringLiteral("余额调整");
    };
    const std::vector<Transaction>& all = app->finance().transactions();
    // Without bookkeeping rows in the demo data the checks below would hold trivially.
    ASSERT_TRUE(std::any_of(all.begin(), all.end(), bookkeeping));
    const std::vector<Transaction>& results = sheet->model().results();
    // Bookkeeping rows and results must add up to the whole ledger, which shows that an unfiltered
    // search leaves out nothing else.
    EXPECT_EQ(std::count_if(all.begin(), all.end(), bookkeeping) + std::ptrdiff_t(results.size()), std::ptrdiff_t(all.size()));
    EXPECT_TRUE(std::none_of(results.begin(), results.end(), bookkeeping));
    // Days of both forms sort together, latest first.
    for (std::size_t i = 1; i < results.size(); ++i)
        EXPECT_GE(readFinanceDay(results[i - 1].date).value_or(QDate()), readFinanceDay(results[i].date).value_or(QDate()))
            << results[i - 1].date.toStdString() << " before " << results[i].date.toStdString();

    QTest::keyClicks(sheet->findChild<QLineEdit*>(QStringLiteral("queryField")), QStringLiteral("dentist"));
    ASSERT_EQ(sheet->model().results().size(), 1u);
    EXPECT_EQ(sheet->findChild<QLabel*>(QStringLiteral("resultCount"))->text(), QStringLiteral("1 条结果"));
    // A copy, since it is needed for the title check after the sheet has closed and its results
    // may have changed.
    const Transaction dentist = sheet->model().results().front();
    EXPECT_EQ(dentist.desc_cn, QStringLiteral("看牙"));
    QListView* list = sheet->resultList();
    const QModelIndex first = sheet->model().rows()->index(0);
    WAIT_TRUE(list->visualRect(first).isValid(), 5000); // the list lays its rows out once the loop runs
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());
    // The pick hides the sheet without deleting it on the spot, so it can still be asked for its
    // visibility.
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_FALSE(ledger.findChild<TransactionEditSheet*>()); // not before its pause
    WAIT_TRUE(ledger.findChild<TransactionEditSheet*>(), 5000);
    // The title the ledger's own model gives for the picked transaction ties the edit sheet to
    // that row.
    EXPECT_EQ(ledger.findChild<TransactionEditSheet*>()->windowTitle(), ledger.model().transactionEditSheet(dentist).title);
}

} // namespace
} // namespace kovalt::test
