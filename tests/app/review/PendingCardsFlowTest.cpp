// SPDX-License-Identifier: MIT
// The cards and sheets driven as a user would: against a scripted server for failures and the
// proposed deletion, and screenshots of every card and sheet in both appearances.
#include "app/review/DraftCard.h"
#include "app/review/PendingCardView.h"
#include "app/review/PendingDetailSheet.h"
#include "app/review/ProposedDeleteCard.h"
#include "app/kit/editors/AdaptiveHMPicker.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/text/CapsuleLabel.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Theme.h"
#include "tests/app/Screenshots.h"
#include "tests/core/chat/ChatStoreFixture.h"
#include "tests/support/Wait.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace kovalt::test {

using Json = nlohmann::json;

//! Picks entry `index` of a menu as the user does (the menu reports it as activated).
inline void pick(QComboBox* box, int index)
{
    // findData() gives -1 for a value the menu lacks, and selecting -1 would clear the menu. The
    // assertion leaves only this helper, so the calling test goes on.
    ASSERT_GE(index, 0);
    box->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a user's choice, so code
    // listening for it would miss the change.
    emit box->activated(index);
}

// Replaces a field's whole text by editing steps, because setText() would not emit textEdited.
inline void retype(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    // Clears the selection on its own, so that an empty text leaves the field empty too.
    edit->del();
    edit->insert(text); // emits textEdited, as typing does
}

