// SPDX-License-Identifier: MIT
#include "app/finance/overview/FinanceOverviewView.h"

#include "app/finance/accounts/FinanceAccountComponents.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/text/ViewModifiers.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "core/appstate/AppState.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kovalt {
namespace {

// Builds the finance landing page once as a scrolling column of blocks, then keeps it current from
// FinanceOverviewModel. The constructor makes the widgets and sends the month arrows and the
// banner's retry to the model. The model's changed signal comes back to refresh(), which reads the
// store and the model again and shows, hides or refills each block. The net worth and cash flow
// cards are rebuilt on a refresh that has a value, while labels and tiles stay and get new text.
// The first show event lets the model decide whether to load.
const DynamicColor& bucketColor(OwnerBucket bucket)
{
    switch (bucket) {
    case OwnerBucket::arvel: return DSColor::arvel;
    case OwnerBucket::selka: return DSColor::selka;
    case OwnerBucket::shared: return DSColor::shared;
    }
    // Reached just for a value outside the enumerators. The switch has no default, so a compiler
    // that checks switches can point out a newly added bucket here.
    return DSColor::gray400;
}

KitLabel* blockLabel(const QString& text, QWidget* parent)
{
    return new KitLabel(text, Fonts::ui(12, QFont::Medium), DSColor::gray500, parent);
}

//! A rounded surface with a tinted fill and border.
class TintedBox : public QWidget {
public:
    // Takes the colours as functions, not values: paintEvent calls them on each paint, so a
    // changed theme colour shows at the next repaint.
    TintedBox(std::function<QColor()> fill, std::function<QColor()> border, QWidget* parent = nullptr)
        : QWidget(parent), m_fill(std::move(fill)), m_border(std::move(border))
    {
        followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Fill and stroke share the same rectangle and radius, so the border follows the edge of
        // the fill. Change both together.
        p.fillPath(roundedPath(QRectF(rect()), 10), m_fill());
        strokeInside(p, QRectF(rect()), 10, m_border(), 1);
    }

private:
    std::function<QColor()> m_fill;
    std::function<QColor()> m_border;
};

// A filled circle as wide as the fixed square it sits in. It keeps its own copy of the dynamic
// colour and resolves it while painting.
class Dot : public QWidget {
public:
    Dot(const DynamicColor& color, int side, QWidget* parent = nullptr) : QWidget(parent), m_color(color)
    {
        setFixedSize(side, side);
        followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // QPainter starts with a black pen, which would draw an outline around the dot.
        p.setPen(Qt::NoPen);
        p.setBrush(m_color());
        p.drawEllipse(QRectF(rect()));
    }

private:
    DynamicColor m_color;
};

//! Replaces the second item of a block's layout.
void replaceBody(QWidget* block, QWidget*& body, QWidget* next)
{
    // The cast is unchecked: the block must have a QVBoxLayout, as the ones built by the
    // constructor's block helper do.
    auto* layout = static_cast<QVBoxLayout*>(block->layout());
    // Null on the first call, when there is no earlier body to take out.
    if (body) {
        layout->removeWidget(body);
        delete body;
    }
    // `body` refers to the view's own member, so the member now points to the new widget and the
    // next call deletes that one.
    body = next;
    // Appending puts the body below the block's label. The net worth block has no label, so there
    // the body is its single item.
    layout->addWidget(body);
}

} // namespace

