// SPDX-License-Identifier: MIT
// The states every confirmation card of one captured segment goes through: open, armed for
// deletion, working, waiting for the rest-quality answer, done. One guard serves them all: an
// action starts only while the card is neither working nor done, and the card reports itself done
// once. Requests are never called off: a success that answers after the card is gone still counts
// in the time store (its change version rises), and touches nothing else. QtCore only.
#pragma once

#include "app/time/review/cards/RestQualityRowModel.h"
#include "core/records/TimeDomainModels.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <optional>

namespace kovalt {

class TimeStore;

class TimeCardStateModel : public QObject {
    Q_OBJECT
public:
    std::int64_t entryId() const { return m_entryId; }
    bool isWorking() const { return m_working; }
    //! Confirmed or deleted: the card shows nothing.
    bool isDone() const { return m_done; }
    const std::optional<QString>& errorMessage() const { return m_error; }
    //! "确认失败：" and the message of the last failed request.
    std::optional<QString> errorLine() const;
    bool isDeleteArmed() const { return m_armed; }
    //! The rest-quality row replaces the actions; it exists exactly while this holds.
    bool isWaitingRestQuality() const { return m_restRow != nullptr; }
    RestQualityRowModel* restRow() const { return m_restRow; }

    //! The delete button: the first press arms it, the second deletes. Ignored while working.
    void pressDelete();
    //! A tap on the card: disarms when armed. True when nothing was armed and the rest-quality
    //! row is not shown, so the caller may open its editor.
    bool tap();

signals:
    void changed();
    //! A confirmation or deletion of the card began.
    void started();
    //! The card is done with its entry; emitted once per card.
    void confirmed();

protected:
    TimeCardStateModel(TimeStore& store, std::int64_t entryId, QObject* parent);

    //! True when an action may start now; then the card is working, its error cleared and, for a
    //! confirmation, disarmed.
    bool begin(bool disarm);
    //! What the rest-quality row writes back with its answer.
    struct RestQualityFollowUp {
        std::optional<QString> displayName;
        std::optional<QString> activityOverride;
    };
    //! Confirms the entry; with `asksRestQuality` a success opens the rest-quality row (as
    //! restQualityFollowUp() then says) instead of finishing.
    void startConfirmation(std::optional<std::int64_t> categoryId, std::optional<QString> activity,
                           bool asksRestQuality);
    virtual RestQualityFollowUp restQualityFollowUp() const = 0;
    //! After a successful confirmation, before the card finishes or turns to the rest row.
    virtual void confirmationAnswered(const TimeConfirmResponse&) {}
    //! After a failed confirmation, before the error shows.
    virtual void confirmationFailed() {}
    //! The rest-quality row reported a learned habit.
    virtual void restQualityHabitLearned() {}

private:
    QCoro::Task<void> sendConfirmation(std::optional<std::int64_t> categoryId, std::optional<QString> activity,
                                       bool asksRestQuality);
    QCoro::Task<void> sendDeletion();
    void openRestRow(const RestQualityFollowUp& followUp);
    void fail(const QString& message);
    //! An answer that no longer counts (the user changed): the card is idle again, silently.
    void settleQuietly();
    void finish();

    TimeStore& m_store;
    std::int64_t m_entryId;
    bool m_working = false;
    bool m_done = false;
    bool m_armed = false;
    std::optional<QString> m_error;
    RestQualityRowModel* m_restRow = nullptr;
};

} // namespace kovalt
