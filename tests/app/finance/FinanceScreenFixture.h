// SPDX-License-Identifier: MIT
// The finance import, review, export and reconcile screens against a real application state,
// over the stand-in with its demo household or over a scripted server. The cards the host lends
// these screens are replaced by small stand-ins with the same inputs.
#pragma once

#include "app/finance/inbox/FinanceReviewCards.h"
#include "tests/app/login/AccountScreenFixture.h"

#include <QAbstractButton>
#include <QPointer>
#include <QDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

namespace kovalt::test {

//! A plain card that shows what it was given and offers its three actions.
class TestDraftCard : public QWidget {
public:
    TestDraftCard(DraftCardSpec spec, QWidget* parent);
    DraftCardSpec spec;
    QAbstractButton* confirm = nullptr;
    QAbstractButton* skip = nullptr;
    QAbstractButton* edit = nullptr;
};

class TestChatCard : public QWidget {
public:
    TestChatCard(PendingItem item, ChatCardSpec spec, QWidget* parent);
    PendingItem item;
    ChatCardSpec spec;
};

//! The edit sheet: its draft is the row's category and spender, changed by the test.
class TestEditSheet : public QDialog {
public:
    TestEditSheet(DraftEditSpec spec, QWidget* parent);
    DraftEditSpec spec;
    FinanceDraft draft;
    QString shownError;
};

//! The lent cards, remembering the last edit sheet opened.
struct TestCards {
    FinanceReviewCards cards();
    QPointer<TestEditSheet> lastSheet;
    int sheetsOpened = 0;
};

//! Cards of one kind found under `root`, in layout order.
template <class T>
std::vector<T*> cardsIn(QWidget* root)
{
    std::vector<T*> found;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (auto* card = dynamic_cast<T*>(w); card && card->isVisibleTo(root))
            found.push_back(card);
    std::sort(found.begin(), found.end(), [](T* a, T* b) { return a->mapToGlobal(QPoint()).y() < b->mapToGlobal(QPoint()).y(); });
    return found;
}

//! A visible label under `root` whose text is exactly `text`.
bool showsText(QWidget* root, const QString& text);
//! The visible label named `name` under `root`, or null.
QLabel* shownLabel(QWidget* root, const char* name);
//! Light and dark grabs into build/screenshots/finance/<name>-light|dark.png.
void financeShots(QWidget& widget, const QString& name, QSize size);

//! Writes `bytes` to a file `name` in `dir` and gives its path.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);

class FinanceStandinTest : public StandinBackendTest {
protected:
    void SetUp() override;
    QTemporaryDir files;
    TestCards cards;
};

class FinanceFakeTest : public FakeBackendTest {
protected:
    FinanceFakeTest();
    QTemporaryDir files;
    TestCards cards;
};

} // namespace kovalt::test