//! Renders `widget` at `width` in light and dark under "chat".
inline void shoot(QWidget* widget, const QString& name, int width, int minHeight = 0)
{
    for (const bool dark : {false, true}) {
        // The token height of 10 only serves to set the width; the real height is worked out next.
        widget->resize(width, 10);
        // A widget that wraps its text is asked for its height at this width, others for their
        // size hint. minHeight is the lower bound for both.
        const int height = std::max(minHeight, widget->hasHeightForWidth() ? widget->heightForWidth(width)
                                                                          : widget->sizeHint().height());
        screenshot(widget, QStringLiteral("chat"), name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")), {dark, 1.0, QSize(width, height)});
    }
    // The dark picture comes last, so the shared theme is set back for the checks and tests that
    // follow.
    Theme::shared().setOverride(Appearance::Light);
}

// Builds a pending item from literals; the payload has to be a JSON object. Without a source the
// item carries no sentence of the user, which some tests rely on.
inline PendingItem pendingOf(const char* id, const char* domain, const char* payload, const char* status = "pending",
                             std::optional<QString> source = std::nullopt)
{
    PendingItem item;
    item.id = QString::fromUtf8(id);
    item.domain = QString::fromUtf8(domain);
    item.status = QString::fromUtf8(status);
    item.payload = decode<AnyDict>(QByteArray(payload));
    item.source_text = std::move(source);
    // A fixed creation time keeps the items the same from run to run.
    item.created_at = QStringLiteral("2025-03-12T01:00:00Z");
    return item;
}

// Cards get their surroundings from context(): a chat store that saves edits to the scripted
// server, the test clock and small lists of accounts and categories. A click in a card or sheet
// travels through that store as a PATCH, and patches() tells how many arrived. Confirming and
// rejecting are only signalled, so the tests play the host that acts on them.
class PendingCardsFlow : public ChatStoreTest {
protected:
    void SetUp() override
    {
        ChatStoreTest::SetUp();
    }
    void TearDown() override
    {
        // Lets the client's last requests finish before the base fixture goes down. One that never
        // finishes fails the test here.
        EXPECT_TRUE(waitUntil([this] { return client.requestsInFlight() == 0; }));
        ChatStoreTest::TearDown();
    }

    //! The sheet saves through a chat store of the session, as in the chat view.
    PendingEditContext context()
    {
        // Created on first use and then shared, so all cards of one test save through the same
        // store.
        if (!sessionStore) {
            sessionAgent = agentFor(server.baseUrl());
            sessionStore = makeStore(*sessionAgent);
        }
        PendingEditContext c;
        c.chat = sessionStore;
        c.clock = &clock;
        // The list is read when it is asked for, not when the context is made. The lambda holds
        // the fixture's pointer, so a context must not outlive the test.
        c.accounts = [this] { return accounts; };
        c.financeCategories = [] {
            FinanceCategory food;
            food.name = QStringLiteral("餐饮");
            return std::vector<FinanceCategory>{food};
        };
        c.timeCategories = [] {
            TimeCategory work;
            work.name = QStringLiteral("工作");
            return std::vector<TimeCategory>{work};
        };
        return c;
    }
    // Counts the PATCH requests since the log was last cleared; each comparison adds 0 or 1. An
    // unchanged count proves that a refused save sent nothing.
    std::size_t patches()
    {
        std::size_t n = 0;
        for (const auto& r : server.requests())
            n += r.method == "PATCH";
        return n;
    }

    // The clients are kept as members because the stores are built on references to them and go on
    // using them after the creating call returns.
    std::unique_ptr<AgentClient> agent;
    std::unique_ptr<AgentClient> sessionAgent;
    // Null until the first context() call.
    KovaltChatStore* sessionStore = nullptr;
    // The one account has the name the payloads use, so an item that names CommBank finds it among
    // the choices.
    std::vector<Account> accounts = [] {
        Account a;
        a.name = QStringLiteral("CommBank");
        return std::vector<Account>{a};
    }();
};

TEST_F(PendingCardsFlow, BadInputAndServerErrorsKeepTheSheetOpenWithEveryEdit)
{
    const auto item = pendingOf("p1", "finance", R"({"amount":20,"currency":"AUD","category":"餐饮","account":"CommBank"})");
    const QByteArray error = R"({"detail":"payload 不合法"})";
    server.on("PATCH", "/pending/p1", FakeReply::json(error, 500));
    // Sends the same failing request directly to learn its user message, so the test need not
    // repeat the wording.
    const QString expected = apiErrorOf(client.updatePending(QStringLiteral("p1"), item.payload)).userMessage();
    // Drops that first request from the log; otherwise patches() would start at 1.
    server.clearRequests();

    PendingCardView card(item, QString(), QString(), false, context());
    card.show();
    QSignalSpy edited(&card, &PendingCardView::edited);
    QTest::mouseClick(card.editButton(), Qt::LeftButton);
    PendingEditSheet* sheet = card.editSheet();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);

    // Split with no row above 0: the split message, nothing sent.
    retype(sheet->textField(QStringLiteral("amount")), QString());
    // With the amount cleared there is no total to halve, so the split rows start out empty.
    QTest::mouseClick(sheet->spenderButton(QStringLiteral("split")), Qt::LeftButton);
    ASSERT_TRUE(sheet->splitRow(1).amount);
    EXPECT_EQ(sheet->splitRow(1).amount->text(), QString());
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    // The sheet refuses the split itself and shows the model's own message.
    EXPECT_EQ(sheet->errorLabel()->text(), PendingEditModel::kSplitMessage);
    EXPECT_TRUE(sheet->errorLabel()->isVisible());
    EXPECT_EQ(patches(), 0u);

    // A 500: its user message, sheet open, buttons enabled, edits kept.
    retype(sheet->splitRow(0).amount, QStringLiteral("7"));
    // The total and the one filled row agree at 7, so the input passes the sheet's own checks and
    // reaches the server.
    retype(sheet->textField(QStringLiteral("amount")), QStringLiteral("7"));
    QTest::mouseClick(sheet->saveAndConfirmButton(), Qt::LeftButton);
    // Read right after the click, before the wait below lets the answer be handled.
    EXPECT_FALSE(sheet->saveButton()->isEnabled()) << "disabled while saving";
    WAIT_EQ(patches(), 1u, 5000);
    // The count rises when the server gets the request, which is earlier than the sheet handling
    // the answer. The checks below need the latter.
    WAIT_TRUE(!sheet->model()->saving(), 5000);
    EXPECT_EQ(sheet->errorLabel()->text(), expected);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
    EXPECT_TRUE(sheet->saveAndConfirmButton()->isEnabled());
    EXPECT_EQ(sheet->textField(QStringLiteral("amount"))->text(), QStringLiteral("7"));
    EXPECT_EQ(sheet->splitRow(0).amount->text(), QStringLiteral("7"));
    // The host hears of an edit only after a successful save.
    EXPECT_EQ(edited.count(), 0);
    shoot(sheet, QStringLiteral("PendingEditSheet-finance-error"), PendingEditSheet::kWidth, 680);

    // A number that does not read refuses with the field's name and sends nothing.
    retype(sheet->textField(QStringLiteral("amount")), QStringLiteral("七"));
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(sheet->errorLabel()->text().contains(QStringLiteral("金额")));
    // Still the one request from the failed save above.
    EXPECT_EQ(patches(), 1u);
    sheet->reject();
}

