// SPDX-License-Identifier: MIT
#include "app/body/BodySectionShell.h"

#include "app/body/BodyWidgets.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/page/PageColumn.h"
#include "app/kit/page/TimeStatusBanner.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kovalt {

// Builds the frame, the empty state and the figure row that body pages are put together from. The
// shell's column keeps one order: status row, page banners, content, then a stretch that takes up
// spare height. addBanner and addContent find their places from the status row and that last
// stretch, so nothing may be appended after the stretch. Load state goes only to the banner, whose
// retry signal runs the function given at construction.
BodySectionShell::BodySectionShell(std::function<void()> onRetry, Room room, QWidget* parent)
    : QWidget(parent), m_banner(new TimeStatusBanner), m_statusRow(m_banner)
{
    const TimePageColumn page = timePageColumn(QStringLiteral("bodySectionScroll"), kMaxWidth);
    m_scroll = page.scroll;
    m_column = page.column;
    // A kept bar: the centred column does not move sideways when a load empties the page or a
    // day's blocks make it taller than the window.
    m_scroll->setVerticalScrollBarPolicy(room == Room::Kept ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->addWidget(m_scroll);
    m_banner->setObjectName(QStringLiteral("bodySectionBanner"));
    if (room == Room::Kept) {
        // The banner sits in a slot as tall as its loading row, there with no banner too; an
        // error's longer lines may still make it taller.
        auto* slot = new QWidget;
        slot->setObjectName(QStringLiteral("bodySectionBannerSlot"));
        auto* slotLayout = new QVBoxLayout(slot);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        slotLayout->addWidget(m_banner, 0, Qt::AlignTop);
        // Switched to loading just long enough to measure that row, then back to idle. The size
        // hint has to be read between the two calls, or the slot would not get the loading row's
        // height.
        m_banner->setState(true, std::nullopt);
        slot->setMinimumHeight(m_banner->sizeHint().height());
        m_banner->setState(false, std::nullopt);
        m_statusRow = slot;
    }
    // Without a slot this is the banner itself, set in the initializer list; that works because
    // m_banner is declared before m_statusRow.
    m_column->addWidget(m_statusRow);
    m_column->addStretch(1);
    // An empty onRetry is allowed, hence the test. With this as context the connection ends when
    // the shell is destroyed.
    connect(m_banner, &TimeStatusBanner::retry, this, [onRetry = std::move(onRetry)] {
        if (onRetry)
            onRetry();
    });
}

void BodySectionShell::setState(bool isLoading, const std::optional<QString>& error)
{
    m_banner->setState(isLoading, error);
}

void BodySectionShell::addBanner(QWidget* banner)
{
    // Looked up by widget, not by a fixed index. Each call inserts directly under the status row,
    // so a later banner lands above an earlier one.
    m_column->insertWidget(m_column->indexOf(m_statusRow) + 1, banner);
}

void BodySectionShell::addContent(QWidget* widget)
{
    // Filled with the window colour it shows anyway, a block is opaque: when the banner above it
    // comes or goes, the window moves it as it is on screen instead of painting it again.
    widget->setAutoFillBackground(true);
    // The last item is the stretch from the constructor; inserting before it keeps blocks in call
    // order and packed at the top.
    m_column->insertWidget(m_column->count() - 1, widget);
}

namespace {
// Sizes of the empty state: full / compact.
struct EmptyMetrics {
    int gap;
    int badge;
    int symbol;
    int titleSize;
    QFont::Weight titleWeight;
    // Used for the top and bottom margins alike; the side margins are the same in both sizes.
    int vertical;
};
constexpr EmptyMetrics kFullEmpty{ds::spacing, 60, ds::fontLargeTitle, ds::fontHeadline, QFont::DemiBold,
                                  2 * ds::spacingLarge};
constexpr EmptyMetrics kCompactEmpty{ds::spacingSmall, 44, ds::fontLarge, ds::fontSmall, QFont::Normal,
                                     ds::spacingLarge};
} // namespace

BodyEmptyState::BodyEmptyState(const QString& icon, const QString& title, const std::optional<QString>& message,
                               const DynamicColor& accent, bool compact, std::optional<Action> cta, QWidget* parent)
    : QWidget(parent)
{
    const EmptyMetrics& m = compact ? kCompactEmpty : kFullEmpty;
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(ds::spacingLarge, m.vertical, ds::spacingLarge, m.vertical);
    stack->setSpacing(m.gap);
    m_badge = new TintBadge(m.badge, -1, accent, 0.12, icon, m.symbol);
    m_badge->setObjectName(QStringLiteral("bodyEmptyBadge"));
    stack->addWidget(m_badge, 0, Qt::AlignHCenter);
    m_title = new KitLabel(title, Fonts::ui(m.titleSize, m.titleWeight), DSColor::gray700);
    m_title->setObjectName(QStringLiteral("bodyEmptyTitle"));
    m_title->setAlignment(Qt::AlignHCenter);
    m_title->setWordWrap(true);
    stack->addWidget(m_title);
    // Without a message or an action the matching member stays null, so users of messageLabel()
    // and actionButton() have to check.
    if (message) {
        m_message = new KitLabel(*message, Fonts::ui(ds::fontSmall), DSColor::gray400);
        m_message->setObjectName(QStringLiteral("bodyEmptyMessage"));
        m_message->setAlignment(Qt::AlignHCenter);
        m_message->setWordWrap(true);
        stack->addWidget(m_message);
    }
    if (cta) {
        // Adds to the stack's own gap, setting the button slightly further from the text above it.
        stack->addSpacing(ds::spacingHairline);
        m_button = DSButton::primary(cta->label, ControlSize::Small);
        m_button->setObjectName(QStringLiteral("bodyEmptyAction"));
        m_button->setAccessibleName(cta->label);
        // cta is the constructor's own copy, so its function can be moved out; the label has been
        // read by then. An action without a function leaves a button that does nothing.
        connect(m_button, &QAbstractButton::clicked, this, [run = std::move(cta->action)] {
            if (run)
                run();
        });
        stack->addWidget(m_button, 0, Qt::AlignHCenter);
    }
}

BodyStatRow::BodyStatRow(const std::vector<Item>& items, QWidget* parent) : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ds::spacing);
    for (const Item& item : items) {
        auto* card = new StatCard(item.label, item.value, item.detail, item.accent,
                                  item.primary ? StatCard::Emphasis::Primary : StatCard::Emphasis::Standard);
        card->setObjectName(QStringLiteral("bodyStatCard"));
        row->addWidget(card, 0, Qt::AlignVCenter);
        // Kept in item order for cards(). The pointers do not own: adding a card to the row made
        // this widget its parent.
        m_cards.push_back(card);
    }
}

void placeBodyPage(QWidget* page, QWidget* action, BodySectionShell* shell)
{
    // The page must arrive without a layout, since Qt does not replace one that is already set.
    auto* root = new QVBoxLayout(page);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(ds::spacingNone);
    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(ds::marginCompact);
    toolbar->addStretch(1);
    toolbar->addWidget(action);
    root->addLayout(toolbar);
    // The stretch of 1 gives the shell the height the toolbar leaves. Both action and shell become
    // children of the page through its layout.
    root->addWidget(shell, 1);
}

} // namespace kovalt
