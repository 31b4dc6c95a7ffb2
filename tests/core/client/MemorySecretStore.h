// SPDX-License-Identifier: MIT
// A secret store in memory, for tests where the desktop's secret service is not the subject.
#pragma once

#include "platform/SecretStore.h"

#include <QObject>
#include <QTimer>

#include <map>
#include <optional>
#include <utility>

namespace kovalt::test {

class MemorySecretStore final : public SecretStore {
public:
    using Key = std::pair<QString, QString>; //!< service, account

    std::map<Key, QByteArray> items;
    //! Answer every call with Unavailable, as where no secret service runs.
    bool unavailable = false;
    //! Answer every call with Failed and this code.
    std::optional<int> failure;
    //! Answer every call with Refused, as a locked keyring whose unlock was dismissed.
    bool refused = false;
    //! Answer from the event loop instead of at once, as the real service does.
    bool answerLater = false;

    void read(const QString& service, const QString& account, Done done) override
    {
        answer(std::move(done), [=, this] {
            const auto it = items.find({service, account});
            return it == items.end() ? Result{Status::NotFound} : Result{Status::Ok, it->second};
        });
    }

    void write(const QString& service, const QString& account, const QByteArray& value, Done done) override
    {
        answer(std::move(done), [=, this] {
            items[{service, account}] = value;
            return Result{Status::Ok};
        });
    }

    void remove(const QString& service, const QString& account, Done done) override
    {
        answer(std::move(done), [=, this] {
            return items.erase({service, account}) ? Result{Status::Ok} : Result{Status::NotFound};
        });
    }

private:
    template <class F>
    void answer(Done done, F operation)
    {
        const auto run = [=, this] {
            if (unavailable)
                return done(Result{Status::Unavailable});
            if (refused)
                return done(Result{Status::Refused, {}, 9, QStringLiteral("access denied")});
            if (failure)
                return done(Result{Status::Failed, {}, *failure, QStringLiteral("injected failure")});
            done(operation());
        };
        if (answerLater)
            QTimer::singleShot(0, &m_context, run);
        else
            run();
    }

    QObject m_context;
};

} // namespace kovalt::test
