// SPDX-License-Identifier: MIT
#include "app/time/portrait/TimeDayPortraitCards.h"

#include "app/kit/analysis/AnalysisWidgets.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"
#include "app/time/TimeCharts.h"
#include "app/time/TimeColor.h"
#include "app/time/TimeEntryRows.h"
#include "core/time/TimeStore.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace kovalt {
namespace {

constexpr int kPortraitRingSide = 180;
constexpr int kPortraitRingLine = 18;
// The rest quality bar and the dimension bar share this height.
constexpr int kPortraitBarHeight = 14;

KitLabel* portraitCaption(const QString& text)
{
    return new KitLabel(text, Fonts::ui(ds::fontSmall), DSColor::gray400);
}

// The name becomes the tile's object name and is read as Latin-1, so it must stay within that set.
// The minutes pass through AnalysisFmt::hm, as in the cards' other durations.
StatCard* portraitTile(const char* name, const QString& label, std::int64_t minutes, const DynamicColor& accent)
{
    auto* tile = new StatCard(label, AnalysisFmt::hm(minutes), std::nullopt, accent);
    tile->setObjectName(QString::fromLatin1(name));
    return tile;
}

QWidget* portraitQuality(const TimeAnalysis& d, const PortraitLeisure& leisure)
{
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("portraitQuality"));
    auto* stack = new QVBoxLayout(block);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(ds::spacingSmall);
    stack->addWidget(portraitCaption(QStringLiteral("消遣质量")));
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(ds::spacing);
    tiles->addWidget(portraitTile("restActiveTile", QStringLiteral("主动休息"), d.rest_active_min, DSColor::success), 1);
    tiles->addWidget(portraitTile("restLostTile", QStringLiteral("没忍住"), d.rest_lost_min, DSColor::expense), 1);
    stack->addLayout(tiles);
    // The first two segments use the colours of the tiles above, so the tiles serve as the bar's
    // legend. Unrated leisure has no tile and appears here alone, in grey. With 30 active, 20 lost
    // and 10 unrated minutes the segments weigh 30, 20 and 10.
    auto* bar = new AnalysisProportionBar({{DSColor::success(), double(d.rest_active_min)},
                                           {DSColor::expense(), double(d.rest_lost_min)},
                                           {DSColor::gray200(), double(leisure.unrated)}},
                                          kPortraitBarHeight);
    bar->setObjectName(QStringLiteral("restQualityBar"));
    stack->addWidget(bar);
    return block;
}

//! Rows with a hairline between them, none after the last.
void addPortraitRows(QVBoxLayout* list, const std::vector<QWidget*>& rows)
{
    for (std::size_t i = 0; i < rows.size(); ++i) {
        list->addWidget(rows[i]);
        // Writing i + 1 < size avoids size() - 1, which would wrap around for an empty list. Three
        // rows get two hairlines, one row gets none.
        if (i + 1 < rows.size()) {
            auto* divider = new Hairline;
            divider->setObjectName(QStringLiteral("portraitDivider"));
            list->addWidget(divider);
        }
    }
}

// The button takes its own copy of onExpand, so the callback lives as long as the connection. It
// must hold a callable, because calling an empty std::function throws.
QWidget* portraitExpandButton(const QString& label, std::function<void()> onExpand)
{
    auto* button = new PlainRowButton;
    button->setObjectName(QStringLiteral("portraitExpandButton"));
    // The visible text sits in a child label and not in the button's own text, so the accessible
    // name has to be set separately.
    button->setAccessibleName(label);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(0, ds::spacingMedium, 0, ds::spacingMedium);
    row->setSpacing(ds::spacingTight);
    row->addStretch(1);
    auto* text = new KitLabel(label, Fonts::ui(ds::fontSmall), DSColor::indigo);
    text->setObjectName(QStringLiteral("portraitExpandLabel"));
    row->addWidget(text);
    row->addWidget(new SymbolLabel(QStringLiteral("chevron.down"), ds::fontCaption, DSColor::indigo));
    row->addStretch(1);
    QObject::connect(button, &QAbstractButton::clicked, button, [onExpand] { onExpand(); });
    return button;
}

} // namespace

