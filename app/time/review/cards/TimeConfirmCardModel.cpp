// SPDX-License-Identifier: MIT
#include "app/time/review/cards/TimeConfirmCardModel.h"

#include "app/time/review/TimePendingReviewCore.h"
#include "core/records/TimeDomainModels.h"
#include "core/time/TimePendingConfirmationRules.h"

namespace kovalt {

namespace {

// Turns what is known about a segment into the card's texts, and a chosen category into a
// confirmation. Free functions shape the wording, while the model decides when a line shows; its
// hints and armed notice give way once the rest-quality row is open. Both kinds of confirmation
// meet in startWith(), which sets the accent, passes the base class's begin() and sends the
// request. The base class then calls back through the overrides at the end, which record a learned
// habit, drop the accent after a failure and supply what the rest-quality row writes back.
const QString kLeisureDim = QStringLiteral("消遣");
const QString kRestFollowUp = QStringLiteral(" · 确认后可标注状态");

} // namespace

TimeConfirmCardInput TimeConfirmCardInput::forReview(const TimeEntry& entry,
                                                     const TimePendingConfirmationRules::ReviewContext& review)
{
    TimeConfirmCardInput input;
    input.entry = entry;
    // No guess becomes an empty string, which categoryHintLine() takes as the sign to show
    // nothing.
    input.guessedDim = review.guessedValueDim(entry).value_or(QString());
    input.suggestedCategory = review.suggestedCategory(entry);
    input.suggestedActivity = review.suggestedActivity(entry);
    // The namespace must be spelled out here and for reviewHint below: inside this member function
    // the plain names would find the struct's fields, not the functions.
    input.appBreakdownText = kovalt::appBreakdownText(entry.raw_note);
    input.reviewHint = kovalt::reviewHint(entry);
    return input;
}

const std::vector<TimeQuickConfirmAction>& TimeQuickConfirmAction::all()
{
    // Built on the first call and shared afterwards. The order here is the order of the buttons in
    // the card's grid.
    static const std::vector<TimeQuickConfirmAction> actions{
        {QStringLiteral("工作"), 1, QStringLiteral("推进"), false},
        {QStringLiteral("学习"), 2, QStringLiteral("推进"), false},
        {QStringLiteral("学校"), 14, QStringLiteral("应付"), false},
        {QStringLiteral("杂务"), 29, QStringLiteral("应付"), false},
        {QStringLiteral("社交"), 5, QStringLiteral("维持"), false},
        {QStringLiteral("休息"), 6, QStringLiteral("维持"), false},
        {QStringLiteral("娱乐"), 7, QStringLiteral("消遣"), true},
    };
    return actions;
}

QString categoryHintText(const QString& guessedDim, const std::optional<TimeCategory>& suggested)
{
    if (suggested) {
        // With the guess "维持", a suggestion "写作" whose dimension is "推进" reads "建议：写作 · 推进"; if
        // its dimension is missing or empty, it reads "建议：写作 · 维持".
        const QString dim = suggested->value_dim && !suggested->value_dim->isEmpty() ? *suggested->value_dim : guessedDim;
        QString text = QStringLiteral("建议：") + suggested->name + QStringLiteral(" · ") + dim;
        if (dim == kLeisureDim)
            text += kRestFollowUp;
        return text;
    }
    if (guessedDim == kLeisureDim)
        return QStringLiteral("推测：消遣") + kRestFollowUp;
    return QStringLiteral("推测：") + guessedDim;
}

std::optional<QString> activityOverride(const QString& note, const std::optional<QString>& fallback)
{
    // "  写周报 " gives "写周报", while a note of blanks alone counts as no note and yields the
    // fallback.
    const QString trimmed = note.trimmed();
    if (!trimmed.isEmpty())
        return trimmed;
    return fallback;
}

QString segmentTimeRangeText(const TimeEntry& entry)
{
    return entry.start_time + QStringLiteral(" – ") + entry.end_time.value_or(QStringLiteral("进行中"));
}

std::optional<QString> segmentDurationText(const TimeEntry& entry)
{
    if (!entry.duration_min)
        return std::nullopt;
    return timeHM(*entry.duration_min);
}

TimeConfirmCardModel::TimeConfirmCardModel(TimeStore& store, TimeConfirmCardInput input, QObject* parent)
    : TimeCardStateModel(store, input.entry.id, parent), m_input(std::move(input))
{
}

// The new input must describe the same segment: requests use the id the base class took at
// construction, which is not updated here. An equal input emits nothing, so a reload without news
// causes no refresh.
void TimeConfirmCardModel::setInput(TimeConfirmCardInput input)
{
    if (input == m_input)
        return;
    m_input = std::move(input);
    emit changed();
}

void TimeConfirmCardModel::setActivityNote(const QString& note)
{
    if (note == m_note)
        return;
    m_note = note;
    emit changed();
}

std::optional<QString> TimeConfirmCardModel::appBreakdownLine() const
{
    if (!m_input.appBreakdownText || m_input.appBreakdownText->isEmpty())
        return std::nullopt;
    return m_input.appBreakdownText;
}

std::optional<QString> TimeConfirmCardModel::reviewHintLine() const
{
    if (!m_input.reviewHint || m_input.reviewHint->isEmpty() || isWaitingRestQuality())
        return std::nullopt;
    return m_input.reviewHint;
}

std::optional<QString> TimeConfirmCardModel::categoryHintLine() const
{
    // The guess decides whether the line shows at all; a suggestion without a guess still gets its
    // button but no hint.
    if (m_input.guessedDim.isEmpty() || isWaitingRestQuality())
        return std::nullopt;
    return categoryHintText(m_input.guessedDim, m_input.suggestedCategory);
}

std::optional<QString> TimeConfirmCardModel::armedNotice() const
{
    if (!isDeleteArmed() || isWaitingRestQuality())
        return std::nullopt;
    return QStringLiteral("再点一次「确认删除」才会删除这条自动捕获；点卡片可取消。");
}

std::optional<QString> TimeConfirmCardModel::suggestedButtonText() const
{
    if (!m_input.suggestedCategory)
        return std::nullopt;
    return QStringLiteral("按建议确认：") + m_input.suggestedCategory->name;
}

QString TimeConfirmCardModel::suggestedDim() const
{
    if (m_input.suggestedCategory && m_input.suggestedCategory->value_dim)
        return *m_input.suggestedCategory->value_dim;
    return m_input.guessedDim;
}

QString TimeConfirmCardModel::suggestedButtonDim() const
{
    return suggestedDim();
}

void TimeConfirmCardModel::confirmSuggested()
{
    if (!m_input.suggestedCategory)
        return;
    const QString dim = suggestedDim();
    // A typed note wins over the suggested activity. With an empty note, the suggested activity
    // "看剧" and the dimension "消遣", "看剧" is sent and a success opens the rest-quality row.
    startWith(dim, m_input.suggestedCategory->id, activityOverride(m_note, m_input.suggestedActivity),
              dim == kLeisureDim);
}

void TimeConfirmCardModel::confirmQuick(const TimeQuickConfirmAction& action)
{
    // There is no fallback here: without a note the confirmation carries no activity.
    startWith(action.dim, action.categoryId, activityOverride(m_note, std::nullopt), action.requiresRestQuality);
}

void TimeConfirmCardModel::startWith(const QString& dim, std::optional<std::int64_t> categoryId,
                                     std::optional<QString> activity, bool asksRestQuality)
{
    // The accent changes before begin() tells the view, so the working card already wears it.
    const QString previous = m_accentDim;
    m_accentDim = dim;
    if (!begin(true)) {
        // If "娱乐" is chosen while "工作" is still being sent, the accent goes from "推进" to "消遣" and
        // back; begin() emits nothing when it refuses, so the view is not told of the change.
        m_accentDim = previous;
        return;
    }
    startConfirmation(categoryId, std::move(activity), asksRestQuality);
}

TimeCardStateModel::RestQualityFollowUp TimeConfirmCardModel::restQualityFollowUp() const
{
    // The row writes the activity back with the answer; a note typed meanwhile counts.
    return {TimePendingConfirmationRules::leisureReviewDisplayName(entry()), activityOverride(m_note, std::nullopt)};
}

// No signal is needed, because the base class opens the row or finishes right after this and emits
// changed() itself. The flag is only ever raised, so a later answer without a habit does not take
// the notice away.
void TimeConfirmCardModel::confirmationAnswered(const TimeConfirmResponse& response)
{
    if (response.habit_learned.value_or(false))
        m_habitLearned = true;
}

void TimeConfirmCardModel::confirmationFailed()
{
    // An empty accent makes accentDim() return to the guess; the fail() that follows announces it.
    m_accentDim.clear();
}

void TimeConfirmCardModel::restQualityHabitLearned()
{
    m_habitLearned = true;
    // Unlike the two overrides above, this one is called straight from the row's signal with no
    // base class step after it, so it has to announce the change itself.
    emit changed();
}

} // namespace kovalt
