// SPDX-License-Identifier: MIT
#include "app/time/review/cards/TimeReviewGroupCard.h"

#include "app/kit/page/BasicWidgets.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/PlainToolTip.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Theme.h"
#include "app/kit/layout/TimeActionGrid.h"
#include "app/time/review/cards/TimeCardButtons.h"
#include "app/time/review/cards/TimeConfirmNoteField.h"
#include "app/time/review/cards/TimeActivityGroupCard.h"
#include "app/time/review/cards/TimeLeisureGroupCard.h"
#include "app/time/review/cards/TimeMessagingGroupCard.h"
#include "app/time/review/cards/TimeOffscreenGroupCard.h"
#include "app/time/review/cards/TimeShortGroupCard.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kovalt {

namespace {

// The spinner is drawn at 0.6 of a regular one.
constexpr int kGroupSpinnerSide = 12;

} // namespace

// The delete button built in this class and the buttons a kind creates for itself share this
// padding, so capsules in one grid keep matching margins.
const QSize TimeReviewGroupCard::kButtonPadding(ds::spacing, ds::spacingCompact);

// Builds only the frame and header; a kind then appends its rows through the add methods, and the
// order of those calls is the order on screen. refresh() is not called here: the rows do not exist
// yet, and a virtual call from this constructor would reach the base refreshKind() instead of the
// kind's own.
TimeReviewGroupCard::TimeReviewGroupCard(TimeReviewGroupActions& actions, Look look, const QString& symbol,
                                         const QString& title, const QString& timeLine, QWidget* parent)
    : QWidget(parent), m_actions(actions), m_look(std::move(look))
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(ds::marginCard);
    m_column->setSpacing(ds::spacingSmall);

    auto* header = new QHBoxLayout;
    header->setSpacing(ds::spacingSmall);
    header->addWidget(new SymbolLabel(symbol, ds::fontSmall, SystemColor::label, this), 0, Qt::AlignVCenter);
    auto* titleLabel = uiLabel(title, ds::fontCallout, SystemColor::label, this, QFont::Medium);
    titleLabel->setObjectName(QStringLiteral("reviewGroupTitleLabel"));
    // The title contains a group's display name, which is data. Plain text keeps a name holding
    // something like "<b>" from being read as markup.
    titleLabel->setTextFormat(Qt::PlainText);
    header->addWidget(titleLabel, 0, Qt::AlignVCenter);
    // The stretch takes up the spare width, which pushes the time line to the right edge.
    header->addStretch(1);
    auto* time = new KitLabel(timeLine, Fonts::figures(ds::fontSmall), DSColor::gray500, this);
    time->setObjectName(QStringLiteral("reviewGroupTimeLabel"));
    time->setTextFormat(Qt::PlainText);
    header->addWidget(time, 0, Qt::AlignVCenter);
    m_column->addLayout(header);

    // With the card as context object, the connection ends when the card is destroyed, so the host
    // can outlive its cards.
    connect(&host(), &TimeReviewHost::changed, this, &TimeReviewGroupCard::refresh);
    followTheme(this);
}

// The line is owned by the card and appended below whatever is already in the column. Its text is
// set once here; a kind that wants it to change keeps the returned pointer and updates it in
// refreshKind().
KitLabel* TimeReviewGroupCard::addLine(const QString& text, const DynamicColor& color, const char* objectName)
{
    auto* line = uiLabel(text, ds::fontSmall, color, this);
    line->setObjectName(QString::fromLatin1(objectName));
    line->setTextFormat(Qt::PlainText);
    line->setWordWrap(true);
    m_column->addWidget(line);
    return line;
}

// Binds the field both ways: it starts with the stored note, writes each edit to the host, and
// reads the note back at every refresh. Without the write on edit, the next refresh would replace
// the typed text with the stored one. The lambdas copy `key` because they outlive this call.
TimeConfirmNoteField* TimeReviewGroupCard::addNote(const QString& placeholder, const QString& key)
{
    auto* note = new TimeConfirmNoteField(placeholder, this);
    note->setText(host().note(key));
    connect(note, &TimeConfirmNoteField::textEdited, this, [this, key](const QString& text) { host().setNote(key, text); });
    m_refreshers.push_back([this, note, key] { note->setText(host().note(key)); });
    m_column->addWidget(note);
    return note;
}

TimeActionGrid* TimeReviewGroupCard::addGrid(int minimumColumn)
{
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("reviewGroupActions"));
    auto* grid = new TimeActionGrid(minimumColumn, ds::spacingSmall, holder);
    m_column->addWidget(holder);
    // The spinner row is created with the first grid only. A second grid shares it and is placed
    // below it in the column.
    if (!m_spinner) {
        m_spinner = new QWidget(this);
        m_spinner->setObjectName(QStringLiteral("reviewGroupSpinner"));
        auto* row = new QHBoxLayout(m_spinner);
        row->setContentsMargins(ds::spacingTight, 0, 0, 0);
        row->addWidget(new Spinner(kGroupSpinnerSide, m_spinner));
        row->addStretch(1);
        m_column->addWidget(m_spinner);
    }
    return grid;
}

