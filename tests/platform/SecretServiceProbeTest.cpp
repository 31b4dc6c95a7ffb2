// SPDX-License-Identifier: MIT
#include "platform/SecretServiceProbe.h"
#include "tests/support/Async.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace kovalt::test {
namespace {

//! A question that is answered only when the test says so, and counts how often it was asked.
struct HeldQuestion {
    int asked = 0;
    std::vector<SecretServiceProbe::Answer> open;

    SecretServiceProbe::Ask ask()
    {
        return [this](SecretServiceProbe::Answer answer) {
            ++asked;
            open.push_back(std::move(answer));
        };
    }
    void answer(bool running)
    {
        auto pending = std::exchange(open, {});
        for (auto& a : pending)
            a(running);
    }
};

TEST(SecretServiceProbe, AsksOnceAndRemembersTheAnswerUntilACallFails)
{
    HeldQuestion question;
    SecretServiceProbe probe(question.ask());
    std::vector<bool> answers;
    const auto record = [&](bool running) { answers.push_back(running); };

    // Callers wait without blocking: nothing is answered before the question is.
    probe.whenKnown(record);
    probe.whenKnown(record);
    EXPECT_EQ(question.asked, 1);
    EXPECT_TRUE(answers.empty());
    question.answer(true);
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));

    // Remembered: answered at once, nothing asked.
    probe.whenKnown(record);
    EXPECT_EQ(question.asked, 1);
    EXPECT_EQ(answers.size(), 3u);

    // After a failed call the next one asks again.
    probe.forget();
    probe.whenKnown(record);
    EXPECT_EQ(question.asked, 2);
    EXPECT_EQ(answers.size(), 3u);
    question.answer(false);
    EXPECT_EQ(answers, (std::vector<bool>{true, true, true, false}));
}

TEST(SecretServiceProbe, ForgettingWhileAskingWaitsForThatAnswer)
{
    HeldQuestion question;
    SecretServiceProbe probe(question.ask());
    int answered = 0;
    probe.whenKnown([&](bool) { ++answered; });
    probe.forget();
    probe.whenKnown([&](bool) { ++answered; });
    EXPECT_EQ(question.asked, 1);
    question.answer(true);
    EXPECT_EQ(answered, 2);
}

TEST(SecretServiceProbe, TheBusQuestionNeverAnswersInsideTheCall)
{
    TempHome home;
    // A bus address that nothing listens on: the question goes to a worker thread and comes back
    // through the event loop, never inside the call.
    home.setEnv("DBUS_SESSION_BUS_ADDRESS", QStringLiteral("unix:path=%1/no-bus").arg(home.path()).toUtf8());
    QObject context;
    std::optional<bool> running;
    SecretServiceProbe::askSessionBus(&context, [&](bool r) { running = r; });
    EXPECT_FALSE(running);
    ASSERT_TRUE(waitUntil([&] { return running.has_value(); }));
    EXPECT_FALSE(*running);
}

} // namespace
} // namespace kovalt::test
