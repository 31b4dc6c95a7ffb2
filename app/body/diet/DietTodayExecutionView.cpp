// SPDX-License-Identifier: MIT
#include "app/body/diet/DietTodayExecutionView.h"

#include "app/body/diet/DietCommandDeck.h"
#include "app/body/diet/DietPendingPreviewCard.h"
#include "app/body/diet/DietQuickRecordCard.h"
#include "app/body/diet/DietRescueHabitCards.h"
#include "app/body/diet/DietWorkbenchShared.h"
#include "app/kit/layout/ClearLayout.h"

#include <QVBoxLayout>

namespace kovalt {

namespace {
namespace todayview {

// Lays out the today page and keeps it in step with its model. The constructor sets four empty,
// hidden holders around a quick record card; afterwards page inputs and user actions go to the
// model, its changed() runs sync(), and sync() replaces a card by way of place() when the data
// behind it differs from a stored key. The quick record card is the exception: it stays the same
// widget and is handed new state, so no rebuild takes the focus from its input.
QWidget* holder(QVBoxLayout* column)
{
    auto* box = new QWidget;
    DietCards::column(ds::spacingNone, box);
    box->hide();
    column->addWidget(box);
    return box;
}

} // namespace todayview
} // namespace

DietTodayExecutionView::DietTodayExecutionView(BodyStore& store, BodyScreenContext context, std::function<void()> onAddRecord,
                                               QWidget* parent)
    : QWidget(parent), m_model(store, std::move(context)), m_onAddRecord(std::move(onAddRecord))
{
    setObjectName(QStringLiteral("dietTodayExecutionView"));
    auto* column = DietCards::column(ds::spacingColumn, this);
    column->setAlignment(Qt::AlignTop);
    // The order of these additions is the order on the page, and the holders keep each place while
    // their cards come and go.
    m_deckHolder = todayview::holder(column);
    m_quick = new DietQuickRecordCard;
    column->addWidget(m_quick);
    m_previewHolder = todayview::holder(column);
    m_rescueHolder = todayview::holder(column);
    m_habitHolder = todayview::holder(column);

    connect(m_quick, &DietQuickRecordCard::textEdited, &m_model, &DietTodayExecutionModel::setQuickText);
    connect(m_quick, &DietQuickRecordCard::submitted, &m_model, &DietTodayExecutionModel::submit);
    connect(&m_model, &DietTodayExecutionModel::changed, this, &DietTodayExecutionView::sync);
    // No changed() has been raised yet, so the first fill is asked for here.
    sync();
}

DietCommandDeck* DietTodayExecutionView::deck() const
{
    return m_deck;
}

DietPendingPreviewCard* DietTodayExecutionView::preview() const
{
    return m_preview;
}

DietNightRescueCard* DietTodayExecutionView::rescueCard() const
{
    return m_rescue;
}

DietHabitProfileCard* DietTodayExecutionView::habitCard() const
{
    return m_habit;
}

void DietTodayExecutionView::setDay(const QString& date, const DietDay* day, const BodyTargets& targets)
{
    m_model.setDay(date, day, targets);
}

void DietTodayExecutionView::setDashboard(const DietDashboardV2& dashboard)
{
    m_model.setDashboard(dashboard);
}

void DietTodayExecutionView::place(QWidget* holder, QWidget* fresh)
{
    QLayout* layout = holder->layout();
    // Later: the card may be the sender of the click that led here ("撤销").
    clearLayout(layout);
    if (fresh)
        layout->addWidget(fresh);
    // A null card hides the holder, so an empty one takes no room or spacing in the column.
    holder->setVisible(fresh != nullptr);
}

void DietTodayExecutionView::sync()
{
    const std::array<DietToday::SignalTile, 4> tiles = m_model.tiles();
    // The key holds the formatted texts, not the raw totals: a change lost in rounding keeps the
    // deck. Label and accent can be left out, as the labels are fixed and the one accent that
    // varies changes along with its detail.
    QStringList deckKey{m_model.nextActionText()};
    for (const DietToday::SignalTile& tile : tiles)
        deckKey << tile.value << tile.unit << tile.detail;
    if (!m_deck || deckKey != m_deckKey) {
        m_deckKey = deckKey;
        m_deck = new DietCommandDeck(m_model.totals(), m_model.targets(), m_model.hour(), m_onAddRecord);
        place(m_deckHolder, m_deck);
    }

    m_quick->setState(m_model.quickText(), m_model.isParsing(), m_model.quickError());

    const DietTodayExecutionModel::Preview shown = m_model.preview();
    PreviewKey previewKey;
    // Working is tied to the actionable card, so a running commit doesn't rebuild a read-only one.
    if (shown.card)
        previewKey = {*shown.card, shown.actionable, shown.actionable && m_model.isCommitting()};
    if (m_previewKey != previewKey) {
        m_previewKey = previewKey;
        m_preview = nullptr;
        if (shown.card) {
            m_preview = shown.actionable
                            ? new DietPendingPreviewCard(*shown.card, previewKey.working, [this] { m_model.confirm(); },
                                                         [this] { m_model.clear(); })
                            : new DietPendingPreviewCard(*shown.card, false);
        }
        place(m_previewHolder, m_preview);
    }

    // std::in_place fills the outer optional even when there is no plan, which keeps a known
    // absence distinct from a key not yet set.
    const std::optional<std::optional<DietRescuePlan>> rescueKey(std::in_place, m_model.rescuePlan());
    if (m_rescueKey != rescueKey) {
        m_rescueKey = rescueKey;
        m_rescue = m_model.rescuePlan() ? new DietNightRescueCard(*m_model.rescuePlan()) : nullptr;
        place(m_rescueHolder, m_rescue);
    }
    if (m_habitKey != m_model.habitProfile()) {
        m_habitKey = m_model.habitProfile();
        m_habit = new DietHabitProfileCard(m_model.habitProfile());
        place(m_habitHolder, m_habit);
    }
}

} // namespace kovalt
