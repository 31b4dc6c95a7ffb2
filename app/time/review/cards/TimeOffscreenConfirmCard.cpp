// SPDX-License-Identifier: MIT
#include "app/time/review/cards/TimeOffscreenConfirmCard.h"

#include "app/kit/page/BasicWidgets.h"
#include "app/kit/cards/ConfirmationCardFrame.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/PlainToolTip.h"
#include "app/kit/page/SectionStatus.h"
#include "app/time/review/cards/OffscreenLabelSheet.h"
#include "app/time/review/cards/RestQualityRow.h"
#include "app/kit/layout/TimeActionGrid.h"
#include "app/time/review/cards/TimeCardButtons.h"
#include "app/time/review/cards/TimeCardMotion.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace kovalt {

namespace {

// Shows one offscreen segment and passes the user's clicks to a state model, which decides what
// happens. The constructor builds the fixed parts once; after that, the model's changed signal
// runs refresh, which copies the working, armed, error and done states into the widgets.
// Confirming may make the model offer a rest-quality row, which then takes the place of the action
// buttons. When the model is done the card goes blank, and the model's confirmed signal is passed
// on to the owner.
constexpr double kOffscreenFillOpacity = 0.5;
constexpr double kOffscreenArmedOpacity = 0.1;
constexpr double kPlaceOpacity = 0.8;
const QSize kOffscreenPadding(10, 6);

// The label starts empty and wraps, so the caller can set a text of any length later.
KitLabel* offscreenLine(QWidget* parent, int size, const DynamicColor& color, const char* name)
{
    auto* label = new KitLabel(QString(), Fonts::ui(size), color, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    return label;
}

} // namespace

// The entry and the hint move into m_model, so the body reads them back from there. The model gets
// no QObject parent: it is a direct member, and a parent would try to delete it as well.
TimeOffscreenConfirmCard::TimeOffscreenConfirmCard(TimeStore& store, TimeEntry entry,
                                                   std::optional<QString> reviewHint,
                                                   std::function<void(const TimeEntry&)>, QWidget* parent)
    : QWidget(parent), m_model(store, std::move(entry), std::move(reviewHint))
{
    setObjectName(QStringLiteral("timeOffscreenConfirmCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new ConfirmationCardFrame(
        [] {
            return CardFrameLook{DSColor::gray300(), withAlpha(DSColor::gray100(), kOffscreenFillOpacity),
                                 DSColor::gray200(), DSColor::gray500(),
                                 DSColor::gray200(), DSColor::gray500()};
        },
        ConfirmationCardFrame::Bar::Clipped, this);
    m_frame->setTitle(QStringLiteral("待确认 · 离屏"));
    m_frame->setBadge(QStringLiteral("📋 未确认"));
    m_frame->setTappable(true);
    outer->addWidget(m_frame);
    QVBoxLayout* content = m_frame->contentLayout();

    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(ds::spacing);
    auto* headline =
        new KitLabel(m_model.headline(), Fonts::figures(ds::fontTitle, QFont::DemiBold), DSColor::gray900, this);
    headline->setObjectName(QStringLiteral("timeOffscreenHeadlineLabel"));
    timeRow->addWidget(headline, 0, Qt::AlignBaseline);
    auto* range = new KitLabel(m_model.timeRangeText(), Fonts::figures(ds::fontSmall), DSColor::gray400, this);
    range->setObjectName(QStringLiteral("timeOffscreenRangeLabel"));
    timeRow->addWidget(range, 0, Qt::AlignBaseline);
    timeRow->addStretch(1);
    content->addLayout(timeRow);

    // The place is read once, so a segment without one gets no row at all and leaves no gap.
    if (const auto place = m_model.placeLine()) {
        auto* placeRow = new QWidget(this);
        placeRow->setObjectName(QStringLiteral("timeOffscreenPlaceRow"));
        auto* row = new QHBoxLayout(placeRow);
        row->setContentsMargins(0, ds::spacingHairline, 0, 0);
        row->setSpacing(ds::spacingTight);
        // The opacity is applied to the light and the dark colour separately, so the tint still
        // follows the appearance.
        const DynamicColor tint(withAlpha(DSColor::indigo.light(), kPlaceOpacity),
                                withAlpha(DSColor::indigo.dark(), kPlaceOpacity));
        row->addWidget(new SymbolLabel(QStringLiteral("location.fill"), ds::fontCaption2, tint, placeRow));
        auto* text = uiLabel(*place, ds::fontFootnote, tint, placeRow, QFont::Medium);
        text->setObjectName(QStringLiteral("timeOffscreenPlaceLabel"));
        row->addWidget(text);
        row->addStretch(1);
        content->addWidget(placeRow);
    }
    // This tests whether a hint was given, not whether it has text, so an empty hint still adds
    // its line.
    if (const auto& hint = m_model.reviewHint()) {
        auto* hintLine = offscreenLine(this, ds::fontSmall, DSColor::gray500, "timeOffscreenReviewHintLabel");
        hintLine->setText(*hint);
        content->addWidget(hintLine);
    }
    // The error and the armed notice stay in the layout from the start; refresh gives them their
    // text or none.
    m_error = offscreenLine(this, ds::fontCaption, DSColor::expense, "timeOffscreenErrorLabel");
    m_armedNotice = offscreenLine(this, ds::fontCaption, DSColor::warning, "timeOffscreenArmedNoticeLabel");
    content->addWidget(m_error);
    content->addWidget(m_armedNotice);

    // Buttons and spinner share this one parent so that the whole block can be exchanged for the
    // rest-quality row in a single transition.
    m_actions = new QWidget(this);
    m_actions->setObjectName(QStringLiteral("timeOffscreenActions"));
    auto* grid = new TimeActionGrid(kActionColumnMinimum, ds::spacingSmall, m_actions);
    for (const TimeOffscreenQuickLabel& label : TimeOffscreenQuickLabel::singleEntryLabels()) {
        auto* button = neutralCapsule(label.activity, kOffscreenPadding, m_actions);
        button->setObjectName(QStringLiteral("timeOffscreenLabel_") + label.activity);
        // The label is copied into the handler, as the loop's reference is gone by the time of the
        // click.
        connect(button, &QAbstractButton::clicked, this, [this, label] { m_model.confirmLabel(label); });
        grid->addWidget(button);
        // Buttons listed here are the ones refresh disables while the model works; a new action
        // has to be added too, or it stays clickable.
        m_buttons.push_back(button);
    }
    auto* other = neutralCapsule(QStringLiteral("其他…"), kOffscreenPadding, m_actions);
    other->setObjectName(QStringLiteral("timeOffscreenOtherButton"));
    connect(other, &QAbstractButton::clicked, this, &TimeOffscreenConfirmCard::openLabelSheet);
    grid->addWidget(other);
    m_buttons.push_back(other);
    // The text is empty because refresh chooses it from the armed state.
    m_delete = deleteCapsule(kOffscreenArmedOpacity, QString(), kOffscreenPadding, m_actions);
    m_delete->setObjectName(QStringLiteral("timeOffscreenDeleteButton"));
    connect(m_delete, &QAbstractButton::clicked, this, [this] { m_model.pressDelete(); });
    grid->addWidget(m_delete);
    m_buttons.push_back(m_delete);
    m_spinner = new Spinner(16, m_actions);
    m_spinner->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    grid->addWidget(m_spinner);
    content->addSpacing(ds::spacingTight);
    content->addWidget(m_actions);

    // A tap beside the buttons goes to the model as well; the armed notice tells the user that it
    // cancels the deletion.
    connect(m_frame, &ConfirmationCardFrame::tapped, this, [this] { m_model.tap(); });
    // Each state change arrives through this one signal, so the click handlers don't touch the
    // widgets themselves.
    connect(&m_model, &TimeCardStateModel::changed, this, &TimeOffscreenConfirmCard::refresh);
    connect(&m_model, &TimeCardStateModel::confirmed, this, &TimeOffscreenConfirmCard::confirmed);
    // Sets the delete text, the spinner and the two lines for the first time, so it has to follow
    // their creation.
    refresh();
}

void TimeOffscreenConfirmCard::openLabelSheet()
{
    // The sheet outlives nothing of the card: a label typed after the card went is dropped.
    QPointer<TimeOffscreenConfirmCard> card(this);
    // The sheet returns its label later through this callback, and confirmCustom then finds the
    // category that goes with the text.
    OffscreenLabelSheet::present(this, m_model.entry(), [card](const QString& label) {
        if (card)
            card->m_model.confirmCustom(label);
    });
}

void TimeOffscreenConfirmCard::refresh()
{
    // Done is tested first, so that no other animation or row is started on a card that is going
    // away.
    if (m_model.isDone()) {
        TimeCardMotion::goBlank(this);
        return;
    }
    const bool working = m_model.isWorking();
    const bool armed = m_model.isDeleteArmed();
    // One curve serves the frame and both lines, so they move at the same pace.
    const MotionCurve quick = TimeCardMotion::quick(this);
    m_frame->setDimmed(working, quick);
    TimeCardMotion::moveLine(m_error, m_model.errorLine(), quick);
    TimeCardMotion::moveLine(m_armedNotice, m_model.armedNotice(), quick);
    // Disabling the buttons keeps a second click from starting another action while the first is
    // running.
    for (QAbstractButton* button : m_buttons)
        button->setEnabled(!working);
    m_delete->setArmed(armed);
    m_delete->setText(armed ? QStringLiteral("确认删除") : QStringLiteral("删除记录"));
    m_delete->setToolTip(plainToolTip(armed ? QStringLiteral("确认删除这条离屏自动捕获记录")
                                            : QStringLiteral("准备删除这条离屏自动捕获记录")));
    m_delete->update();
    m_spinner->setVisible(working);
    // refresh runs on every change, so the check on m_restRow makes sure the row is built and the
    // transition started only once.
    if (RestQualityRowModel* row = m_model.restRow(); row && !m_restRow) {
        m_restRow = new RestQualityRow(*row, this);
        // Hidden before it joins the layout, so the row doesn't appear ahead of the transition.
        m_restRow->hide();
        m_frame->contentLayout()->addWidget(m_restRow);
        TimeCardMotion::turnToRestRow(this, m_actions, m_restRow);
    }
}

} // namespace kovalt