// Registers the button but does not wire its click; that is left to the caller. refresh() uses the
// stored raw pointer, so a button must live as long as the card. Its enabled state is first set at
// the next refresh.
void TimeReviewGroupCard::addButton(TimeActionGrid* grid, QAbstractButton* button, const QString& objectName)
{
    button->setObjectName(objectName);
    grid->addWidget(button);
    m_buttons.push_back(button);
}

// `key` and `entries` are functions, so the card can change what it would delete after the button
// is built: they are evaluated at each click, and `key` again at each refresh.
CapsuleButton* TimeReviewGroupCard::addDelete(TimeActionGrid* grid, const QString& idleText,
                                                  std::function<QString()> key,
                                                  std::function<std::vector<TimeEntry>()> entries,
                                                  TimeReviewGroupActions::Skip skip, QString tooltip,
                                                  QString armedTooltip)
{
    TimeDeleteCapsule* button = groupDeleteCapsule(idleText, kButtonPadding, this);
    addButton(grid, button, QStringLiteral("reviewGroupDeleteButton"));
    // Both clicks take this same path. What tells the first from the second is the armed state
    // kept under the key, not anything stored in the button.
    connect(button, &QAbstractButton::clicked, this,
            [this, key, entries, skip] { m_actions.pressDelete(key(), entries(), skip); });
    // The look is derived from the host on every refresh, so the button returns to its idle text
    // and tooltip as soon as the host no longer reports the key as armed.
    m_refreshers.push_back([this, button, idleText, key, tooltip, armedTooltip] {
        const bool armed = host().isArmed(key());
        button->setArmed(armed);
        button->setText(armed ? QStringLiteral("确认删除") : idleText);
        button->setAccessibleName(button->text());
        const QString& tip = armed ? armedTooltip : tooltip;
        // An empty tip skips plainToolTip and clears the tooltip, so a caller can pass an empty
        // string for a state that needs none.
        button->setToolTip(tip.isEmpty() ? QString() : plainToolTip(tip));
        button->update();
    });
    return button;
}

// Shared state comes first, then the registered refreshers in the order they were added. It needs
// no arguments because everything is read from the host again.
void TimeReviewGroupCard::refresh()
{
    const bool busy = host().isBatchConfirming();
    for (QAbstractButton* button : m_buttons)
        button->setEnabled(!busy);
    // A card that never called addGrid() has no spinner.
    if (m_spinner)
        m_spinner->setVisible(busy);
    for (const auto& refresher : m_refreshers)
        refresher();
    // The kind runs last, so what it sets on a shared button or line is not overwritten in the
    // same pass.
    refreshKind();
}

void TimeReviewGroupCard::paintEvent(QPaintEvent*)
{
    // Colours are asked for at each paint rather than cached, so a repaint is enough to pick up a
    // new theme.
    const auto [fill, outline] = m_look();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.fillPath(roundedPath(r, ds::radiusField), fill);
    strokeInside(p, r, ds::radiusField, outline, 1);
}

// Picks the card class from the variant's active type. With a parent the card belongs to it; with
// a null parent the caller owns the result.
TimeReviewGroupCard* reviewGroupCard(TimeReviewGroupActions& actions, const TimePendingReviewGroupItem& item,
                                     bool showsDate, QWidget* parent)
{
    // std::visit needs one return type for all alternatives, hence the explicit base pointer. The
    // final branch takes whatever type is not named above it, so a new kind needs its own branch
    // before it.
    return std::visit(
        [&](const auto& group) -> TimeReviewGroupCard* {
            using Group = std::decay_t<decltype(group)>;
            if constexpr (std::is_same_v<Group, std::vector<TimeEntry>>)
                return new TimeOffscreenGroupCard(actions, group, showsDate, parent);
            else if constexpr (std::is_same_v<Group, TimeAmbiguousMessagingGroup>)
                return new TimeMessagingGroupCard(actions, group, showsDate, parent);
            else if constexpr (std::is_same_v<Group, TimeActivityReviewGroup>)
                return new TimeActivityGroupCard(actions, group, showsDate, parent);
            else if constexpr (std::is_same_v<Group, TimeLeisureReviewGroup>)
                return new TimeLeisureGroupCard(actions, group, showsDate, parent);
            else
                return new TimeShortGroupCard(actions, group, showsDate, parent);
        },
        item.kind);
}

} // namespace kovalt
