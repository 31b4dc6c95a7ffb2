// SPDX-License-Identifier: MIT
#include "tests/app/finance/FinanceScreenFixture.h"

#include "app/kit/theme/Theme.h"
#include "tests/app/Screenshots.h"

#include <QFile>
#include <QTimeZone>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovalt::test {

namespace {

// Gives the card one line to compare against. A missing amount drops its part altogether, while a
// missing category, spender or date keeps an empty place: "Lunch", 12.5 and "餐饮" alone give "Lunch
// · 12.50 AUD · 餐饮 ·  · ".
QString draftLine(const DraftCardSpec& s)
{
    QStringList parts{s.title};
    if (s.amount)
        parts << QString::number(*s.amount, 'f', 2) + u' ' + s.currency.value_or(QStringLiteral("AUD"));
    parts << s.category.value_or(QString()) << s.spender.value_or(QString()) << s.date.value_or(QString());
    return parts.join(QStringLiteral(" · "));
}

} // namespace

TestDraftCard::TestDraftCard(DraftCardSpec s, QWidget* parent) : QWidget(parent), spec(std::move(s))
{
    setObjectName(QStringLiteral("testDraftCard"));
    auto* column = new QVBoxLayout(this);
    auto* head = new QLabel(draftLine(spec), this);
    auto* description = new QLabel(spec.description.value_or(QString()), this);
    description->setObjectName(QStringLiteral("draftDescription"));
    column->addWidget(head);
    column->addWidget(description);
    auto* row = new QHBoxLayout;
    edit = new QPushButton(QStringLiteral("改字段"), this);
    skip = new QPushButton(QStringLiteral("跳过"), this);
    confirm = new QPushButton(spec.confirmLabel, this);
    // Read once, at construction: a later change of isCommitting takes a new card to show. Edit
    // and skip stay enabled meanwhile.
    confirm->setEnabled(!spec.isCommitting);
    connect(edit, &QAbstractButton::clicked, this, [this] { spec.onEdit(); });
    connect(skip, &QAbstractButton::clicked, this, [this] { spec.onSkip(); });
    connect(confirm, &QAbstractButton::clicked, this, [this] { spec.onConfirm(); });
    row->addWidget(edit);
    row->addWidget(skip);
    row->addWidget(confirm);
    row->addStretch(1);
    column->addLayout(row);
}

TestChatCard::TestChatCard(PendingItem i, ChatCardSpec s, QWidget* parent)
    : QWidget(parent), item(std::move(i)), spec(std::move(s))
{
    setObjectName(QStringLiteral("testChatCard"));
    auto* column = new QVBoxLayout(this);
    column->addWidget(new QLabel(QStringLiteral("待审核 · ") + spec.sourceText, this));
}

// Seeds the draft from the row's category, spender and amount; a test can then alter the draft
// without touching spec.row.
TestEditSheet::TestEditSheet(DraftEditSpec s, QWidget* parent) : QDialog(parent), spec(std::move(s))
{
    draft.category = spec.row.category;
    draft.spender = spec.row.spender;
    draft.amount = spec.row.amount;
    setWindowTitle(spec.title);
}

// The edit sheet factory captures this to record what it opened, so the TestCards object must
// outlive its use. The two card factories capture nothing.
FinanceReviewCards TestCards::cards()
{
    FinanceReviewCards c;
    c.draftCard = [](const DraftCardSpec& spec, QWidget* parent) -> QWidget* { return new TestDraftCard(spec, parent); };
    c.chatCard = [](const PendingItem& item, const ChatCardSpec& spec, QWidget* parent) -> QWidget* {
        return new TestChatCard(item, spec, parent);
    };
    c.editSheet = [this](const DraftEditSpec& spec, QWidget* parent) {
        auto* sheet = new TestEditSheet(spec, parent);
        lastSheet = sheet;
        ++sheetsOpened;
        // The error callback can outlive the sheet; once the sheet is destroyed the guard is null
        // and the message is dropped.
        QPointer<TestEditSheet> guard(sheet);
        return DraftEditSheet{sheet, [guard](const QString& message) {
                                  if (guard)
                                      guard->shownError = message;
                              }};
    };
    return c;
}

// Matches a label's whole text, not a part of it, and looks at QLabels only, so a button's caption
// is not found.
bool showsText(QWidget* root, const QString& text)
{
    for (QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root) && label->text() == text)
            return true;
    return false;
}

// Looks at the first label of that name alone and returns null if it is missing or hidden, so
// names should be unique under root.
QLabel* shownLabel(QWidget* root, const char* name)
{
    auto* label = root->findChild<QLabel*>(QString::fromLatin1(name));
    return label && label->isVisibleTo(root) ? label : nullptr;
}

// Writes a light and a dark shot, for example "X-light" and "X-dark". The theme is shared by the
// whole process, so it is put back to light for whatever runs next.
void financeShots(QWidget& widget, const QString& name, QSize size)
{
    for (const bool dark : {false, true})
        screenshot(&widget, QStringLiteral("finance"), name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                   ShotOptions{dark, 1.0, size});
    Theme::shared().setOverride(Appearance::Light);
}

// Replaces a file of the same name. The data is flushed when the QFile goes out of scope, before
// the caller uses the path. A failed open marks the test as failed but still returns the path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    return path;
}

void FinanceStandinTest::SetUp()
{
    StandinBackendTest::SetUp();
    // The stand-in's day: its demo month is the screens' current month.
    clock.set(QDateTime(QDate(2025, 3, 12), QTime(12, 0), QTimeZone(QByteArrayLiteral("Australia/Melbourne"))));
    // Signing in comes after the clock is set, and nothing here waits for data, so a test that
    // needs rows must wait for them itself.
    signIn(QStringLiteral("owner"));
}

// Done in the constructor, so the user is stored before any SetUp() runs.
FinanceFakeTest::FinanceFakeTest()
{
    // The stores sign in with a stored token; the scripted server takes any.
    await(credentials.storeUser(QStringLiteral("owner"), QStringLiteral("token-owner"), QStringLiteral("林知远"), true));
}

} // namespace kovalt::test
