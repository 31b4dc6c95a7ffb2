// SPDX-License-Identifier: MIT
#pragma once

#include "core/client/CancelToken.h"
#include "core/finance/FinanceRelay.h"

#include <chrono>
#include <deque>
#include <functional>
#include <vector>

namespace kovalt::test {

//! A relay that answers from a script; an answer may wait until the test releases it.
class FakeRelay final : public FinanceRelay {
public:
    using Answer = std::function<RelayIntentResponse()>; // may throw

    QCoro::Task<bool> health() override
    {
        ++healthCalls;
        co_return healthy;
    }
    // Records the call and takes its answer before any waiting, so a test can inspect sent while
    // the call is held, and overlapping calls get their answers in the order they were made. With
    // no answers left it returns a default response.
    QCoro::Task<RelayIntentResponse> intent(QString text, QString section, std::optional<QString> model) override
    {
        sent.push_back({text, section, model});
        Answer answer = answers.empty() ? Answer([] { return RelayIntentResponse{}; }) : answers.front();
        if (!answers.empty())
            answers.pop_front();
        const std::chrono::milliseconds tick(5);
        const CancelToken never;
        // Looks again every 5 ms; setting held to false releases all waiting calls.
        while (held)
            co_await sleepFor(tick, never);
        // The answer runs only now, so one that throws does so after the release.
        co_return answer();
    }

    // Builds a successful answer that keeps its own copies of the fields.
    static Answer parsed(AnyDict fields, std::optional<QString> raw = QStringLiteral("raw"))
    {
        return [fields, raw] {
            RelayIntentResponse r;
            r.ok = true;
            r.parsed = fields;
            r.raw_result = raw;
            return r;
        };
    }

    struct Sent {
        QString text;
        QString section;
        std::optional<QString> model;
    };
    bool healthy = true;
    int healthCalls = 0;
    bool held = false;
    std::deque<Answer> answers;
    std::vector<Sent> sent;
};

} // namespace kovalt::test
