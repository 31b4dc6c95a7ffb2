// SPDX-License-Identifier: MIT
// The ledger's filter bar, transactions card and draft queue.
#include "app/finance/FinanceView.h"

#include "app/kit/layout/ClearLayout.h"
#include "app/review/DraftCard.h"
#include "app/finance/ledger/TransactionRow.h"
#include "app/finance/ledger/TransactionRowLayout.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Symbols.h"
#include "app/kit/text/ViewModifiers.h"
#include "core/appstate/AppState.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovalt {
namespace {

//! A pill-shaped menu chip: icon, face text, chevron; indigo while its filter is set.
class FilterChip : public QToolButton {
public:
    // The label is set before the size is fixed, because sizeHint() measures text(). Size, icon
    // and active state are then settled for the chip's lifetime: a later setText() would leave the
    // old width, so a changed filter needs a new chip.
    FilterChip(QString icon, QString text, bool active, QWidget* parent)
        : QToolButton(parent), m_icon(std::move(icon)), m_active(active)
    {
        setText(text);
        // InstantPopup opens the attached menu on press, so the chip needs no clicked handler. The
        // menu itself comes later, through setMenu().
        setPopupMode(QToolButton::InstantPopup);
        setCursor(Qt::PointingHandCursor);
        setProperty("active", active);
        setAccessibleName(text);
        setFixedSize(sizeHint());
        followTheme(this);
    }
    bool isActive() const { return m_active; }
    const QString& iconName() const { return m_icon; }

