// SPDX-License-Identifier: MIT
#include "app/finance/assets/FinanceAssetsView.h"

#include "app/finance/accounts/FinanceAccountComponents.h"
#include "app/finance/assets/FinanceAssetSheets.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/html/RemoteImageLoader.h"
#include "app/kit/html/RemoteThumbnail.h"
#include "app/kit/layout/ClearLayout.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/text/LineLimitedLabel.h"
#include "app/kit/text/ViewModifiers.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace kovalt {
namespace {

// Builds the assets screen as a scrolling column of banner, net worth block, financial row and
// physical item ledger, and keeps it in step with the model. The constructor makes the fixed
// widgets once, then each model change runs one redraw that reads the store again. Net worth and
// ledger remember what they last drew and rebuild only when it differs. Clicks open a sheet on the
// same store, and the ledger thumbnails and the item sheet share one image loader.
const DynamicColor& assetToneColor(AssetTone tone)
{
    switch (tone) {
    case AssetTone::success: return DSColor::success;
    case AssetTone::warning: return DSColor::warning;
    case AssetTone::muted: return DSColor::gray400;
    case AssetTone::primary: return DSColor::gray900;
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new tone is left out.
    return DSColor::gray900;
}

KitLabel* assetBlockLabel(const QString& text)
{
    return new KitLabel(text, Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray500);
}

//! A label that lets clicks through to the row button under it.
template <class Label>
Label* passive(Label* label)
{
    // The label comes back with its own type, so the call can wrap a `new` expression and the
    // caller can still use that type's setters.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

//! The financial row's surface: control background with a hairline border.
class BorderedRowButton : public PlainRowButton {
public:
    BorderedRowButton() { setFill(SystemColor::controlBackground, 12); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The base paints first, so the border lies on top of the fill. Its radius of 12 has to
        // match the one given to setFill, or the corners of the two shapes separate.
        PlainRowButton::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        strokeInside(p, QRectF(rect()), 12, DSColor::gray200(), 1);
    }
};

//! The 32 px tile with the trend symbol in the shared colour.
class FinancialIconTile : public QWidget {
public:
    FinancialIconTile()
    {
        setFixedSize(32, 32);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The colours are looked up on each paint and not stored, so a repaint is enough to show
        // the current theme.
        p.fillPath(roundedPath(QRectF(rect()), 9), withAlpha(DSColor::shared(), 0.16));
        p.setFont(Fonts::icon(ds::fontBody));
        p.setPen(DSColor::shared());
        p.drawText(rect(), Qt::AlignCenter, Symbols::glyph(u"chart.line.uptrend.xyaxis"));
    }
};

// Both parameters are taken by value because a coroutine keeps its own copies across a suspension,
// where a reference could outlive its target. A store that is already gone gives a default reply.
QCoro::Task<StoreReply<QByteArray>> assetImageOf(QPointer<FinanceStore> store, QUrl url)
{
    if (!store)
        co_return StoreReply<QByteArray>{};
    auto downloading = store->assetImage(std::move(url));
    co_return co_await std::move(downloading);
}

} // namespace

FinanceAssetsView::FinanceAssetsView(FinanceStore& store, KovaltChatStore* chat, const Clock& clock, QWidget* parent)
    : QWidget(parent), m_model(new FinanceAssetsModel(store, chat, clock, this))
{
    setObjectName(QStringLiteral("financeAssetsView"));
    // Made before the first redraw, because the ledger rows hand this loader to their thumbnails.
    // The lambda is not a coroutine itself: it passes its guarded pointer on as an argument, so a
    // running download does not depend on the lambda's captures.
    m_loader = new RemoteImageLoader(
        store, [guarded = QPointer<FinanceStore>(&store)](QUrl url) { return assetImageOf(guarded, std::move(url)); },
        this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = scrollingPage();
    outer->addWidget(scroll);
    auto* content = new QWidget;
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(ds::margins(ds::spacingSection));
    column->setSpacing(ds::spacingColumn);

    PageHeaderOptions header;
    header.subtitle = QStringLiteral("净资产构成 · 金融资产 · 实体物品台账");
    column->addWidget(new PageHeader(QStringLiteral("资产"), std::move(header)));

    m_banner = new SectionStatusBanner(nullptr, clock);
    m_banner->setObjectName(QStringLiteral("statusBanner"));
    m_banner->setRetryLabel(QStringLiteral("重试"));
    connect(m_banner, &SectionStatusBanner::retry, m_model, &FinanceAssetsModel::reload);
    column->addWidget(m_banner);

    m_netWorthBlock = new QWidget;
    m_netWorthBlock->setObjectName(QStringLiteral("netWorthBlock"));
    m_netWorthSlot = new QVBoxLayout(m_netWorthBlock);
    m_netWorthSlot->setContentsMargins(0, 0, 0, 0);
    m_netWorthSlot->setSpacing(ds::spacingSmall);
    // The heading stays as the first item of this layout; redrawNetWorth() appends the card below
    // it and replaces only that card.
    m_netWorthSlot->addWidget(assetBlockLabel(QStringLiteral("净资产构成")));
    column->addWidget(m_netWorthBlock);
    column->addWidget(buildFinancialBlock());
    column->addWidget(buildPhysicalBlock());
    // Takes the spare height, so the blocks stay at the top when they are shorter than the page.
    column->addStretch(1);

    // The desktop's refresh key stands for pull-to-refresh.
    auto* refresh = new QShortcut(QKeySequence::Refresh, this);
    connect(refresh, &QShortcut::activated, m_model, &FinanceAssetsModel::reload);
    connect(m_model, &FinanceAssetsModel::changed, this, &FinanceAssetsView::redraw);
    // Shows what the store already holds without waiting for a change signal. It has to come last,
    // since it uses the banner, the labels and the cards made above.
    redraw();
}

QWidget* FinanceAssetsView::buildFinancialBlock()
{
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ds::spacingSmall);
    layout->addWidget(assetBlockLabel(QStringLiteral("金融资产")));
    auto* row = new BorderedRowButton;
    row->setObjectName(QStringLiteral("financialRow"));
    // The visible words sit in child labels and the button has no text of its own, so assistive
    // tools need the name set here.
    row->setAccessibleName(QStringLiteral("股票"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(ds::margins(ds::spacing));
    line->setSpacing(ds::spacing);
    line->addWidget(new FinancialIconTile);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(ds::spacingPixel);
    texts->addWidget(passive(new KitLabel(QStringLiteral("股票"), Fonts::ui(ds::fontCallout, QFont::Medium), DSColor::gray900)));
    texts->addWidget(passive(new KitLabel(QStringLiteral("手动维护 · 不做行情 / 收益曲线"), Fonts::ui(ds::fontCaption), DSColor::gray400)));
    // The stretch gives the texts the spare width and pushes the amount and the pencil to the
    // right edge.
    line->addLayout(texts, 1);
    m_financialAmount = passive(new KitLabel(QString(), Fonts::figures(ds::fontBody, QFont::DemiBold), DSColor::gray900));
    m_financialAmount->setObjectName(QStringLiteral("financialAmount"));
    line->addWidget(m_financialAmount);
    line->addWidget(passive(new KitLabel(Symbols::glyph(u"pencil"), Fonts::icon(ds::fontCaption), DSColor::gray300)));
    connect(row, &QAbstractButton::clicked, this, &FinanceAssetsView::openFinancialSheet);
    m_financialRow = row;
    layout->addWidget(row);
    return block;
}

QWidget* FinanceAssetsView::buildPhysicalBlock()
{
    auto* block = new QWidget;
    auto* layout = new QVBoxLayout(block);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ds::spacingSmall);
    auto* head = new QHBoxLayout;
    head->addWidget(assetBlockLabel(QStringLiteral("实体物品台账")));
    head->addStretch(1);
    m_add = DSButton::secondary(QStringLiteral("加物品"), ControlSize::Small);
    m_add->setObjectName(QStringLiteral("addAssetButton"));
    m_add->setSymbol(QStringLiteral("plus"));
    // No asset means a new item; the empty state's button below does the same.
    connect(m_add, &QAbstractButton::clicked, this, [this] { openAssetSheet(std::nullopt); });
    head->addWidget(m_add);
    layout->addLayout(head);

    auto* card = new Card(16, 16);
    card->setObjectName(QStringLiteral("assetListCard"));
    // redrawLedger() empties and refills this layout. The card and the empty state below are both
    // created here, and at most one of them is shown at a time.
    m_listRows = card->contentLayout();
    m_listRows->setSpacing(ds::spacingNone);
    m_listCard = card;
    layout->addWidget(card);

    m_empty = new EmptyStateCard(QStringLiteral("shippingbox"), QStringLiteral("还没有物品"),
                                 QStringLiteral("把电脑 / 手机 / 平板这些贵重物记进来，掌握净资产构成"),
                                 EmptyStateCard::Action{QStringLiteral("加物品"), [this] { openAssetSheet(std::nullopt); }});
    m_empty->setObjectName(QStringLiteral("assetEmptyState"));
    layout->addWidget(m_empty);
    return block;
}

void FinanceAssetsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it becomes visible again, but the model should hear of
    // its appearance once in the view's life. Later reloads come from the banner, the refresh key
    // or chat activity.
    if (m_appeared)
        return;
    m_appeared = true;
    m_model->appear();
}

// Runs on every model change, whatever part of the store caused it. The comparisons in the net
// worth and ledger steps keep an unrelated change from rebuilding their widgets.
void FinanceAssetsView::redraw()
{
    m_banner->setState(m_model->store().accountState());
    redrawNetWorth();
    redrawFinancial();
    redrawLedger();
}

void FinanceAssetsView::redrawNetWorth()
{
    const std::optional<NetWorth>& netWorth = m_model->store().netWorth();
    // Set before the comparison: on the first run the held and the shown value may both be none,
    // and the early return would otherwise leave an empty block with its heading visible.
    m_netWorthBlock->setVisible(netWorth.has_value());
    if (netWorth == m_shownNetWorth)
        return;
    m_shownNetWorth = netWorth;
    // Deleting a widget also removes it from its layout. The pointer is cleared at once because
    // the next lines may return without making a new card, and a later redraw would then delete
    // the old address again.
    delete m_heroCard;
    m_heroCard = nullptr;
    if (!netWorth)
        return;
    m_heroCard = new NetWorthHeroCard(*netWorth, QStringLiteral("净资产 = 现金账户余额 + 金融资产 + 实体物品估值，全折 AUD"));
    m_heroCard->setObjectName(QStringLiteral("netWorthHeroCard"));
    m_netWorthSlot->addWidget(m_heroCard);
}

void FinanceAssetsView::redrawFinancial()
{
    const std::optional<QString> amount = financialAmountText(m_model->store().financialAssets());
    m_financialAmount->setText(amount.value_or(QStringLiteral("未设置")));
    // Font and colour are set along with the text each time, since the row can go from placeholder
    // to amount and back.
    m_financialAmount->setFont(amount ? Fonts::figures(ds::fontBody, QFont::DemiBold) : Fonts::ui(ds::fontSmall));
    m_financialAmount->setColor(amount ? DSColor::gray900 : DSColor::gray400);
}

void FinanceAssetsView::redrawLedger()
{
    const AssetLedgerContent content = m_model->ledgerContent();
    // Visibility follows the load state as well as the assets, so it is set before the early
    // return. For example, an empty ledger shows nothing while loading and the empty state once
    // that load succeeds, though the asset list is equal both times.
    m_listCard->setVisible(content == AssetLedgerContent::list);
    m_empty->setVisible(content == AssetLedgerContent::emptyState);
    const std::vector<PhysicalAsset>& assets = m_model->store().physicalAssets();
    // An equal list keeps its row widgets, and with them the thumbnails already in place.
    if (m_shownAssets == assets)
        return;
    m_shownAssets = assets;
    // Cleared before the widgets are deleted, so it keeps no pointer to a row that is gone.
    // Deletion is immediate, so the old rows do not linger beside new ones with the same object
    // names.
    m_rows.clear();
    clearLayout(m_listRows, {WidgetDeletion::Now});
    const QUrl base = m_model->store().imageBase();
    for (std::size_t i = 0; i < assets.size(); ++i) {
        const PhysicalAsset& asset = assets[i];
        // A line goes above each row but the first, so three assets get two lines and the card has
        // none at its edges.
        if (i >= 1)
            m_listRows->addWidget(new Hairline(nullptr, DSColor::gray100));
        auto* row = new PlainRowButton;
        row->setObjectName(QStringLiteral("assetRow"));
        row->setAccessibleName(asset.name);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, ds::spacingSmall, 0, ds::spacingSmall);
        line->setSpacing(ds::spacing);
        auto* thumb = new RemoteThumbnail(m_loader, 44, 8, QStringLiteral("shippingbox"), 18);
        thumb->setObjectName(QStringLiteral("assetThumbnail"));
        // The thumbnail covers part of the row button, so it lets the mouse through like the
        // labels do.
        thumb->setAttribute(Qt::WA_TransparentForMouseEvents);
        thumb->setUrl(assetThumbnailUrl(asset, base));
        line->addWidget(thumb);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(ds::spacingHairline);
        auto* name = passive(new LineLimitedLabel(asset.name, Fonts::ui(ds::fontCallout, QFont::Medium), DSColor::gray900, 1));
        name->setObjectName(QStringLiteral("assetName"));
        texts->addWidget(name);
        auto* subtitle = passive(new LineLimitedLabel(physicalSubtitle(asset), Fonts::ui(ds::fontCaption), DSColor::gray400, 1));
        subtitle->setObjectName(QStringLiteral("assetSubtitle"));
        texts->addWidget(subtitle);
        line->addLayout(texts, 1);
        auto* values = new QVBoxLayout;
        values->setSpacing(ds::spacingHairline);
        // The amount is in the item's own currency, not converted; a disposed item keeps its
        // figure but in the muted tone.
        auto* valuation = passive(new KitLabel(DSFormat::amountGrouped(asset.valuation, asset.currency),
                                               Fonts::figures(ds::fontBody, QFont::DemiBold), assetToneColor(assetValuationTone(asset.status))));
        valuation->setObjectName(QStringLiteral("assetValuation"));
        valuation->setAlignment(Qt::AlignRight);
        values->addWidget(valuation);
        auto* status = passive(new KitLabel(asset.statusLabel(), Fonts::ui(ds::fontCaption, QFont::Medium), assetToneColor(assetStatusTone(asset.status))));
        status->setObjectName(QStringLiteral("assetStatus"));
        status->setAlignment(Qt::AlignRight);
        values->addWidget(status);
        line->addLayout(values);
        line->addWidget(passive(new KitLabel(Symbols::glyph(u"chevron.right"), Fonts::icon(ds::fontFootnote), DSColor::gray300)));
        // The lambda holds a copy of the asset, because the reference points into the store's
        // list, which a refresh may replace while the row still exists. The sheet therefore opens
        // with the record this row shows.
        connect(row, &QAbstractButton::clicked, this, [this, asset] { openAssetSheet(asset); });
        m_listRows->addWidget(row);
        m_rows.push_back(row);
    }
}

PhysicalAssetEditSheet* FinanceAssetsView::assetSheet() const
{
    return m_assetSheet;
}

FinancialAssetsSheet* FinanceAssetsView::financialSheet() const
{
    return m_financialSheet;
}

void FinanceAssetsView::openFinancialSheet()
{
    // The record is read at the moment of the click, so the sheet starts from the value the store
    // holds then. It is deleted on closing, and each click makes a new one.
    auto* sheet = new FinancialAssetsSheet(m_model->store(), m_model->store().financialAssets(), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_financialSheet = sheet;
    sheet->open();
}

void FinanceAssetsView::openAssetSheet(std::optional<PhysicalAsset> asset)
{
    // Takes over the caller's copy of the asset, or none for a new item. The sheet gets the view's
    // loader, so its images come through the same store-backed download as the ledger's.
    auto* sheet = new PhysicalAssetEditSheet(m_model->store(), std::move(asset), m_loader, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_assetSheet = sheet;
    sheet->open();
}

} // namespace kovalt
