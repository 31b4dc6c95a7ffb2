// SPDX-License-Identifier: MIT
#include "app/finance/analysis/FinanceAnalysisView.h"

#include "app/finance/analysis/FinanceAnalysisCards.h"
#include "app/finance/FinanceView.h"
#include "app/finance/ledger/TransactionEditSheet.h"
#include "app/finance/ledger/TransactionRow.h"
#include "app/kit/analysis/AnalysisWidgets.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/layout/ClearLayout.h"
#include "app/kit/editors/DeleteQuestion.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/page/UnsavedEntryBanner.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kovalt {

namespace {

// Builds the analysis page as one scrolling column: back bar, range bar, unsaved-edit banner,
// placeholders, cards and the expense list. Widgets pass user actions to the model and do not
// change their own state for them; the model's changed() runs refresh(), which writes the model's
// state back into the widgets. The cards are rebuilt only when their inputs differ from the last
// ones used. Tapping a row opens the edit sheet, whose save goes to the model and whose delete
// first asks in an alert. Show and hide events tell the model when the screen is in use.
constexpr int kAnalysisChipPadH = 10;
constexpr int kAnalysisChipPadV = 4;

//! The expense colour at 70 %: the error placeholder's symbol.
DynamicColor analysisErrorTint()
{
    // The alpha is set on copies, so the shared expense colour keeps its full opacity.
    QColor light = DSColor::expense.light();
    QColor dark = DSColor::expense.dark();
    light.setAlphaF(0.7);
    dark.setAlphaF(0.7);
    return DynamicColor(light, dark);
}

} // namespace

AnalysisOwnerChip::AnalysisOwnerChip(OwnerFilter filter, QWidget* parent) : QAbstractButton(parent), m_filter(filter)
{
    setText(rawValue(filter));
    setAccessibleName(rawValue(filter));
    setObjectName(QStringLiteral("ownerChip"));
    setCursor(Qt::PointingHandCursor);
    trackKeyboardFocus(this);
    followTheme(this);
}

void AnalysisOwnerChip::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // Selection changes the font weight and with it the text width, so the layout has to ask for
    // the size again; update() alone would repaint within the old width.
    updateGeometry();
    update();
}

QFont AnalysisOwnerChip::chipFont() const
{
    return Fonts::ui(ds::fontCaption, m_selected ? QFont::DemiBold : QFont::Normal);
}

// Measured with the font the chip currently paints with. A text 24 wide and 14 high gives 24 + 2 *
// 10 = 44 by 14 + 2 * 4 = 22.
QSize AnalysisOwnerChip::sizeHint() const
{
    const QFontMetrics m(chipFont());
    return {m.horizontalAdvance(text()) + 2 * kAnalysisChipPadH, m.height() + 2 * kAnalysisChipPadV};
}

void AnalysisOwnerChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(capsulePath(QRectF(rect())), m_selected ? DSColor::indigoSoft() : DSColor::gray100());
    p.setFont(chipFont());
    p.setPen(m_selected ? DSColor::indigo() : DSColor::gray700());
    p.drawText(rect(), Qt::AlignCenter, text());
    // Half the height as radius makes the ring follow the capsule's round ends.
    paintFocusRing(p, this, QRectF(rect()), height() / 2.0);
}