// The three tiles share the row by stretch 2, 1 and 1, so the push tile gets about half of it:
// roughly 200, 100 and 100 of 400 pixels before spacing. The quality block is added below them
// just when the leisure figures call for it.
QWidget* portraitHeroCard(const TimeAnalysis& analysis, const PortraitLeisure& leisure)
{
    auto* card = new TitledCard(QStringLiteral("今天高效了"));
    card->setObjectName(QStringLiteral("portraitHeroCard"));
    auto* tiles = new QHBoxLayout;
    tiles->setSpacing(ds::spacing);
    auto* push = new StatCard(QStringLiteral("推进时长"), AnalysisFmt::hm(analysis.push_min), std::nullopt,
                              DynamicColor(AnalysisPalette::dim(QStringLiteral("推进"))), StatCard::Emphasis::Primary);
    push->setObjectName(QStringLiteral("pushTile"));
    tiles->addWidget(push, 2);
    tiles->addWidget(portraitTile("awakeTile", QStringLiteral("清醒时长"), analysis.awake_min, DSColor::gray900), 1);
    tiles->addWidget(portraitTile("leisureTile", QStringLiteral("消遣"), leisure.leisure,
                                  DynamicColor(AnalysisPalette::dim(QStringLiteral("消遣")))),
                     1);
    card->contentLayout()->addLayout(tiles);
    if (leisure.showsQuality())
        card->contentLayout()->addWidget(portraitQuality(analysis, leisure));
    return card;
}

QWidget* portraitDimCard(const std::vector<DimSlice>& dimensions)
{
    auto* card = new TitledCard(QStringLiteral("时间去哪了"));
    card->setObjectName(QStringLiteral("portraitDimCard"));
    std::vector<AnalysisProportionBar::Seg> segments;
    // The bar and the chips walk the slices in the same order and take their colours from the same
    // name lookup. That is what lets the chips explain the bar, so a change to one loop belongs in
    // the other.
    for (const DimSlice& slice : dimensions)
        segments.push_back({AnalysisPalette::dim(slice.name), double(slice.minutes)});
    auto* bar = new AnalysisProportionBar(std::move(segments), kPortraitBarHeight);
    bar->setObjectName(QStringLiteral("dimBar"));
    card->contentLayout()->addWidget(bar);
    auto* chips = new QVBoxLayout;
    chips->setSpacing(ds::spacingSmall);
    for (const DimSlice& slice : dimensions) {
        auto* chip = new AnalysisLegendChip(AnalysisPalette::dim(slice.name), slice.name, AnalysisFmt::hm(slice.minutes),
                                            slice.pct);
        chip->setObjectName(QStringLiteral("dimChip"));
        // The slice name is kept as a property because the chips share one object name and could
        // not be told apart by it.
        chip->setProperty("dim", slice.name);
        chips->addWidget(chip);
    }
    card->contentLayout()->addLayout(chips);
    return card;
}