    QSize sizeHint() const override
    {
        // The terms are left padding, icon slot, gap, text, gap, chevron slot and right padding,
        // 54 px around the text: a 40 px label gives a chip 94 px wide. paintEvent() walks the
        // same numbers, so the two must change together.
        const int textWidth = QFontMetrics(Fonts::ui(12, QFont::Medium)).horizontalAdvance(text());
        return {10 + 14 + 5 + textWidth + 5 + 10 + 10, 28};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r(rect());
        p.fillPath(capsulePath(r), m_active ? DSColor::indigo() : DSColor::gray50());
        strokeInside(p, r, r.height() / 2, m_active ? DSColor::indigo() : DSColor::gray200(), 1);
        const QColor fg = m_active ? QColor(Qt::white) : DSColor::gray700();
        // x moves through the slots counted in sizeHint(): icon at 10, text at 29, chevron at 34
        // plus the text width. The chevron ends 10 px before the right edge.
        double x = 10;
        Symbols::paint(p, QRectF(x, 0, 14, height()), m_icon, 10, fg);
        x += 14 + 5;
        p.setFont(Fonts::ui(12, QFont::Medium));
        p.setPen(fg);
        const int textWidth = QFontMetrics(p.font()).horizontalAdvance(text());
        // The extra pixel is slack for the text box only. x still advances by the bare text width,
        // which keeps the chevron where sizeHint() reserved room for it.
        p.drawText(QRectF(x, 0, textWidth + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        x += textWidth + 5;
        Symbols::paint(p, QRectF(x, 0, 10, height()), u"chevron.down", 9, fg);
        // The base class paintEvent() is not called, so the style draws no focus mark. This ring
        // is what shows keyboard focus on the chip.
        paintFocusRing(p, this, r, r.height() / 2);
    }

private:
    QString m_icon;
    bool m_active;
};

// Adds one checkable entry and runs `act` when it is chosen. The connection uses the menu as its
// context, so it ends together with the menu and the callback it holds.
QAction* menuItem(QMenu* menu, const QString& title, bool current, std::function<void()> act)
{
    QAction* action = menu->addAction(title);
    action->setCheckable(true);
    // The tick is set once, from the filters as they were when the menu was built. No action group
    // unticks the neighbours after a choice; rebuildTransactions() makes a new bar with new menus
    // instead.
    action->setChecked(current);
    QObject::connect(action, &QAction::triggered, menu, [act = std::move(act)] { act(); });
    return action;
}

//! The column header of the regular layout, over the rows' own columns.
class TxHeaderRow : public QWidget {
public:
    // The list is kept as a plain pointer and read again at each resize, so it has to outlive this
    // header. rebuildTransactions() ensures that by deleting the body that holds the header while
    // keeping the list.
    TxHeaderRow(const TransactionList* list, QWidget* parent) : QWidget(parent), m_list(list)
    {
        QFont font = Fonts::ui(12, QFont::Medium);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
        // Labels are stored in the order they are added, and resizeEvent() pairs them with the
        // column spans by index. Reordering the calls below would put titles over the wrong
        // columns.
        const auto add = [&](const QString& text, Qt::Alignment align) {
            auto* label = new KitLabel(text, font, DSColor::gray400, this);
            label->setAlignment(align | Qt::AlignVCenter);
            m_labels.push_back(label);
        };
        add(QStringLiteral("日期"), Qt::AlignLeft);
        add(QStringLiteral("商家 / 备注"), Qt::AlignLeft);
        add(QStringLiteral("类别"), Qt::AlignLeft);
        add(QStringLiteral("账户"), Qt::AlignLeft);
        add(QStringLiteral("归属"), Qt::AlignLeft);
        add(QStringLiteral("金额"), Qt::AlignRight);
        setFixedHeight(kPadV + QFontMetrics(font).height() + kPadV);
        followTheme(this);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        // The widths come from the shared column function, fed with the row delegate's owner
        // width. That width is read only here, on a resize, so a later change to it does not move
        // the titles by itself.
        const txrow::Columns c = txrow::regularColumns(width(), m_list->rowDelegate()->ownerWidth());
        // The order must match the labels added in the constructor, six on each side. The loop is
        // bounded by the number of labels, so a seventh label needs a seventh span or the index
        // would run past this array.
        const txrow::Columns::Span spans[] = {c.date, c.description, c.category, c.account, c.owner, c.amount};
        for (std::size_t i = 0; i < m_labels.size(); ++i)
            m_labels[i]->setGeometry(int(spans[i].x), kPadV, int(spans[i].width), height() - 2 * kPadV);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedPath(QRectF(rect()), 8), DSColor::gray50());
    }

private:
    static constexpr int kPadV = 8;
    const TransactionList* m_list;
    std::vector<KitLabel*> m_labels;
};

//! A rounded box tinted with the warning colour.
class WarningBox : public QWidget {
public:
    explicit WarningBox(QWidget* parent) : QWidget(parent) { followTheme(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The fill and the stroke share the corner radius of 12, so the border follows the edge of
        // the tint. Both colours are fetched at paint time and need only a repaint after a theme
        // change.
        p.fillPath(roundedPath(QRectF(rect()), 12), withAlpha(DSColor::warning(), 0.08));
        strokeInside(p, QRectF(rect()), 12, withAlpha(DSColor::warning(), 0.25), 1);
    }
};

} // namespace

// Builds the chips from a snapshot of the current filters and returns the bar without a parent, so
// the caller has to take ownership. A chosen entry only calls the model; nothing in the bar
// updates itself.
QWidget* FinanceView::buildFilterBar()
{
    const TxFilters& f = m_model->filters();
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("txFilterBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The menu callbacks are tied to their menu's lifetime, not to the model's. The guarded
    // pointer turns a late choice into a no-op if the model is already gone.
    QPointer<FinanceViewModel> model(m_model);

    const bool amountSort = f.sort == TxSortMode::amtDesc || f.sort == TxSortMode::amtAsc;
    // Icon and highlight are decided separately. The icon tells amount sorting from date sorting,
    // while the chip lights up for any mode but dateDesc: amtAsc gives the dollar icon in indigo,
    // dateDesc the calendar in grey.
    auto* sort = new FilterChip(amountSort ? QStringLiteral("dollarsign.circle") : QStringLiteral("calendar"), label(f.sort),
                                f.sort != TxSortMode::dateDesc, bar);
    sort->setObjectName(QStringLiteral("sortChip"));
    auto* sortMenu = new QMenu(sort);
    for (TxSortMode mode : kTxSortModes)
        menuItem(sortMenu, label(mode), f.sort == mode, [model, mode] {
            if (model)
                model->setSortMode(mode);
        });
    sort->setMenu(sortMenu);
    row->addWidget(sort);

    auto* range = new FilterChip(QStringLiteral("clock"), label(f.date), f.date != TxDateFilter::all, bar);
    range->setObjectName(QStringLiteral("dateRangeChip"));
    auto* rangeMenu = new QMenu(range);
    for (TxDateFilter window : kTxDateFilters)
        menuItem(rangeMenu, label(window), f.date == window, [model, window] {
            if (model)
                model->setDateFilter(window);
        });
    range->setMenu(rangeMenu);
    row->addWidget(range);

    // The category name is both the filter value and the face text. An empty optional means no
    // restriction and shows the entry for all categories.
    auto* category = new FilterChip(QStringLiteral("tag"), f.category.value_or(QStringLiteral("全部类别")), f.category.has_value(), bar);
    category->setObjectName(QStringLiteral("categoryChip"));
    auto* categoryMenu = new QMenu(category);
    menuItem(categoryMenu, QStringLiteral("全部类别"), !f.category, [model] {
        if (model)
            model->setCategoryFilter(std::nullopt);
    });
    categoryMenu->addSeparator();
    for (const FinanceCategory& c : m_model->store().categories()) {
        // The name is copied because the callback runs long after this loop, when the store's
        // category list may have changed.
        const QString name = c.name;
        // Comparing an empty optional with a name gives false, so no named entry is ticked while
        // the filter is unset; the entry for all categories carries the tick then.
        menuItem(categoryMenu, name, f.category == name, [model, name] {
            if (model)
                model->setCategoryFilter(name);
        });
    }
    category->setMenu(categoryMenu);
    row->addWidget(category);

    // There are three cases: no filter shows the text for everyone, the stored value "split" shows
    // its translated title, and any other value is shown as it is.
    const QString spenderFace = !f.spender ? QStringLiteral("全部归属") : *f.spender == u"split" ? QStringLiteral("拆分") : *f.spender;
    auto* spender = new FilterChip(QStringLiteral("person"), spenderFace, f.spender.has_value(), bar);
    spender->setObjectName(QStringLiteral("spenderChip"));
    auto* spenderMenu = new QMenu(spender);
    menuItem(spenderMenu, QStringLiteral("全部归属"), !f.spender, [model] {
        if (model)
            model->setSpenderFilter(std::nullopt);
    });
    spenderMenu->addSeparator();
    // Each pair holds the title shown and the value handed to the model. They differ only for the
    // split entry, whose stored value must stay "split" to match the test for the chip's face
    // above.
    for (const auto& [title, value] : {std::pair{QStringLiteral("Arvel"), QStringLiteral("Arvel")},
                                       std::pair{QStringLiteral("Selka"), QStringLiteral("Selka")},
                                       std::pair{QStringLiteral("拆分"), QStringLiteral("split")}}) {
        // `value = value` makes a real copy: a structured binding could not be captured by its
        // plain name before C++20.
        menuItem(spenderMenu, title, f.spender == value, [model, value = value] {
            if (model)
                model->setSpenderFilter(value);
        });
    }
    spender->setMenu(spenderMenu);
    row->addWidget(spender);

    if (f.hasAny()) {
        auto* reset = DSButton::ghost(QStringLiteral("重置"), DSColor::gray500, bar);
        reset->setObjectName(QStringLiteral("resetFilters"));
        reset->setSymbol(QStringLiteral("arrow.counterclockwise"));
        // The model is the receiver here, so Qt drops the connection when the model is destroyed
        // and no guarded pointer is needed.
        connect(reset, &QAbstractButton::clicked, m_model, &FinanceViewModel::resetFilters);
        row->addWidget(reset);
    }
    row->addStretch(1);
    return bar;
}

// Replaces the whole body of the card: filter bar, then an empty state, a no-match notice or the
// rows. Only the list widget survives from one call to the next, moved out of the old body and
// into the new one.
void FinanceView::rebuildTransactions()
{
    m_rowsStale = false;
    // The two counts choose the branch below. The first is taken before filtering and the second
    // after it, so a zero in each means something different to the user.
    const std::size_t month = m_model->monthCount();
    const std::size_t filtered = m_model->filteredCount();
    const FinanceStore& store = m_model->store();
    const ledger::CountText count = ledger::countText(filtered, month, m_model->monthDisplayLabel());
    m_countText->setText(count.text);
    m_countText->setColor(count.filtered ? DSColor::indigo : DSColor::gray400);

    if (m_txBody) {
        // The list outlives the card's body: its rows change in place.
        m_txList->hide();
        // Deleting a widget deletes its children, so the list must leave the body before the body
        // goes. It stays hidden under the page unless the branch with rows takes it back.
        m_txList->setParent(m_page);
        m_txCard->contentLayout()->removeWidget(m_txBody);
        delete m_txBody;
    }
    m_txBody = new QWidget(m_txCard);
    auto* body = new QVBoxLayout(m_txBody);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);

    // The bar is added ahead of the branches, so it is there even when nothing matches. Without it
    // the user could not loosen the filter that emptied the list.
    body->addWidget(sidewaysStrip(buildFilterBar(), m_txBody));
    body->addSpacing(8);

    const bool compact = isCompact();
    // This test has to come first. A month without transactions also has no filtered ones, and the
    // next branch would blame the filters for it.
    if (month == 0) {
        // The flag tells emptyState() whether the store holds transactions at all, so that an
        // empty ledger can be told from an empty month.
        const ledger::EmptyState e = ledger::emptyState(!store.transactions().empty(), m_model->monthDisplayLabel());
        auto* box = new QWidget(m_txBody);
        box->setObjectName(QStringLiteral("txEmptyState"));
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 48, 0, 48);
        v->setSpacing(12);
        v->addWidget(new SymbolLabel(e.icon, 32, DSColor::gray300, box), 0, Qt::AlignHCenter);
        v->addWidget(new KitLabel(e.title, Fonts::ui(15, QFont::Medium), DSColor::gray700, box), 0, Qt::AlignHCenter);
        auto* message = new KitLabel(e.message, Fonts::ui(13), DSColor::gray400, box);
        message->setAlignment(Qt::AlignHCenter);
        message->setWordWrap(true);
        v->addWidget(message);
        body->addWidget(box);
    } else if (filtered == 0) {
        auto* box = new QWidget(m_txBody);
        box->setObjectName(QStringLiteral("txFilteredEmpty"));
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 20, 0, 20);
        v->setSpacing(8);
        v->addWidget(new SymbolLabel(QStringLiteral("line.3.horizontal.decrease.circle"), 28, DSColor::gray300, box), 0,
                     Qt::AlignHCenter);
        v->addWidget(new KitLabel(QStringLiteral("当前过滤条件无匹配交易"), Fonts::ui(13), DSColor::gray500, box), 0,
                     Qt::AlignHCenter);
        body->addWidget(box);
    } else {
        const std::optional<QString> username =
            m_model->app().currentUser() ? std::optional(m_model->app().currentUser()->username) : std::nullopt;
        // At most kRowCap rows are handed over, while the footer below is given the full filtered
        // count. Categories and accounts come from the same store as the rows.
        m_txRows->setRows(m_model->filteredHead(ledger::kRowCap), store.categories(), store.accounts(), username,
                          m_model->today());
        if (!compact) // after the rows: its owner column is as wide as theirs
            body->addWidget(new TxHeaderRow(m_txList, m_txBody));
        // The list belongs to the new body from here on, which is why the next rebuild has to move
        // it out again before deleting that body.
        m_txList->setParent(m_txBody);
        m_txList->setCompact(compact);
        body->addWidget(m_txList);
        // setParent() leaves a widget hidden, and the list was also hidden explicitly during the
        // swap, so it has to be shown again.
        m_txList->show();
        if (const std::optional<QString> footer = ledger::footerText(filtered)) {
            auto* line = new KitLabel(*footer, Fonts::ui(13), DSColor::gray400, m_txBody);
            line->setObjectName(QStringLiteral("txFooter"));
            line->setAlignment(Qt::AlignHCenter);
            line->setContentsMargins(0, 12, 0, 12);
            body->addWidget(line);
        }
    }
    m_txCard->contentLayout()->addWidget(m_txBody);
    // Shown now, not on the layout's next turn: hidden, it would take no room for a moment, the
    // page would shrink and the scroll position would jump to the top. Before the screen is shown
    // it comes with it, laid out at the screen's size: rows are not measured for a size not shown.
    if (isVisible())
        m_txBody->show();
}