TEST_F(PendingCardsFlow, ASaveWithoutAStoredTokenSaysSoInChinese)
{
    // Removes the stored token, so the save has to fail before a request is made.
    await(credentials.clear());
    PendingEditModel model(pendingOf("p1", "finance", R"({"amount":20,"currency":"AUD","category":"餐饮","account":"CommBank"})"), true,
                           context());
    // Fills the model from the item first, so that the save fails for the missing token and not
    // for empty fields.
    model.populate();
    await(model.save(false));
    // Compares with the error type's own message, which ties the two together without repeating
    // the text.
    EXPECT_EQ(model.errorMessage(), OrvaneAPIError::unauthorized().userMessage());
    EXPECT_EQ(patches(), 0u);
}

TEST_F(PendingCardsFlow, SplitRowsSeedFromTheTotalAndTheWheelsGiveTheDuration)
{
    const auto item = pendingOf("p1", "finance", R"({"amount":1,"currency":"AUD","category":"餐饮"})", "pending",
                                QStringLiteral("午饭 88.5 两个人分"));
    PendingCardView card(item, QStringLiteral("午饭 88.5 两个人分"), QString(), false, context());
    card.openEditSheet();
    PendingEditSheet* sheet = card.editSheet();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->splitEditor()->isVisible());
    // The blanks and the trailing zero must not matter. The item's own amount is 1, so halves of
    // 44.25 can only come from the 88.5 typed here.
    retype(sheet->textField(QStringLiteral("amount")), QStringLiteral(" 88.50 "));
    QTest::mouseClick(sheet->spenderButton(QStringLiteral("split")), Qt::LeftButton);
    EXPECT_TRUE(sheet->splitEditor()->isVisible());
    // The first row belongs to Arvel and the second to Selka. Each gets half of the total and
    // takes the item's category as its label.
    for (int i : {0, 1}) {
        const auto row = sheet->splitRow(i);
        ASSERT_TRUE(row.amount);
        EXPECT_EQ(row.spender->currentData().toString(), i == 0 ? QStringLiteral("Arvel") : QStringLiteral("Selka"));
        EXPECT_EQ(row.amount->text(), QStringLiteral("44.25"));
        EXPECT_EQ(row.label->text(), QStringLiteral("餐饮"));
    }
    EXPECT_FALSE(sheet->splitWarning()->isVisible());
    // 44.25 + 30 = 74.25, which is 14.25 short of 88.50, so the warning appears.
    retype(sheet->splitRow(1).amount, QStringLiteral("30"));
    EXPECT_TRUE(sheet->splitWarning()->isVisible());
    EXPECT_EQ(sheet->splitWarning()->color().light(), DSColor::expense.light());
    shoot(sheet, QStringLiteral("PendingEditSheet-finance-split"), PendingEditSheet::kWidth, 720);
    sheet->reject();

    // The item has a start but no end, so one time begins as chosen and the other as automatic.
    const auto timeItem = pendingOf("p2", "time", R"({"activity":"写代码","duration_min":60,"start_time":"09:00","category":"工作"})");
    PendingCardView timeCard(timeItem, QString(), QString(), false, context());
    timeCard.openEditSheet();
    PendingEditSheet* timeSheet = timeCard.editSheet();
    ASSERT_TRUE(timeSheet);
    AdaptiveHMPicker* start = timeSheet->timePicker(QStringLiteral("start_time"));
    ASSERT_TRUE(start && start->isVisible());
    // An automatic time shows no wheels until its button is clicked.
    EXPECT_FALSE(timeSheet->timePicker(QStringLiteral("end_time"))->isVisible());
    QTest::mouseClick(timeSheet->automaticTimeButton(QStringLiteral("end_time")), Qt::LeftButton);
    AdaptiveHMPicker* end = timeSheet->timePicker(QStringLiteral("end_time"));
    EXPECT_TRUE(end->isVisible());
    // The order of the picks does not matter for the result: the checks come after all four, when
    // the times are 23:30 and 00:15.
    pick(start->hourMenu(), start->hourMenu()->findData(23));
    pick(start->minuteMenu(), start->minuteMenu()->findData(30));
    pick(end->hourMenu(), end->hourMenu()->findData(0));
    pick(end->minuteMenu(), end->minuteMenu()->findData(15));
    // The end lies before the start on the clock, so it counts as the next day: 30 minutes to
    // midnight and 15 after it make 45.
    EXPECT_EQ(timeSheet->textField(QStringLiteral("duration_min"))->text(), QStringLiteral("45"));
    EXPECT_EQ(timeSheet->model()->string(QStringLiteral("end_time")), QStringLiteral("00:15"));
    shoot(timeSheet, QStringLiteral("PendingEditSheet-time"), PendingEditSheet::kWidth, 620);
    // Going back to automatic hides the wheels but keeps the duration worked out from them.
    QTest::mouseClick(timeSheet->setAutomaticButton(QStringLiteral("end_time")), Qt::LeftButton);
    EXPECT_FALSE(end->isVisible());
    EXPECT_EQ(timeSheet->textField(QStringLiteral("duration_min"))->text(), QStringLiteral("45"));
    timeSheet->reject();
}

