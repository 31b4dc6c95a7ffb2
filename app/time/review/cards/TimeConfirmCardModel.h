// SPDX-License-Identifier: MIT
// The card of one captured segment that the rules do not class as away from the screen: its
// texts, the suggested and the seven quick confirmations, the note that becomes the activity, the
// two-click deletion and the hand-off to the rest-quality row after a leisure confirmation.
// QtCore only; the view picks colours for the dimensions it names.
#pragma once

#include "app/time/review/cards/TimeCardStateModel.h"
#include "core/records/Models.h"
#include "core/time/TimeReviewGroups.h"

#include <optional>
#include <vector>

namespace kovalt {

namespace TimePendingConfirmationRules {
class ReviewContext;
}

//! A fixed quick confirmation. The category ids are the backend's, sent without a look-up.
struct TimeQuickConfirmAction {
    QString label;
    std::int64_t categoryId = 0;
    QString dim; //!< the value dimension that colours the button and the card
    bool requiresRestQuality = false;

    //! "工作", "学习", "学校", "杂务", "社交", "休息", "娱乐" (only "娱乐" asks for the rest quality).
    static const std::vector<TimeQuickConfirmAction>& all();
};

//! The hint line: "建议：<name> · <dim>" (" · 确认后可标注状态" after "消遣") for a suggestion,
//! whose own non-empty dimension wins over the guessed one; else "推测：<guessed>", or
//! "推测：消遣 · 确认后可标注状态".
QString categoryHintText(const QString& guessedDim, const std::optional<TimeCategory>& suggested);
//! The note trimmed of white space and line breaks when that leaves text, else `fallback`.
std::optional<QString> activityOverride(const QString& note, const std::optional<QString>& fallback);
//! "10:00 – 11:05", or "10:00 – 进行中" while the segment runs.
QString segmentTimeRangeText(const TimeEntry& entry);
//! The duration chip's text; none without a duration.
std::optional<QString> segmentDurationText(const TimeEntry& entry);

//! What the caller knows of the segment besides the entry itself.
struct TimeConfirmCardInput {
    TimeEntry entry;
    QString guessedDim; //!< empty when the rules guess nothing
    std::optional<TimeCategory> suggestedCategory;
    std::optional<QString> suggestedActivity;
    std::optional<QString> appBreakdownText;
    std::optional<QString> reviewHint;

    //! A review card's input: the rules' guess and suggestions over everything pending (`review`),
    //! the application breakdown and the review hint.
    static TimeConfirmCardInput forReview(const TimeEntry& entry, const TimePendingConfirmationRules::ReviewContext& review);

    bool operator==(const TimeConfirmCardInput&) const = default;
};

class TimeConfirmCardModel final : public TimeCardStateModel {
    Q_OBJECT
public:
    TimeConfirmCardModel(TimeStore& store, TimeConfirmCardInput input, QObject* parent = nullptr);

    const TimeConfirmCardInput& input() const { return m_input; }
    //! What the caller knows now (categories that arrived late, a new guess or hint) for the same
    //! segment; the note, the armed deletion and a confirmation under way stay.
    void setInput(TimeConfirmCardInput input);
    const TimeEntry& entry() const { return m_input.entry; }

    //! The dimension that colours the card: the one chosen while a confirmation runs, else the guess.
    QString accentDim() const { return m_accentDim.isEmpty() ? m_input.guessedDim : m_accentDim; }
    const QString& activityNote() const { return m_note; }
    //! Kept exactly as typed.
    void setActivityNote(const QString& note);
    bool habitLearned() const { return m_habitLearned; }

    // ---- what shows -------------------------------------------------------------------------
    QString timeRangeText() const { return segmentTimeRangeText(entry()); }
    std::optional<QString> durationText() const { return segmentDurationText(entry()); }
    //! The applications line, when there is one.
    std::optional<QString> appBreakdownLine() const;
    //! The caller's warning, unless empty or the rest-quality row shows.
    std::optional<QString> reviewHintLine() const;
    //! categoryHintText() while something is guessed and the rest-quality row is not shown.
    std::optional<QString> categoryHintLine() const;
    //! "再点一次「确认删除」…" while armed and the rest-quality row is not shown.
    std::optional<QString> armedNotice() const;
    //! "按建议确认：<name>"; none without a suggestion.
    std::optional<QString> suggestedButtonText() const;
    //! The dimension that colours the suggestion button: the category's own when present (even
    //! empty), else the guess.
    QString suggestedButtonDim() const;

    // ---- actions ----------------------------------------------------------------------------
    void confirmSuggested();
    void confirmQuick(const TimeQuickConfirmAction& action);

private:
    //! The suggestion's own dimension when present, even empty; else the guess.
    QString suggestedDim() const;
    void startWith(const QString& dim, std::optional<std::int64_t> categoryId, std::optional<QString> activity,
                   bool asksRestQuality);
    RestQualityFollowUp restQualityFollowUp() const override;
    void confirmationAnswered(const TimeConfirmResponse& response) override;
    void confirmationFailed() override;
    void restQualityHabitLearned() override;

    TimeConfirmCardInput m_input;
    QString m_accentDim;
    QString m_note;
    bool m_habitLearned = false;
};

} // namespace kovalt