FinanceAnalysisView::FinanceAnalysisView(AppState& app, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_model(new FinanceAnalysisModel(app, clock, this))
{
    setObjectName(QStringLiteral("financeAnalysisView"));
    setWindowTitle(QStringLiteral("财务分析"));
    fillWithWindowBackground(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = scrollingPage();
    outer->addWidget(scroll);

    // Created without a parent: the scroll area takes ownership in setWidget() below, and the
    // widgets added to the column become children of the page.
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(ds::marginPanel);
    column->setSpacing(ds::spacingLarge);
    m_backBar = new AnalysisBackBar;
    m_backBar->setObjectName(QStringLiteral("analysisBackBar"));
    connect(m_backBar, &QAbstractButton::clicked, m_model, &FinanceAnalysisModel::goBack);
    column->addWidget(m_backBar);
    m_rangeBar = new AnalysisRangeBar(m_model->range(), nullptr, clock);
    m_rangeBar->setObjectName(QStringLiteral("analysisRangeBar"));
    connect(m_rangeBar, &AnalysisRangeBar::rangeChanged, m_model, &FinanceAnalysisModel::setRange);
    column->addWidget(m_rangeBar);
    // The edits this page or the ledger could not save; the ledger alone reopens a new entry.
    column->addWidget(new UnsavedEntryBanner(
        m_model->store(), {ledger::kUnsavedEdit},
        [this](const UnsavedEntry& entry) {
            // The pointer form of any_cast gives null instead of throwing when the entry holds
            // another kind of draft.
            const auto* kept = std::any_cast<ledger::LedgerDraft>(&entry.draft);
            const std::optional<Transaction> tx =
                kept ? ledger::editedNow(*kept, m_model->store().transactions()) : std::nullopt;
            // Returning false tells the banner that nothing was opened: the transaction is no
            // longer found, or a sheet is already up. Past this check `kept` is not null, because
            // `tx` is only set when it is there.
            if (!tx || editSheet())
                return false;
            openEdit(*tx, kept->draft);
            return true;
        },
        SectionStatusLook::section()));
    column->addWidget(buildPlaceholders());

    // One widget around the cards and the list, so refresh() can hide both at once while there is
    // no analysis.
    m_sections = new QWidget;
    m_sections->setObjectName(QStringLiteral("analysisSections"));
    auto* sections = new QVBoxLayout(m_sections);
    sections->setContentsMargins(0, 0, 0, 0);
    sections->setSpacing(ds::spacingLarge);
    // The cards have a layout of their own, so rebuildCards() can clear it without touching the
    // list card below.
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(ds::spacingLarge);
    sections->addLayout(m_cards);
    sections->addWidget(buildListCard());
    column->addWidget(m_sections);
    column->addStretch(1);
    scroll->setWidget(page);

    // A reload with an analysis on screen: a small spinner over the top of the page.
    m_reloading = new Spinner(16, this);
    // The spinner is a child of the view and not of the page, so it does not scroll; no layout
    // holds it and placeSpinner() sets its position.
    m_reloading->setObjectName(QStringLiteral("analysisReloading"));
    m_reloading->hide();

    connect(m_model, &FinanceAnalysisModel::changed, this, &FinanceAnalysisView::refresh);
    // The connection covers only later changes, so the first state is written by hand, after all
    // the widgets that refresh() uses exist.
    refresh();
}

QWidget* FinanceAnalysisView::buildPlaceholders()
{
    // The order of the pages matters: refresh() picks them by index, 0 for loading and 1 for the
    // error.
    m_placeholders = new QStackedWidget;
    m_placeholders->setObjectName(QStringLiteral("analysisPlaceholders"));

    auto* loading = new QWidget;
    loading->setObjectName(QStringLiteral("analysisLoading"));
    auto* l = new QVBoxLayout(loading);
    l->setContentsMargins(0, 48, 0, 48);
    l->setSpacing(ds::spacing);
    l->addWidget(new Spinner(28), 0, Qt::AlignHCenter);
    l->addWidget(new KitLabel(QStringLiteral("加载分析…"), Fonts::ui(ds::fontSmall), DSColor::gray500), 0, Qt::AlignHCenter);
    m_placeholders->addWidget(loading);

    auto* error = new QWidget;
    error->setObjectName(QStringLiteral("analysisError"));
    auto* e = new QVBoxLayout(error);
    e->setContentsMargins(0, 48, 0, 48);
    e->setSpacing(ds::spacing);
    e->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle"), ds::fontDisplay, analysisErrorTint()), 0,
                 Qt::AlignHCenter);
    e->addWidget(new KitLabel(QStringLiteral("加载失败"), Fonts::ui(ds::fontCallout, QFont::Medium), SystemColor::label), 0,
                 Qt::AlignHCenter);
    // Starts empty; refresh() fills in the model's error text.
    m_errorMessage = new KitLabel(QString(), Fonts::ui(ds::fontSmall), DSColor::gray500);
    m_errorMessage->setObjectName(QStringLiteral("analysisErrorMessage"));
    m_errorMessage->setAlignment(Qt::AlignCenter);
    m_errorMessage->setWordWrap(true);
    e->addWidget(m_errorMessage);
    auto* retry = DSButton::primary(QStringLiteral("重试"), ControlSize::Small);
    retry->setObjectName(QStringLiteral("analysisRetry"));
    connect(retry, &QAbstractButton::clicked, m_model, &FinanceAnalysisModel::reload);
    e->addWidget(retry, 0, Qt::AlignHCenter);
    m_placeholders->addWidget(error);
    return m_placeholders;
}

AnalysisCard* FinanceAnalysisView::buildListCard()
{
    m_listCard = new AnalysisCard(analysisListTitle(0));
    m_listCard->setObjectName(QStringLiteral("analysisListCard"));
    // The title label is looked up by the object name it has inside the card, because refresh()
    // rewrites its text with the current count. Renaming it there would leave this pointer null.
    m_listTitle = m_listCard->findChild<KitLabel*>(QStringLiteral("analysisCardTitle"));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(ds::spacingCompact);
    for (OwnerFilter f : kOwnerFilters) {
        auto* chip = new AnalysisOwnerChip(f);
        // A click only sets the filter in the model; the chip gets its selected look from
        // refresh(), so exactly the chip of the current filter is highlighted.
        connect(chip, &QAbstractButton::clicked, m_model, [this, f] { m_model->setOwnerFilter(f); });
        chips->addWidget(chip);
        m_chips.push_back(chip);
    }
    chips->addStretch(1);
    m_listCard->contentLayout()->addLayout(chips);

    m_listEmpty = new KitLabel(QStringLiteral("此范围内无消费记录"), Fonts::ui(ds::fontSmall), DSColor::gray400);
    m_listEmpty->setObjectName(QStringLiteral("analysisListEmpty"));
    m_listEmpty->setAlignment(Qt::AlignCenter);
    m_listEmpty->setContentsMargins(0, ds::spacingLarge, 0, ds::spacingLarge);
    m_listCard->contentLayout()->addWidget(m_listEmpty);

    // The row model belongs to the view, while the list widget gets its parent from the card's
    // layout. refresh() replaces the rows through m_rows.
    m_rows = new TransactionListModel(this);
    m_list = new TransactionList(m_rows);
    m_list->setObjectName(QStringLiteral("analysisList"));
    m_list->rowDelegate()->setLayout(txrow::Layout::analysis);
    // Rows offer only the edit sheet; deleting goes through the sheet and its alert.
    m_list->setContextMenuPolicy(Qt::NoContextMenu);
    m_list->onTap = [this](const Transaction& tx) { openEdit(tx); };
    m_listCard->contentLayout()->addWidget(m_list);
    return m_listCard;
}

AnalysisOwnerChip* FinanceAnalysisView::ownerChip(OwnerFilter filter) const
{
    for (AnalysisOwnerChip* chip : m_chips)
        if (chip->filter() == filter)
            return chip;
    return nullptr;
}

// Runs on each changed() of the model, whatever the cause, and so has to give the same result when
// nothing relevant has changed.
void FinanceAnalysisView::refresh()
{
    m_backBar->setVisible(m_model->hasBackBar());
    // Written only on a difference, so a range the user has just picked in the bar is not set on
    // it a second time.
    if (m_rangeBar->range() != m_model->range())
        m_rangeBar->setRange(m_model->range());
    const bool hasData = m_model->data().has_value();
    // Placeholders show only until a first analysis has arrived. A later failed load leaves m_data
    // in place, so the sections stay up.
    m_placeholders->setVisible(!hasData);
    m_sections->setVisible(hasData);
    if (!hasData) {
        const std::optional<QString>& error = m_model->loadError();
        m_placeholders->setCurrentIndex(error ? 1 : 0);
        m_errorMessage->setText(error.value_or(QString()));
    }
    // Called without data as well, since it then removes the cards.
    rebuildCards();

    const std::vector<Transaction> expenses = m_model->transactions();
    m_listTitle->setText(analysisListTitle(expenses.size()));
    for (AnalysisOwnerChip* chip : m_chips)
        chip->setSelected(chip->filter() == m_model->ownerFilter());
    m_rows->setAnalysisRows(expenses, m_model->store().categories());
    m_list->setVisible(!expenses.empty());
    m_listEmpty->setVisible(expenses.empty());

    m_reloading->setVisible(hasData && m_model->isLoading());
    // isVisible() is true only when the parents are shown too, so nothing is placed while the view
    // is still hidden; resizeEvent() places the spinner as well.
    if (m_reloading->isVisible()) {
        placeSpinner();
        m_reloading->raise();
    }
}

void FinanceAnalysisView::rebuildCards()
{
    const std::vector<FinanceCategory>& categories = m_model->store().categories();
    // changed() also comes for the owner filter, the loading state and ledger updates. Without
    // this comparison each of them would throw away and recreate all the cards.
    if (m_cardsData == m_model->data() && m_cardsExpanded == m_model->expandedGroups() && m_cardsCategories == categories)
        return;
    // Copies are kept rather than references, because the model and the store can change their
    // values before the next comparison.
    m_cardsData = m_model->data();
    m_cardsExpanded = m_model->expandedGroups();
    m_cardsCategories = categories;
    // A group row may be the sender that asked for this rebuild.
    clearLayout(m_cards);
    if (!m_cardsData)
        return;
    // The cards keep this callback, so it checks that the model still exists before each use.
    QPointer<FinanceAnalysisModel> model(m_model);
    const auto toggle = [model](const QString& name) {
        if (model)
            model->toggleGroup(name);
    };
    for (AnalysisCard* card : financeAnalysisCards(*m_cardsData, m_cardsExpanded, categories, toggle)) {
        m_cards->addWidget(card);
        // Shown now rather than on the layout's next pass, so the page never lacks its cards.
        card->show();
    }
}

void FinanceAnalysisView::placeSpinner()
{
    const QSize s = m_reloading->sizeHint();
    // Centred across the view and close to its top edge: a 16 wide spinner in a 400 wide view
    // starts at (400 - 16) / 2 = 192.
    m_reloading->setGeometry((width() - s.width()) / 2, ds::spacingTight, s.width(), s.height());
}

TransactionEditSheet* FinanceAnalysisView::editSheet() const
{
    // A sheet that was closed but not yet destroyed counts as none, so a new one can be opened at
    // once.
    return m_sheet && m_sheet->isVisible() ? m_sheet.data() : nullptr;
}

QMessageBox* FinanceAnalysisView::deleteAlert() const
{
    // Like editSheet(), this gives null for an alert that is already hidden or destroyed.
    return m_alert && m_alert->isVisible() ? m_alert.data() : nullptr;
}

void FinanceAnalysisView::openEdit(const Transaction& tx, std::optional<FinanceDraft> draft)
{
    // Only one sheet is open at a time; a tap on a row while it is up does nothing.
    if (editSheet())
        return;
    QPointer<FinanceAnalysisModel> model(m_model);
    QPointer<FinanceAnalysisView> self(this);
    TransactionEditSheetWrapper request;
    // The banner passes the draft the user had typed, so that is reopened; a plain tap starts from
    // the stored row.
    request.draft = draft ? std::move(*draft) : analysisDraft(tx);
    request.categories = m_model->store().categories();
    request.title = QStringLiteral("编辑交易 · #") + QString::number(tx.id);
    request.saveLabel = QStringLiteral("保存");
    request.transactionId = tx.id;
    // The row is captured by value, because a refresh may replace the list's rows while the sheet
    // is open. The result is true at once, without waiting for the store: the save runs detached,
    // and the unsaved entry goes along with it.
    request.onSaveResult = [model, tx](const FinanceDraft& edited) {
        if (model)
            model->save(tx, edited);
        return true;
    };
    // The sheet's delete does not remove anything itself; it leads to the alert, which calls the
    // model.
    request.onDelete = [self, tx] {
        if (self)
            self->askDelete(tx);
    };
    m_sheet = FinanceView::openEditSheet(request, m_model->store(), m_model->clock(), this);
}

void FinanceAnalysisView::askDelete(const Transaction& tx)
{
    QPointer<FinanceAnalysisModel> model(m_model);
    // The row is removed only from this callback, and the model is guarded because the alert may
    // outlast it.
    QMessageBox* box = askToDelete(this, QStringLiteral("删除这笔交易？"), QStringLiteral("删除这笔交易？"), [model, tx] {
        if (model)
            model->remove(tx);
    });
    box->setObjectName(QStringLiteral("deleteAlert"));
    // Kept so that deleteAlert() can find the box while it is on screen.
    m_alert = box;
}

void FinanceAnalysisView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, such as restoring a minimised window.
    // Counting them would reload the analysis on each restore.
    if (!event->spontaneous())
        m_model->setShown(true);
}

void FinanceAnalysisView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Minimising the window is left out for the same reason: it would drop the return target and
    // with it the back bar.
    if (!event->spontaneous())
        m_model->setShown(false);
}

void FinanceAnalysisView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout moves the spinner, so it is centred again by hand for the new width.
    placeSpinner();
}

} // namespace kovalt