TEST_F(PendingCardsFlow, ALongDescriptionTakesTwoLinesAndKeepsTheButtonsClose)
{
    const QString sentence = QStringLiteral("和同事在公司楼下那家新开的云南米线店吃了午饭，点了过桥米线、凉拌折耳根和一杯柠檬茶，"
                                            "结账的时候发现会员卡还有余额，于是先用余额抵扣了一部分，剩下的用信用卡付清");
    auto item = pendingOf("p1", "finance", R"({"amount":25,"currency":"AUD","category":"餐饮","spender":"Arvel"})");
    // Added after decoding, so that the same string can be compared with the label later.
    item.payload[QStringLiteral("description")] = sentence;
    PendingCardView card(item, sentence, QString(), false, context());
    // 420 is too narrow for the sentence to fit on two lines, which forces the cut.
    card.resize(420, 600);
    card.show();
    // Lets the layout settle, since the shortened text depends on the final width.
    QApplication::processEvents();
    QLabel* value = nullptr;
    // The label's text is cut and broken into lines, so the row is found by its accessible name,
    // which keeps the full sentence.
    for (auto* label : card.findChildren<QLabel*>(QStringLiteral("detailValue")))
        if (label->accessibleName() == sentence)
            value = label;
    ASSERT_TRUE(value) << "the description row";
    const int line = value->fontMetrics().lineSpacing();
    // Two lines, with one pixel allowed for rounding.
    EXPECT_LE(value->height(), 2 * line + 1);
    // The line break is part of the text, so one break means two lines.
    EXPECT_EQ(value->text().count(u'\n'), 1);
    EXPECT_TRUE(value->text().endsWith(u'…'));
    auto* quote = card.findChild<QLabel*>(QStringLiteral("sourceQuote"));
    // The quote may take four lines and so at most three breaks. Its height is measured with the
    // line spacing of the value label.
    EXPECT_LE(quote->height(), 4 * line + 1);
    EXPECT_LE(quote->text().count(u'\n'), 3);
    shoot(&card, QStringLiteral("PendingCardView-long-description"), 420);
}

