// SPDX-License-Identifier: MIT
// The diet page's today workspace: the deck's four signal tiles and its advice by the hour, and
// the quick record road from one sentence to a pending card, parsed and committed through the
// body store, one request of each kind at a time. QtCore only: colours are accents the view maps.
#pragma once

#include "app/body/BodyViewModel.h"
#include "app/body/diet/BodyDietWorkbenchCardsModel.h"
#include "app/kit/page/StoreAwait.h"
#include "core/records/BodyDomainModels.h"
#include "core/records/DietPendingModels.h"
#include "core/records/DietV2Models.h"

#include <QCoroTask>
#include <QObject>

#include <array>
#include <optional>
#include <vector>

namespace kovalt {

class BodyStore;

namespace DietToday {

//! The colour of a signal tile's detail: the body palette's intake, move and protein, or the
//! design's success and warning.
enum class Accent { Intake, Move, Protein, Success, Warning };

//! One tile of the command deck.
struct SignalTile {
    QString label;
    QString value; //!< a grouped whole number
    QString unit;
    QString detail;
    Accent accent;
};

//! Energy left (its size; over the target it says so in the move colour), protein against its
//! target, fibre and sodium.
std::array<SignalTile, 4> signalTiles(const NutritionTotals& totals, const BodyTargets& targets);

//! The daytime advice (3:00 to 20:59): the eating-out one once anything was eaten, else the ask
//! for the first record; the night rescue advice at any other hour.
QString nextActionText(int hour, const NutritionTotals& totals);
QString firstRecordAdvice();
QString eatingOutAdvice();
QString nightAdvice();

//! The sentence without white space and line breaks at either end.
QString trimmedSentence(const QString& text);
//! "缺：" and the fields joined by "、"; none without missing fields.
std::optional<QString> missingFieldsLine(const std::vector<QString>& fields);
//! The sentence in Chinese quotation marks.
QString quotedSentence(const QString& rawText);
//! Goal, breakfast, lunch and dinner, staples joined by " / ", and the default store.
std::array<DietWorkbench::Fact, 5> habitFacts(const DietHabitProfile& profile);
//! The number of the step at `index`: "1" for the first.
QString stepNumber(std::size_t index);

} // namespace DietToday

class DietTodayExecutionModel : public QObject {
    Q_OBJECT
public:
    //! Which card the preview shows: the parsed one with its actions, the dashboard's first pending
    //! one read-only, or none.
    struct Preview {
        const DietPendingCard* card = nullptr;
        bool actionable = false;
    };

    DietTodayExecutionModel(BodyStore& store, BodyScreenContext context = {}, QObject* parent = nullptr);

    // ---- inputs from the page ----
    //! The viewed day (today) and its loaded diet: none when the store holds no day of that date,
    //! which the deck counts as nothing eaten.
    void setDay(const QString& date, const DietDay* day, const BodyTargets& targets);
    //! The merged dashboard of the day: only its first pending card, first rescue plan and habit
    //! profile are kept.
    void setDashboard(const DietDashboardV2& dashboard);

    const QString& date() const { return m_date; }
    const NutritionTotals& totals() const { return m_totals; }
    const BodyTargets& targets() const { return m_targets; }
    std::array<DietToday::SignalTile, 4> tiles() const { return DietToday::signalTiles(m_totals, m_targets); }
    //! The advice for the clock's hour now, in the page's zone.
    QString nextActionText() const;
    int hour() const;

    const std::optional<DietRescuePlan>& rescuePlan() const { return m_rescue; }
    const DietHabitProfile& habitProfile() const { return m_habits; }
    Preview preview() const;

    // ---- the quick record ----
    const QString& quickText() const { return m_quickText; }
    void setQuickText(const QString& text);
    //! The sentence holds more than white space and line breaks.
    bool hasSentence() const { return !DietToday::trimmedSentence(m_quickText).isEmpty(); }
    bool canSubmit() const { return hasSentence() && !m_parse.busy(); }
    const std::optional<DietPendingCard>& parsedCard() const { return m_parsedCard; }
    bool isParsing() const { return m_parse.busy(); }
    bool isCommitting() const { return m_commit.busy(); }
    //! The message of the newest parse or commit that failed; none once another starts.
    const std::optional<QString>& quickError() const { return m_parse.error() ? m_parse.error() : m_commit.error(); }

    //! Sends the trimmed sentence to be parsed; nothing for a blank one or while a parse runs.
    void submit();
    //! Commits the parsed card; nothing without one or while a commit runs.
    void confirm();
    //! Drops the parsed card and the message, without a request.
    void clear();

    QCoro::Task<void> parseQuickRecord();
    QCoro::Task<void> commitQuickRecord();

signals:
    void changed();

private:
    BodyStore& m_store;
    BodyScreenContext m_context;
    QString m_date;
    NutritionTotals m_totals;
    BodyTargets m_targets = BodyTargets::defaults();
    std::optional<DietPendingCard> m_dashboardCard;
    std::optional<DietRescuePlan> m_rescue;
    DietHabitProfile m_habits;

    QString m_quickText;
    std::optional<DietPendingCard> m_parsedCard;
    // Each starts by taking the other's message away, so one message at most is shown.
    Submit m_parse{[this] { emit changed(); }};
    Submit m_commit{[this] { emit changed(); }};
};

} // namespace kovalt