// Empties the queue's layout and builds one card per draft, according to its state. The cards hold
// no state of their own that must survive; their buttons send the draft's id to the model.
void FinanceView::rebuildDrafts()
{
    // The cast is unchecked and relies on m_drafts having been given a QVBoxLayout.
    auto* box = static_cast<QVBoxLayout*>(m_drafts->layout());
    clearLayout(box, {WidgetDeletion::Now});
    const std::vector<DraftQueueItem>& drafts = m_model->store().drafts();
    // A hidden widget takes no room in a Qt layout, so an empty queue leaves no blank block on the
    // page.
    m_drafts->setVisible(!drafts.empty());
    if (drafts.empty())
        return;
    // The handlers below that capture this use the view as context and could outlive the model, so
    // they test the pointer first.
    QPointer<FinanceViewModel> model(m_model);
    if (const std::optional<QString> header = ledger::draftQueueHeader(drafts.size())) {
        auto* row = new QWidget(m_drafts);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(new KitLabel(*header, Fonts::ui(13), DSColor::gray500, row));
        h->addStretch(1);
        auto* clear = DSButton::ghost(QStringLiteral("全部清空"), DSColor::gray500, row);
        clear->setObjectName(QStringLiteral("clearDrafts"));
        connect(clear, &QAbstractButton::clicked, m_model, &FinanceViewModel::discardAllDrafts);
        h->addWidget(clear);
        box->addWidget(row);
    }
    for (const DraftQueueItem& item : drafts) {
        // The id is copied for the callbacks. `item` refers into the store's vector and may no
        // longer exist when a button is pressed.
        const QUuid id = item.id;
        // Parsing and committing share the spinner card. Only parsing adds the input text and a
        // cancel button; a draft being committed offers no way to discard it here.
        if (std::holds_alternative<DraftQueueItem::Parsing>(item.state) ||
            std::holds_alternative<DraftQueueItem::Committing>(item.state)) {
            const bool parsing = std::holds_alternative<DraftQueueItem::Parsing>(item.state);
            auto* card = new Card(16, 12, m_drafts);
            auto* h = new QHBoxLayout;
            h->setSpacing(12);
            h->addWidget(new Spinner(16, card));
            auto* texts = new QVBoxLayout;
            texts->setSpacing(2);
            texts->addWidget(new KitLabel(parsing ? QStringLiteral("CC 正在解析…") : QStringLiteral("入账中…"), Fonts::ui(15),
                                          DSColor::gray700, card));
            if (parsing)
                texts->addWidget(new KitLabel(item.inputText, Fonts::ui(13), DSColor::gray400, card));
            h->addLayout(texts, 1);
            if (parsing) {
                auto* cancel = DSButton::secondary(QStringLiteral("取消"), ControlSize::Small, card);
                connect(cancel, &QAbstractButton::clicked, this, [model, id] {
                    if (model)
                        model->discardDraft(id);
                });
                h->addWidget(cancel);
            }
            card->contentLayout()->addLayout(h);
            box->addWidget(card);
        } else if (const auto* failed = std::get_if<DraftQueueItem::Failed>(&item.state)) {
            auto* banner = new WarningBox(m_drafts);
            banner->setObjectName(QStringLiteral("draftFailedBanner"));
            auto* h = new QHBoxLayout(banner);
            h->setContentsMargins(12, 12, 12, 12);
            h->setSpacing(12);
            h->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 15, DSColor::warning, banner), 0, Qt::AlignTop);
            auto* message = new KitLabel(failed->message, Fonts::ui(15), DSColor::gray900, banner);
            message->setWordWrap(true);
            h->addWidget(message, 1);
            auto* buttons = new QVBoxLayout;
            buttons->setSpacing(6);
            // The message text decides whether the setup button appears. It only opens the token
            // sheet; the failed draft stays in the queue until it is closed.
            if (ledger::offersRelayTokenSetup(failed->message)) {
                auto* setUp = DSButton::primary(QStringLiteral("去设置"), ControlSize::Small, banner);
                setUp->setObjectName(QStringLiteral("draftSetUpToken"));
                connect(setUp, &QAbstractButton::clicked, this, &FinanceView::openRelayTokenSheet);
                buttons->addWidget(setUp);
            }
            auto* close = DSButton::secondary(QStringLiteral("关闭"), ControlSize::Small, banner);
            close->setObjectName(QStringLiteral("draftClose"));
            // Closing the banner discards the draft itself, the same call that cancel and skip
            // use.
            connect(close, &QAbstractButton::clicked, this, [model, id] {
                if (model)
                    model->discardDraft(id);
            });
            buttons->addWidget(close);
            h->addLayout(buttons);
            box->addWidget(banner);
        } else if (item.edits) {
            // The parsed draft, its fields and the three actions.
            const FinanceDraft& d = *item.edits;
            // The card shows the values in `edits`, copied field by field. A draft that is in none
            // of the states above and has no edits gets no card.
            DraftCardModel draft;
            draft.title = QStringLiteral("新草稿 · CC 已解析");
            draft.amount = d.amount;
            draft.currency = d.currency;
            draft.category = d.category;
            draft.spender = d.spender;
            draft.date = d.date;
            draft.description = d.description;
            draft.confidence = d.confidence;
            draft.items = d.items;
            draft.confirmLabel = QStringLiteral("确认入账");
            auto* card = new DraftCard(std::move(draft), m_drafts);
            card->setObjectName(QStringLiteral("draftReadyCard"));
            connect(card, &DraftCard::skipRequested, this, [model, id] {
                if (model)
                    model->discardDraft(id);
            });
            connect(card, &DraftCard::editRequested, this, [model, id] {
                if (model)
                    model->requestDraftEdit(id);
            });
            // Only the id goes to the model, with no values from the card. Whatever is to be
            // committed must therefore already be in the model's draft.
            connect(card, &DraftCard::confirmRequested, this, [model, id] {
                if (model)
                    model->commitDraft(id);
            });
            box->addWidget(card);
        }
    }
}

} // namespace kovalt