TEST_F(PendingCardsFlow, ACardShowsItsStateAndHandsDecisionsToTheHost)
{
    auto item = pendingOf("p1", "finance", R"({"amount":25,"currency":"AUD","category":"餐饮","description":"午饭","spender":"Arvel"})");
    PendingCardView card(item, QStringLiteral("午饭 25"), QStringLiteral("已按餐饮记"), false, context());
    card.show();
    QSignalSpy confirms(&card, &PendingCardView::confirmRequested);
    QSignalSpy rejects(&card, &PendingCardView::rejectRequested);
    EXPECT_EQ(card.titleLabel()->text(), QStringLiteral("待审核 · 财务"));
    EXPECT_EQ(card.badge()->text(), QStringLiteral("📋 pending"));
    EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("sourceQuote"))->text(), QStringLiteral("「午饭 25」"));
    // As plain text, characters such as < in the user's sentence are shown as typed.
    EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("sourceQuote"))->textFormat(), Qt::PlainText);
    // The card only reports the decision and keeps its buttons, which is why the second click
    // still works.
    QTest::mouseClick(card.confirmButton(), Qt::LeftButton);
    QTest::mouseClick(card.rejectButton(), Qt::LeftButton);
    EXPECT_EQ(confirms.count(), 1);
    EXPECT_EQ(rejects.count(), 1);

    // The host sets this while a decision is being carried out.
    card.setWorking(true);
    for (auto* b : {card.confirmButton(), card.rejectButton(), card.editButton()})
        EXPECT_FALSE(b->isEnabled());
    // Qt drops clicks on a disabled button, so the count stays at 1.
    QTest::mouseClick(card.confirmButton(), Qt::LeftButton);
    EXPECT_EQ(confirms.count(), 1);
    // isHidden() tells whether the spinner itself was hidden, whatever the state of its parents.
    EXPECT_FALSE(card.findChild<Spinner*>(QStringLiteral("workingSpinner"))->isHidden());
    card.setWorking(false);
    EXPECT_TRUE(card.findChild<Spinner*>(QStringLiteral("workingSpinner"))->isHidden());

    item.status = QStringLiteral("committed");
    card.setItem(item);
    EXPECT_EQ(card.badge()->text(), QStringLiteral("✓ committed"));
    // A settled item has no confirm button at all, rather than a disabled one, so callers must
    // expect null here.
    EXPECT_FALSE(card.confirmButton());
    // The item carries no source text of its own; the sentence given to the constructor has to
    // survive setItem().
    EXPECT_FALSE(card.findChild<QLabel*>(QStringLiteral("sourceQuote"))->text().isEmpty());

    // The detail sheet: source from the item, no agent text, close runs nothing.
    PendingDetailSheet sheet(pendingOf("p3", "finance", R"({"amount":5})"), false, context());
    QSignalSpy sheetConfirms(&sheet, &PendingDetailSheet::confirmRequested);
    EXPECT_FALSE(sheet.card()->findChild<QLabel*>(QStringLiteral("sourceQuote")));
    EXPECT_FALSE(sheet.card()->findChild<QLabel*>(QStringLiteral("assistantText")));
    EXPECT_EQ(sheet.minimumSize(), QSize(PendingDetailSheet::kMinWidth, PendingDetailSheet::kMinHeight));
    sheet.show();
    QTest::mouseClick(sheet.card()->confirmButton(), Qt::LeftButton);
    // The sheet passes on its card's signal, so a host need only connect to the sheet.
    EXPECT_EQ(sheetConfirms.count(), 1);
    QTest::mouseClick(sheet.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet.isVisible());
    // Closing the sheet is no decision: the count stays where the confirm click left it.
    EXPECT_EQ(sheetConfirms.count(), 1);
}

TEST_F(PendingCardsFlow, ProposedDeleteFollowsTheChatStoreThroughAFailedDeletion)
{
    server.on("POST", "/agent/chat",
              sseReply({{"proposed_delete", {{"domain", "finance"}, {"target_id", 42}, {"preview", "房租 A$1950\n3 月"},
                                             {"delete_endpoint", "/agent/delete/finance/42"}}},
                        {"result", Json::object()}}));
    FakeReply failure = FakeReply::json(R"({"detail":"boom"})", 500);
    // One second leaves time to check the deleting state and try a second click before the failure
    // arrives.
    failure.delay = std::chrono::milliseconds(1000);
    server.on("POST", "/agent/delete/finance/42", failure);
    agent = agentFor(server.baseUrl());
    auto* store = makeStore(*agent);
    store->submit(QStringLiteral("删掉房租"));
    // The result event adds no entry of its own: the finished list holds two, with the proposal at
    // index 1.
    ASSERT_TRUE(waitUntil([&] { return idle(*store) && store->events().size() == 2; }));
    const auto* event = std::get_if<chatevent::ProposedDelete>(&store->events()[1]);
    ASSERT_TRUE(event);

    // The host: the card follows the event's status and its buttons reach the store.
    ProposedDeleteCard card(event->id, event->domain, event->targetId, event->preview, event->status);
    // Copied, because the event pointer leads into the store's list, which can change while the
    // lambdas below are still in use. They find the proposal again by this id.
    const QUuid id = event->id;
    QObject::connect(store, &KovaltChatStore::changed, &card, [&] {
        for (const auto& e : store->events())
            if (const auto* d = std::get_if<chatevent::ProposedDelete>(&e); d && d->id == id)
                card.setStatus(d->status);
    });
    QObject::connect(&card, &ProposedDeleteCard::confirmRequested, store, [&] { store->confirmProposedDelete(id); });
    card.show();
    EXPECT_EQ(card.titleLabel()->text(), QStringLiteral("提议删除 · 财务 #42"));
    EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("preview"))->text(), QStringLiteral("房租 A$1950\n3 月"));
    shoot(&card, QStringLiteral("ProposedDeleteCard-pending"), 460);

    QTest::mouseClick(card.confirmButton(), Qt::LeftButton);
    // No wait is needed: the click reaches the store, and its change signal sets the card's
    // status, all before mouseClick() returns.
    EXPECT_EQ(card.badge()->text(), QStringLiteral("⏳ 删除中"));
    EXPECT_FALSE(card.confirmButton()->isEnabled());
    EXPECT_TRUE(card.confirmButton()->isBusy());
    EXPECT_EQ(card.confirmButton()->text(), QStringLiteral("删除中…"));
    EXPECT_FALSE(card.cancelButton()->isVisible());
    // Before the picture, which runs the event loop: on a loaded machine the failure could come
    // back while it is taken and enable the button again.
    QTest::mouseClick(card.confirmButton(), Qt::LeftButton); // disabled: nothing more is sent
    shoot(&card, QStringLiteral("ProposedDeleteCard-deleting"), 460);

    // The failed deletion puts the proposal back to pending, so the user can try again.
    WAIT_EQ(card.badge()->text(), QStringLiteral("⚠️ 待确认"), 5000);
    EXPECT_TRUE(card.confirmButton()->isEnabled());
    EXPECT_TRUE(card.cancelButton()->isVisible());
    std::size_t deletes = 0;
    for (const auto& r : server.requests())
        deletes += r.path == "/agent/delete/finance/42";
    // Two clicks but one request: the disabled button kept the second from reaching the store.
    EXPECT_EQ(deletes, 1u);

    // Set on the card directly, since the scripted server only ever answers this deletion with a
    // failure.
    card.setStatus(ProposedDeleteStatus::confirmed);
    EXPECT_FALSE(card.confirmButton()->isVisible());
    // The warning stays after the deletion; only the buttons go.
    EXPECT_TRUE(card.findChild<QLabel*>(QStringLiteral("warning"))->isVisible());
    shoot(&card, QStringLiteral("ProposedDeleteCard-confirmed"), 460);
}

