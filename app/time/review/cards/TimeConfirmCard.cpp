// SPDX-License-Identifier: MIT
#include "app/time/review/cards/TimeConfirmCard.h"

#include "app/kit/analysis/AnalysisWidgets.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/text/CapsuleLabel.h"
#include "app/kit/cards/ConfirmationCardFrame.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/text/LineLimitedLabel.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/PlainToolTip.h"
#include "app/kit/page/SectionStatus.h"
#include "app/time/review/cards/RestQualityRow.h"
#include "app/kit/layout/TimeActionGrid.h"
#include "app/time/review/cards/TimeCardButtons.h"
#include "app/time/review/cards/TimeCardMotion.h"
#include "app/time/review/cards/TimeConfirmNoteField.h"
#include "app/time/review/cards/TimeOffscreenConfirmCard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kovalt {

namespace {

// Builds the widgets of one segment's card and keeps them in step with its model. Clicks, taps and
// typed text go to the model, whose changed() signal leads back to refresh(), where the widgets
// take over the new state. The constructor and buildActions() therefore create most lines and
// buttons without their final text and leave that to the first refresh(). The two free functions
// at the end serve a list that is reloaded while some of its cards still have work under way.
constexpr double kQuickFillOpacity = 0.9;
constexpr double kSuggestedFillOpacity = 0.92;
constexpr double kArmedDeleteOpacity = 0.12;
const QSize kQuickPadding(14, 6);

// Starts with empty text: the four lines made here get their words, or none, from refresh().
KitLabel* wrappedLine(QWidget* parent, int size, const DynamicColor& color, const char* name, bool italic = false)
{
    QFont font = Fonts::ui(size);
    font.setItalic(italic);
    auto* label = new KitLabel(QString(), font, color, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    return label;
}

} // namespace

TimeConfirmCard::TimeConfirmCard(TimeStore& store, TimeConfirmCardInput input, QWidget* parent)
    : QWidget(parent), m_model(store, std::move(input))
{
    setObjectName(QStringLiteral("timeConfirmCard"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const TimeConfirmCardModel& model = m_model;
    // The frame receives a function instead of fixed colours. Each call reads the accent the model
    // has at that moment, so refresh() only has to ask the frame for an update after the accent
    // changes.
    m_frame = new ConfirmationCardFrame(
        [&model] { return accentCardLook(AnalysisPalette::dim(model.accentDim()), DSColor::warning()); },
        ConfirmationCardFrame::Bar::Clipped, this);
    m_frame->setTitle(QStringLiteral("待确认 · 自动捕获"));
    m_frame->setBadge(QStringLiteral("📋 未确认"));
    m_frame->setTappable(true);
    outer->addWidget(m_frame);
    QVBoxLayout* content = m_frame->contentLayout();

    auto* timeRow = new QHBoxLayout;
    timeRow->setSpacing(ds::spacing);
    // The range, the duration chip and the applications line are read once, here in the
    // constructor; refresh() does not rewrite them.
    auto* range = new KitLabel(m_model.timeRangeText(), Fonts::figures(ds::fontTitle, QFont::DemiBold),
                               DSColor::gray900, this);
    range->setObjectName(QStringLiteral("timeConfirmRangeLabel"));
    timeRow->addWidget(range, 0, Qt::AlignBaseline);
    if (const auto duration = m_model.durationText()) {
        auto* chip = new CapsuleLabel(*duration, Fonts::ui(ds::fontCallout), QSize(ds::spacingSmall, 3),
                                      [] { return std::pair{DSColor::gray100(), DSColor::gray700()}; }, this);
        chip->setObjectName(QStringLiteral("timeConfirmDurationChip"));
        timeRow->addWidget(chip, 0, Qt::AlignVCenter);
    }
    timeRow->addStretch(1);
    content->addLayout(timeRow);

    if (const auto apps = m_model.appBreakdownLine()) {
        auto* line = new LineLimitedLabel(*apps, Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray700, 2, this);
        line->setObjectName(QStringLiteral("timeConfirmAppsLabel"));
        content->addWidget(line);
    }
    m_reviewHint = wrappedLine(this, ds::fontSmall, DSColor::warning, "timeConfirmReviewHintLabel");
    m_categoryHint = wrappedLine(this, ds::fontSmall, DSColor::gray400, "timeConfirmCategoryHintLabel", true);
    m_error = wrappedLine(this, ds::fontCaption, DSColor::expense, "timeConfirmErrorLabel");
    m_armedNotice = wrappedLine(this, ds::fontCaption, DSColor::warning, "timeConfirmArmedNoticeLabel");
    for (KitLabel* line : {m_reviewHint, m_categoryHint, m_error, m_armedNotice})
        content->addWidget(line);

    m_habit = new QWidget(this);
    m_habit->setObjectName(QStringLiteral("timeConfirmHabitNotice"));
    auto* habitRow = new QHBoxLayout(m_habit);
    habitRow->setContentsMargins(0, ds::spacingHairline, 0, 0);
    habitRow->setSpacing(ds::spacingTight);
    habitRow->addWidget(new SymbolLabel(QStringLiteral("sparkles"), ds::fontCaption2, DSColor::success, m_habit));
    habitRow->addWidget(uiLabel(QStringLiteral("已记住·下次自动归类"), ds::fontFootnote, DSColor::success, m_habit,
                                QFont::Medium));
    habitRow->addStretch(1);
    content->addWidget(m_habit);
    // It comes growing from 95 % of its size about its centre as it fades in.
    m_habit->hide();
    new Reveal(m_habit, 0.95);

    m_actions = buildActions();
    content->addSpacing(ds::spacingTight);
    content->addWidget(m_actions);

    connect(m_frame, &ConfirmationCardFrame::tapped, this, &TimeConfirmCard::tap);
    connect(&m_model, &TimeCardStateModel::changed, this, &TimeConfirmCard::refresh);
    connect(&m_model, &TimeCardStateModel::confirmed, this, &TimeConfirmCard::confirmed);
    // Must come last: refresh() uses the hint lines as well as the suggestion, note, delete and
    // spinner pointers that buildActions() fills in.
    refresh();
}

// Returns one holder for everything the rest-quality row later replaces, so refresh() can hand it
// over as a single widget. Buttons that must be disabled during a request also have to be added to
// m_buttons; a new button left out of that list would stay clickable while the card works.
QWidget* TimeConfirmCard::buildActions()
{
    auto* actions = new QWidget(this);
    actions->setObjectName(QStringLiteral("timeConfirmActions"));
    auto* column = new QVBoxLayout(actions);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ds::spacingTight);

    // Always there, shown while a suggestion is: the categories can arrive after the card.
    const TimeConfirmCardModel& model = m_model;
    // Works out its tint when called, so a suggestion that arrives or changes later needs no new
    // button.
    auto face = [&model] {
        const QColor tint = withAlpha(AnalysisPalette::dim(model.suggestedButtonDim()), kSuggestedFillOpacity);
        return CapsuleFace{tint, Qt::white, std::nullopt, QStringLiteral("checkmark.circle.fill")};
    };
    m_suggested = timeCapsule(QString(), face, QSize(14, ds::spacingSmall), actions);
    m_suggested->setObjectName(QStringLiteral("timeConfirmSuggestedButton"));
    m_suggested->setToolTip(plainToolTip(QStringLiteral("使用自动捕获给出的建议分类；下方活动按钮是手动兜底。")));
    connect(m_suggested, &QAbstractButton::clicked, this, [this] { m_model.confirmSuggested(); });
    column->addWidget(m_suggested);
    m_buttons.push_back(m_suggested);

    m_note = new TimeConfirmNoteField(QStringLiteral("补一句：这段真实在做什么？"), actions);
    // Typing makes a round trip: the model stores the text and emits changed(), and refresh()
    // writes the same text back into the field.
    connect(m_note, &TimeConfirmNoteField::textEdited, this, [this](const QString& text) { m_model.setActivityNote(text); });
    column->addWidget(m_note);
    column->addWidget(uiLabel(QStringLiteral("这段主要算什么？"), ds::fontSmall, DSColor::gray500, actions));

    auto* gridHolder = new QWidget(actions);
    auto* grid = new TimeActionGrid(kQuickColumnMinimum, ds::spacingSmall, gridHolder);
    for (const TimeQuickConfirmAction& action : TimeQuickConfirmAction::all()) {
        auto* button = tintedCapsule(action.label, AnalysisPalette::dim(action.dim), kQuickFillOpacity, kQuickPadding,
                                     gridHolder);
        button->setObjectName(QStringLiteral("timeQuickConfirm_") + action.label);
        // The action is captured by value, so the handler keeps its own copy after the loop has
        // moved on.
        connect(button, &QAbstractButton::clicked, this, [this, action] { m_model.confirmQuick(action); });
        grid->addWidget(button);
        m_buttons.push_back(button);
    }
    m_delete = deleteCapsule(kArmedDeleteOpacity, QStringLiteral("trash"), QSize(ds::spacing, ds::spacingCompact), gridHolder);
    m_delete->setObjectName(QStringLiteral("timeConfirmDeleteButton"));
    connect(m_delete, &QAbstractButton::clicked, this, [this] { m_model.pressDelete(); });
    grid->addWidget(m_delete);
    m_buttons.push_back(m_delete);
    m_spinner = new Spinner(16, gridHolder);
    m_spinner->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    grid->addWidget(m_spinner);
    column->addWidget(gridHolder);
    return actions;
}

void TimeConfirmCard::refresh()
{
    // Nothing below may run for a finished card: m_working can still be true then, and the spinner
    // would be shown on a card that is going blank.
    if (m_model.isDone()) {
        TimeCardMotion::goBlank(this);
        return;
    }
    const bool working = m_model.isWorking();
    const bool armed = m_model.isDeleteArmed();
    const MotionCurve quick = TimeCardMotion::quick(this);
    // The hints leave with the actions when the rest-quality row comes; a guess that changes with
    // the categories shows at once.
    const bool turningToRest = m_model.isWaitingRestQuality() && !m_restRow;
    const MotionCurve hints = turningToRest ? TimeCardMotion::restRow(this) : MotionCurve{};
    m_frame->setDimmed(working, quick);
    m_frame->update();
    TimeCardMotion::moveLine(m_reviewHint, m_model.reviewHintLine(), hints);
    TimeCardMotion::moveLine(m_categoryHint, m_model.categoryHintLine(), hints);
    TimeCardMotion::moveLine(m_error, m_model.errorLine(), quick);
    TimeCardMotion::moveLine(m_armedNotice, m_model.armedNotice(), quick);
    Reveal::change(m_habit, m_model.habitLearned(), TimeCardMotion::habit(this));
    const std::optional<QString> suggested = m_model.suggestedButtonText();
    if (suggested) {
        // The suggestion can be dereferenced because suggestedButtonText() returns text only when
        // there is one. A category "写作" with the dimension "推进" gives "按建议确认：写作  推进"; with a
        // missing or empty dimension the two spaces are dropped as well.
        const QString dimText = m_model.input().suggestedCategory->value_dim.value_or(QString());
        const QString label = dimText.isEmpty() ? *suggested : *suggested + QStringLiteral("  ") + dimText;
        // refresh() also runs for each edit of the note, so an unchanged label skips the new text
        // and the geometry update.
        if (label != m_suggested->text()) {
            m_suggested->setText(label);
            m_suggested->setAccessibleName(label);
            m_suggested->updateGeometry();
        }
        // Needed even when the label is the same: for a category without a dimension the tint
        // follows the guess, which the label does not show.
        m_suggested->update();
    }
    m_suggested->setVisible(suggested.has_value());
    // The note field is not in this list and stays editable during a request; the rest-quality row
    // picks up what was typed by the time the confirmation is answered.
    for (QAbstractButton* button : m_buttons)
        button->setEnabled(!working);
    m_delete->setArmed(armed);
    m_delete->setText(armed ? QStringLiteral("确认删除") : QStringLiteral("删除记录"));
    m_delete->setToolTip(plainToolTip(armed ? QStringLiteral("确认删除这条自动捕获记录")
                                            : QStringLiteral("准备删除这条自动捕获记录")));
    m_delete->update();
    m_spinner->setVisible(working);
    // The model holds the note untrimmed. Were it trimmed there, this write-back would remove a
    // space the user has just typed at the end.
    m_note->setText(m_model.activityNote());
    // m_restRow is not reset once set, so the row is built a single time however often changed()
    // arrives afterwards.
    if (RestQualityRowModel* row = m_model.restRow(); row && !m_restRow) {
        m_restRow = new RestQualityRow(*row, this);
        // Hidden before it joins the layout, so that it does not show beside the actions before
        // the turn begins.
        m_restRow->hide();
        m_frame->contentLayout()->addWidget(m_restRow);
        TimeCardMotion::turnToRestRow(this, m_actions, m_restRow);
    }
}

void TimeConfirmCard::tap()
{
    // The model decides what the tap means: on an armed card it only cancels the deletion, and the
    // editor is not requested.
    if (m_model.tap())
        emit editRequested(m_model.entry());
}

// With H1, H2, A, B in the layout, H1 and H2 held and A, B listed, H1 skips the unlisted H2 and
// goes before A, then H2 also goes before A, giving H1, H2, A, B. The reverse order of `held`
// gives the same result. A held card must not be in `listed` already, or it would appear twice.
void keepHeldInPlace(const QLayout& layout, const std::vector<QWidget*>& held, std::vector<QWidget*>& listed)
{
    for (QWidget* card : held) {
        // Taken anew for each card, because the insertion below invalidates iterators. If no later
        // widget is listed it stays at the end and the card is appended.
        auto before = listed.end();
        // indexOf() gives -1 for a card that is not in the layout, so the search then starts at
        // the first item.
        for (int i = layout.indexOf(card) + 1; i < layout.count() && before == listed.end(); ++i)
            before = std::find(listed.begin(), listed.end(), layout.itemAt(i)->widget());
        listed.insert(before, card);
    }
}

bool staysThroughReload(QWidget* card)
{
    // isDone() has to be tested too, since a finished card can still report itself as working. A
    // card that is merely armed, or has a note not yet sent, is not held.
    const auto holds = [](const TimeCardStateModel& m) { return !m.isDone() && (m.isWorking() || m.isWaitingRestQuality()); };
    if (auto* single = qobject_cast<TimeConfirmCard*>(card))
        return holds(single->model());
    if (auto* away = qobject_cast<TimeOffscreenConfirmCard*>(card))
        return holds(away->model());
    // Any other kind of widget, and a null pointer, ends here, as qobject_cast yields null for
    // both.
    return false;
}

} // namespace kovalt