// The model is created in the initialiser list, as a child of the view, because the header below
// already asks it for the month label.
FinanceOverviewView::FinanceOverviewView(AppState& app, FinanceScreenContext context, QWidget* parent)
    : QScrollArea(parent), m_model(new FinanceOverviewModel(app, context, this))
{
    setObjectName(QStringLiteral("financeOverview"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(ds::marginPage);
    column->setSpacing(ds::spacingColumn);

    PageHeader::Options header;
    header.subtitle = QString();
    header.monthLabel = m_model->monthLabel();
    // The arrows just step the model by one month back or forward. The visible label is written in
    // refresh(), not here.
    header.onPrevMonth = [this] { m_model->shiftMonth(-1); };
    header.onNextMonth = [this] { m_model->shiftMonth(1); };
    m_header = new PageHeader(QStringLiteral("概览"), header, page);
    column->addWidget(m_header);

    // The context's clock is optional; a null pointer falls back to the system clock.
    m_banner = new SectionStatusBanner(page, context.clock ? *context.clock : Clock::system());
    m_banner->setRetryLabel(QStringLiteral("重试"));
    connect(m_banner, &SectionStatusBanner::retry, m_model, &FinanceOverviewModel::retry);
    column->addWidget(m_banner);

    // Makes an empty holder with a margin-free column layout, stores the holder in the caller's
    // pointer and returns the layout for the caller to fill.
    const auto block = [page](QWidget*& holder) {
        holder = new QWidget(page);
        auto* v = new QVBoxLayout(holder);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(ds::spacingSmall);
        return v;
    };
    // Must be null before the refresh() at the end of the constructor: replaceBody deletes a
    // non-null body, and the header gives this member no initial value.
    m_netWorthBody = nullptr;
    block(m_netWorth);
    column->addWidget(m_netWorth);

    // block() sets m_cashFlow before the argument of addWidget is evaluated (guaranteed since
    // C++17), so the label gets the new holder as its parent.
    block(m_cashFlow)->addWidget(blockLabel(QStringLiteral("本月现金流"), m_cashFlow));
    m_cashFlowBody = nullptr;
    column->addWidget(m_cashFlow);

    auto* attention = block(m_attention);
    attention->addWidget(blockLabel(QStringLiteral("需要你处理"), m_attention));
    auto* card = new TintedBox([] { return withAlpha(DSColor::indigo(), 0.09); }, [] { return withAlpha(DSColor::indigo(), 0.22); },
                               m_attention);
    auto* cardRow = new QHBoxLayout(card);
    cardRow->setContentsMargins(ds::marginCard);
    cardRow->setSpacing(ds::spacingSmall);
    cardRow->addWidget(new SymbolLabel(QStringLiteral("tray.full.fill"), ds::fontSmall, DSColor::indigo, card), 0,
                       Qt::AlignTop);
    m_attentionText = new KitLabel(QString(), Fonts::ui(ds::fontSmall), DSColor::gray700, card);
    m_attentionText->setWordWrap(true);
    cardRow->addWidget(m_attentionText, 1);
    attention->addWidget(card);
    column->addWidget(m_attention);

    // A local is enough, since this block is not hidden as a whole. refresh() toggles the empty
    // card and the tiles inside it.
    QWidget* accounts = nullptr;
    auto* accountsBox = block(accounts);
    accountsBox->addWidget(blockLabel(QStringLiteral("账户"), accounts));
    m_noAccounts = new EmptyStateCard(QStringLiteral("wallet.bifold"), QStringLiteral("还没有账户"),
                                      QStringLiteral("去左侧「账户」子屏加第一个账户"), std::nullopt, accounts);
    accountsBox->addWidget(m_noAccounts);
    m_tiles = new QWidget(accounts);
    auto* tilesBox = new QVBoxLayout(m_tiles);
    tilesBox->setContentsMargins(0, 0, 0, 0);
    tilesBox->setSpacing(ds::spacingHairline);
    auto* tileRow = new QHBoxLayout;
    tileRow->setSpacing(ds::spacing);
    // The index ties things together: the labels stored at i belong to kOwnerBuckets[i], and
    // refresh() writes entry i of the model's tiles() into them.
    for (std::size_t i = 0; i < kOwnerBuckets.size(); ++i) {
        const OwnerBucket bucket = kOwnerBuckets[i];
        const DynamicColor& color = bucketColor(bucket);
        // The border function outlives this loop pass and holds a reference to the colour.
        // bucketColor must therefore keep returning a reference to a lasting object; returned by
        // value, the colour would die at the end of the pass.
        auto* tile = new TintedBox([] { return SystemColor::controlBackground(); }, [&color] { return withAlpha(color(), 0.18); },
                                   m_tiles);
        tile->setObjectName(QStringLiteral("ownerTile"));
        auto* v = new QVBoxLayout(tile);
        v->setContentsMargins(ds::margins(13, ds::spacingMedium));
        v->setSpacing(ds::spacingTight);
        auto* head = new QHBoxLayout;
        head->setSpacing(5);
        head->addWidget(new Dot(color, 7, tile));
        // Made from no accounts and a zero rate because just its label is used. Amounts and counts
        // are filled in by refresh().
        const OwnerTile proto = OwnerTile::make(bucket, {}, 0);
        // 11.5 pt rounds up in whole pixels.
        head->addWidget(new KitLabel(proto.label, Fonts::ui(ds::fontFootnote), DSColor::gray500, tile));
        head->addStretch(1);
        v->addLayout(head);
        m_tileAmounts[i] =
            new KitLabel(QString(), Fonts::figures(ds::fontHeadline, QFont::DemiBold), DSColor::gray900, tile);
        v->addWidget(m_tileAmounts[i]);
        m_tileCounts[i] = new KitLabel(QString(), Fonts::ui(ds::fontCaption), DSColor::gray400, tile);
        v->addWidget(m_tileCounts[i]);
        tileRow->addWidget(tile, 1);
    }
    tilesBox->addLayout(tileRow);
    m_footer = new KitLabel(QString(), Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray400, m_tiles);
    m_footer->setContentsMargins(0, ds::spacingHairline, 0, 0);
    m_footer->setWordWrap(true);
    tilesBox->addWidget(m_footer);
    accountsBox->addWidget(m_tiles);
    column->addWidget(accounts);
    column->addStretch(1);
    setWidget(page);

    connect(m_model, &FinanceOverviewModel::changed, this, &FinanceOverviewView::refresh);
    followTheme(this);
    // Gives the page its first content without waiting for a signal. It touches the labels, blocks
    // and banner made above, so it has to come after them.
    refresh();
}

void FinanceOverviewView::showEvent(QShowEvent* event)
{
    QScrollArea::showEvent(event);
    if (!m_appeared) {
        // Set before appear(), so a nested show event during that call cannot start it twice.
        // Later shows skip it and keep what is on the page.
        m_appeared = true;
        m_model->appear();
    }
}

// Can run at any time after construction and as often as needed, since it derives the whole page
// from the current model and store and keeps nothing from the previous run.
void FinanceOverviewView::refresh()
{
    const FinanceStore& store = m_model->store();
    m_header->subtitleLabel()->setText(m_model->subtitle());
    m_header->setMonthLabel(m_model->monthLabel());
    m_banner->setState(store.accountState());

    m_netWorth->setVisible(store.netWorth().has_value());
    // A new card is built on each refresh that has a value. When the value goes away the old card
    // stays in the hidden block until the next value replaces it.
    if (store.netWorth())
        replaceBody(m_netWorth, m_netWorthBody, new NetWorthHeroCard(*store.netWorth(), std::nullopt, m_netWorth));
    m_cashFlow->setVisible(store.cashFlow().has_value());
    if (store.cashFlow())
        replaceBody(m_cashFlow, m_cashFlowBody, new CashFlowStatRow(store.cashFlow()->inflow, store.cashFlow()->outflow,
                                                                  store.cashFlow()->net, QStringLiteral("AUD"), m_cashFlow));

    const std::optional<QString> attention = m_model->attentionText();
    m_attention->setVisible(attention.has_value());
    m_attentionText->setText(attention.value_or(QString()));

    const bool hasAccounts = !store.accounts().empty();
    // Not the opposite of the tiles' condition: with no accounts while loading or after an error,
    // both the card and the tiles are hidden.
    m_noAccounts->setVisible(m_model->showsNoAccounts());
    m_tiles->setVisible(hasAccounts);
    const auto tiles = m_model->tiles();
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        m_tileAmounts[i]->setText(tiles[i].amountText);
        // A bucket without members shows its amount in the lighter grey, above a count of 0.
        m_tileAmounts[i]->setColor(tiles[i].hasMembers ? DSColor::gray900 : DSColor::gray400);
        m_tileCounts[i]->setText(QString::number(tiles[i].memberCount) + QStringLiteral(" 个账户"));
    }
    m_footer->setText(m_model->accountsFooter());
}

} // namespace kovalt