TEST_F(PendingCardsFlow, DraftCardButtonsAndCommittingState)
{
    DraftCardModel m;
    m.title = QStringLiteral("Relay 解析");
    m.amount = 100;
    m.currency = QStringLiteral("AUD");
    m.category = QStringLiteral("餐饮");
    m.spender = QStringLiteral("Selka");
    m.date = QStringLiteral("12/03/25");
    m.description = QStringLiteral("Coles 超市购物，牛奶鸡蛋面包和一些水果");
    m.confidence = 0.876;
    std::vector<CreateTransactionItem> items;
    for (int i = 0; i < 7; ++i)
        items.push_back({QStringLiteral("明细 %1").arg(i + 1), 16.0, std::nullopt}); // 112: beyond 5 % of 100
    m.items = items;
    m.confirmLabel = QStringLiteral("记一笔");
    DraftCard card(m);
    card.show();
    QSignalSpy skips(&card, &DraftCard::skipRequested);
    QSignalSpy edits(&card, &DraftCard::editRequested);
    QSignalSpy confirms(&card, &DraftCard::confirmRequested);
    // Five of the seven items are listed, which leaves 7 - 5 = 2 for this line.
    EXPECT_EQ(card.findChild<QLabel*>(QStringLiteral("moreItems"))->text(), QStringLiteral("… 还有 2 项"));
    EXPECT_EQ(card.findChildren<QLabel*>(QStringLiteral("itemName")).size(), 5);
    EXPECT_TRUE(card.findChild<QLabel*>(QStringLiteral("sumWarning")));
    shoot(&card, QStringLiteral("DraftCard-relay"), 460);

    card.setCommitting(true);
    card.show();
    EXPECT_TRUE(card.spinner()->isVisible());
    QTest::mouseClick(card.confirmButton(), Qt::LeftButton);
    QTest::mouseClick(card.skipButton(), Qt::LeftButton);
    QTest::mouseClick(card.editButton(), Qt::LeftButton);
    // Committing blocks only the confirm button, so a second booking cannot start. Skip and edit
    // still report their clicks.
    EXPECT_EQ(confirms.count(), 0);
    EXPECT_EQ(skips.count(), 1);
    EXPECT_EQ(edits.count(), 1);
    card.setCommitting(false);
    // The same button works again once committing ends.
    QTest::mouseClick(card.confirmButton(), Qt::LeftButton);
    EXPECT_EQ(confirms.count(), 1);

    // Only the title and the confirm label are set, to show what the card does without the rest.
    DraftCardModel bare;
    bare.title = QStringLiteral("账单导入");
    bare.confirmLabel = QStringLiteral("确认");
    DraftCard empty(bare);
    // The amount keeps its place with a dash, while the split box and the category are not built
    // at all.
    EXPECT_EQ(empty.findChild<QLabel*>(QStringLiteral("amount"))->text(), QStringLiteral("—"));
    EXPECT_FALSE(empty.findChild<QWidget*>(QStringLiteral("splitBox")));
    EXPECT_FALSE(empty.findChild<QWidget*>(QStringLiteral("category")));
    shoot(&empty, QStringLiteral("DraftCard-empty"), 460);
}