// The ring draws the whole timeline while the list holds the visible part of it, so a collapsed
// list does not cut the ring. A null unfold puts the rows in place at once; with a curve, those
// beyond the collapsed count are animated. The curve is read during this call, when the reveal is
// started.
QWidget* portraitTimelineCard(TimeDayPortraitModel& model, PortraitEntryTap onTap, std::function<void()> onExpand,
                              const MotionCurve* unfold)
{
    auto* card = new TitledCard(QStringLiteral("今日时间线"));
    card->setObjectName(QStringLiteral("portraitTimelineCard"));
    auto* row = new QHBoxLayout;
    row->setSpacing(ds::spacingLarge);

    auto* ringColumn = new QVBoxLayout;
    ringColumn->setContentsMargins(0, 0, 0, 0);
    ringColumn->addStretch(1);
    auto* ring = new TimeRing;
    ring->setObjectName(QStringLiteral("portraitRing"));
    ring->setFixedWidth(kPortraitRingSide);
    // The colour function is handed to the ring and may be called after this function has
    // returned, when the model may be gone. It therefore holds a guarded pointer and falls back to
    // the colour for no category.
    QPointer<TimeDayPortraitModel> guarded(&model);
    const auto colourFor = [guarded](std::optional<std::int64_t> id) {
        if (!guarded)
            return timeColor(std::nullopt);
        const PortraitRingColour colour = guarded->ringColour(id);
        // A dimension, when the model gives one, takes precedence over the category's own colour.
        return colour.dim ? AnalysisPalette::dim(*colour.dim) : timeColor(colour.category);
    };
    const std::vector<TimeEntry> timeline = model.timeline();
    // Without analysis data the figure given to the ring is 0 minutes, so the ring can be drawn
    // before the data is there.
    ring->setData(timeline, colourFor, AnalysisFmt::hm(model.data() ? model.data()->push_min : 0),
                  QStringLiteral("推进"), model.ymd(), kPortraitRingSide, kPortraitRingLine);
    ringColumn->addWidget(ring);
    ringColumn->addStretch(1);
    row->addLayout(ringColumn);

    auto* list = new QVBoxLayout;
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    std::vector<QWidget*> rows;
    for (const TimeEntry& entry : model.visibleTimeline()) {
        // The date comparison tells the row whether its entry is dated on another day than the one
        // shown.
        auto* entryRow = new TimeEntryRow(entry, model.store().category(entry.category_id), entry.date != model.ymd(),
                                          false, false, std::nullopt);
        entryRow->setObjectName(QStringLiteral("portraitRow"));
        entryRow->setProperty("entryId", qint64(entry.id));
        entryRow->setAccessibleName(entry.activity);
        // The handler runs long after this loop, so it captures copies of the entry and the
        // callback and not references to them.
        QObject::connect(entryRow, &QAbstractButton::clicked, entryRow, [onTap, entry] { onTap(entry); });
        rows.push_back(entryRow);
    }
    // With a curve, at most kPortraitCollapsedRows rows go in directly. If that limit were 4 and 9
    // rows were visible, 4 would be placed at once and 5 would unfold; with 3 visible rows min
    // gives 3 and nothing is left to animate.
    const std::size_t atOnce = unfold ? std::min(rows.size(), kPortraitCollapsedRows) : rows.size();
    addPortraitRows(list, {rows.begin(), rows.begin() + std::ptrdiff_t(atOnce)});
    if (atOnce < rows.size()) {
        // The rows the expansion added unfold below the ones shown before.
        auto* rest = new QWidget;
        rest->setObjectName(QStringLiteral("portraitMoreRows"));
        auto* column = new QVBoxLayout(rest);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // addPortraitRows leaves no line after its last row, so the line between the two groups is
        // added here. Being inside the unfolding widget, it appears together with the rows it
        // introduces.
        auto* divider = new Hairline;
        divider->setObjectName(QStringLiteral("portraitDivider"));
        column->addWidget(divider);
        addPortraitRows(column, {rows.begin() + std::ptrdiff_t(atOnce), rows.end()});
        list->addWidget(rest);
        // The widget is hidden first so that the reveal starts from the closed state. Reading
        // *unfold is valid in this branch: without a curve atOnce equals rows.size() and the
        // branch is not entered.
        rest->hide();
        (new Reveal(rest))->setShown(true, *unfold);
    }
    // A missing label means there is nothing to expand, and then both the hairline and the button
    // are left out. onExpand is moved because this is its last use.
    if (const std::optional<QString> expand = model.expandLabel()) {
        list->addWidget(new Hairline);
        list->addWidget(portraitExpandButton(*expand, std::move(onExpand)));
    }
    // The test is on the full timeline, not the visible part, so the note stands for a day without
    // entries.
    if (timeline.empty()) {
        auto* none = portraitCaption(QStringLiteral("本日暂无时间记录"));
        none->setObjectName(QStringLiteral("portraitNoEntries"));
        none->setContentsMargins(0, ds::spacingLarge, 0, ds::spacingLarge);
        list->addWidget(none);
    }
    // The trailing stretch keeps the rows at the top when the ring column is the taller one.
    list->addStretch(1);
    // Stretch 1 gives the list the width that the fixed 180-pixel ring leaves over.
    row->addLayout(list, 1);
    card->contentLayout()->addLayout(row);
    return card;
}

// Without entries there is no card but a null pointer, which the caller has to check before adding
// it to a layout.
QWidget* portraitOffscreenCard(const std::vector<TimeEntry>& entries, PortraitEntryTap onTap)
{
    if (entries.empty())
        return nullptr;
    auto* card = new TitledCard(QStringLiteral("离屏时间"));
    card->setObjectName(QStringLiteral("portraitOffscreenCard"));
    auto* list = new QVBoxLayout;
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    std::vector<QWidget*> rows;
    for (const TimeEntry& entry : entries) {
        auto* entryRow = new OffscreenTimelineRow(entry);
        entryRow->setObjectName(QStringLiteral("portraitOffscreenRow"));
        entryRow->setProperty("entryId", qint64(entry.id));
        // As in the timeline card, the handler owns its copies, because the entries passed in by
        // reference need not outlive this call.
        QObject::connect(entryRow, &QAbstractButton::clicked, entryRow, [onTap, entry] { onTap(entry); });
        rows.push_back(entryRow);
    }
    // This list has no collapsed form, so its rows go in together, with hairlines between them.
    addPortraitRows(list, rows);
    card->contentLayout()->addLayout(list);
    return card;
}

} // namespace kovalt