TEST_F(PendingCardsFlow, ScreenshotsOfACardPerDomainAndKind)
{
    // One picture's name and the item it shows. The status varies too, so that the pictures cover
    // settled cards as well as open ones.
    struct Shot {
        const char* name;
        const char* domain;
        const char* payload;
        const char* status;
    };
    const std::vector<Shot> shots{
        {"finance-create", "finance",
         R"({"amount":88.5,"currency":"AUD","category":"餐饮","description":"周五晚饭 火锅","spender":"split","date":"2025-03-12","items":[{"name":"Arvel 火锅","amount":44.25},{"name":"Selka 火锅","amount":44.25}]})",
         "pending"},
        {"finance-update", "finance", R"({"_kind":"update","id":42,"amount":35,"note":"改成 35"})", "pending"},
        {"finance-delete", "finance", R"({"_kind":"delete","id":42,"preview_amount":1950,"preview_desc":"房租"})", "pending"},
        {"transfer-create", "transfer",
         R"({"from_currency":"AUD","from_amount":100,"to_currency":"CNY","to_amount":470,"rate":4.7,"from_account_name":"CommBank","to_account_name":"微信钱包","date":"2025-03-12"})",
         "pending"},
        {"account-create", "account", R"({"name":"ING 储蓄","kind":"bank","currency":"AUD","owner":"Arvel","opening_balance":5000})", "pending"},
        {"time-create", "time", R"({"activity":"写代码","category":"工作","duration_min":135,"start_time":"09:00","end_time":"11:15","date":"2025-03-12"})", "committed"},
        {"time-delete", "time", R"({"_kind":"delete","id":7,"preview_activity":"跑步","preview_duration":"45m"})", "pending"},
        {"diet-create", "diet",
         R"({"meal":"lunch","date":"2025-03-12","missing_fields":["份量"],"line_items":[{"food_name":"牛肉面","quantity_desc":"一碗","confidence":0.9,"nutrition":{"calories_kcal":520,"protein_g":31,"carb_g":70,"fat_g":18}}]})",
         "rejected"},
    };
    for (const auto& s : shots) {
        // All cards get the same old amount of 30. The finance update is the only change proposal
        // among them, so it is the one that can show "30 → 35".
        PendingCardView card(pendingOf("p1", s.domain, s.payload, s.status), QStringLiteral("记一下：") + QString::fromUtf8(s.name),
                             QStringLiteral("我按这个理解的，请核对。"), false, context(),
                             PendingCardModel::OldValues{{QStringLiteral("amount"), QStringLiteral("30")}});
        // Only an open proposal offers its decisions.
        const bool open = QByteArray(s.status) == "pending";
        // A committed or rejected card returns null for both buttons, so their presence is
        // compared with the status.
        EXPECT_EQ(card.confirmButton() != nullptr, open) << s.name;
        EXPECT_EQ(card.rejectButton() != nullptr, open) << s.name;
        shoot(&card, QStringLiteral("PendingCardView-") + QString::fromUtf8(s.name), 460);
    }
    // The sheet is given no separate sentence; the source text comes with the item.
    PendingDetailSheet sheet(pendingOf("p1", "finance", R"({"amount":5.5,"currency":"AUD","category":"餐饮","description":"Flat white","spender":"Arvel"})",
                                       "pending", QStringLiteral("咖啡 5.5")),
                             false, context());
    // The minimum height is the lower bound, so a short card does not shrink the picture below the
    // sheet's smallest size.
    shoot(&sheet, QStringLiteral("PendingDetailSheet"), PendingDetailSheet::kWidth, PendingDetailSheet::kMinHeight);
}

} // namespace kovalt::test
