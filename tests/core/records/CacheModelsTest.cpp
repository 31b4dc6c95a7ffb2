// SPDX-License-Identifier: MIT
#include "core/records/CacheModels.h"
#include "core/records/Models.h"

#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

namespace kovalt {
namespace {

TEST(CachedTransaction, ConvertsFromARow)
{
    // The check of lastSyncedAt against clock.now() needs a clock that stands still between the
    // conversion and the check, which a system clock would not do.
    test::TestClock clock;
    // The date is deliberately not in ISO form, to show that the conversion copies the text
    // without parsing it. The two descriptions differ by their outer spaces, so the check of desc
    // also proves that it comes from description and not from description_cn.
    const auto full = decode<Transaction>(R"({"id": 5, "date": "05/03/2024", "amount": -12.5, "amount_aud": 3,
        "currency": "CNY", "fx_rate": 0.21, "category": "餐饮", "spender": "split", "description": " 午饭 ",
        "description_cn": "午饭", "confirmation_status": "confirmed", "owner": "shared"})");
    const CachedTransaction a(full, clock);
    EXPECT_EQ(a.id, 5);
    EXPECT_EQ(a.date, "05/03/2024");
    EXPECT_EQ(a.amount, -12.5);
    EXPECT_EQ(a.currency, "CNY");
    EXPECT_EQ(a.category, QStringLiteral("餐饮"));
    EXPECT_EQ(a.spender, "split");
    EXPECT_EQ(a.desc, QStringLiteral(" 午饭 ")); // copied untrimmed
    EXPECT_EQ(a.confirmationStatus, "confirmed");
    EXPECT_EQ(a.lastSyncedAt, clock.now());

    const auto bare = decode<Transaction>(R"({"id": 6, "date": "2024-03-05", "amount": 0})");
    // The clock moves on before each of the next two conversions: b is stamped at 90 seconds and
    // again at 120, which gives the 30 seconds between them although both come from the same row.
    clock.advance(90);
    const CachedTransaction b(bare, clock);
    EXPECT_FALSE(b.currency || b.category || b.spender || b.desc || b.confirmationStatus);
    clock.advance(30);
    const CachedTransaction again(bare, clock);
    EXPECT_EQ(again.id, b.id);
    EXPECT_EQ(b.lastSyncedAt.secsTo(again.lastSyncedAt), 30); // each conversion has its own moment
}

TEST(CachedTimeEntry, ConvertsFromAnEntry)
{
    test::TestClock clock;
    // duration_min is a whole number here but is held as a double, hence the comparison with 60.0.
    const auto full = decode<TimeEntry>(R"({"id": 9, "date": "2026-03-09", "start_time": "09:00",
        "end_time": "10:00", "duration_min": 60, "activity": "写代码", "category_id": 3, "source": "tarnix",
        "confirmed": 7, "raw_note": "{}", "rest_quality": "lost", "place": "home"})");
    const CachedTimeEntry e(full, clock);
    EXPECT_EQ(e.id, 9);
    EXPECT_EQ(e.date, "2026-03-09");
    EXPECT_EQ(e.startTime, "09:00");
    EXPECT_EQ(e.endTime, "10:00");
    EXPECT_EQ(e.durationMin, 60.0);
    EXPECT_EQ(e.activity, QStringLiteral("写代码"));
    EXPECT_EQ(e.categoryID, 3);
    EXPECT_EQ(e.source, "tarnix");
    EXPECT_EQ(e.confirmed, 7); // not narrowed to a flag
    EXPECT_EQ(e.lastSyncedAt, clock.now());

    const auto bare = decode<TimeEntry>(
        R"({"id": 10, "date": "2026-03-09", "start_time": "11:00", "activity": "a", "source": "app", "confirmed": 0})");
    const CachedTimeEntry b(bare, clock);
    EXPECT_FALSE(b.endTime || b.durationMin || b.categoryID);
}

TEST(CacheSchema, ListsTheThreeModelsWithTheirAttributes)
{
    // The schema takes its time defaults from the clock it is given. This clock is not advanced in
    // the test, so the one value of now fits lastSyncedAt and createdAt alike.
    test::TestClock clock;
    const QDateTime now = clock.now();
    struct Case {
        const char* model;
        std::vector<CacheAttribute> attributes;
    };
    // Without a value the QVariant stays invalid, which stands for an attribute with no default;
    // QString() gives a valid variant that holds an empty text. The final false is the flag that
    // only the two id rows set to true.
    const auto plain = [](const char* name, QVariant value = {}) {
        return CacheAttribute{QString::fromLatin1(name), QString::fromLatin1(name), std::move(value), false};
    };
    // The order of the models and of their attributes is part of the check, since both are
    // compared by index. Whole-number defaults are spelled qint64(0) because a plain 0 would make
    // a variant of type int.
    const Case expected[] = {
        {"CachedTransaction",
         {{"id", "id", {}, true}, plain("date", QString()), plain("amount", 0.0), plain("currency"),
          plain("category"), plain("spender"), plain("desc"), plain("confirmationStatus"),
          plain("lastSyncedAt", now)}},
        {"CachedTimeEntry",
         {{"id", "id", {}, true}, plain("date", QString()), plain("startTime", QString()), plain("endTime"),
          plain("durationMin"), plain("activity", QString()), plain("categoryID"), plain("source", QString()),
          plain("confirmed", qint64(0)), plain("lastSyncedAt", now)}},
        {"OutboxItem",
         {plain("endpoint", QString()), plain("method", QStringLiteral("POST")), plain("bodyJSON", QString()),
          plain("createdAt", now), plain("attempts", qint64(0)), plain("lastError")}},
    };
    const auto& models = CacheSchema::models();
    // This has to be an ASSERT: the loop runs over the actual models and would read past the end
    // of expected if there were more of them.
    ASSERT_EQ(models.size(), std::size(expected));
    for (std::size_t i = 0; i < models.size(); ++i) {
        SCOPED_TRACE(expected[i].model);
        EXPECT_EQ(models[i].name, expected[i].model);
        const auto attributes = models[i].schema(clock);
        // Guards the inner index in the same way. A mismatch ends the whole test, so the models
        // after this one are not compared.
        ASSERT_EQ(attributes.size(), expected[i].attributes.size());
        for (std::size_t a = 0; a < attributes.size(); ++a) {
            SCOPED_TRACE(attributes[a].name.toStdString());
            EXPECT_EQ(attributes[a], expected[i].attributes[a]);
        }
    }
    EXPECT_EQ(&CacheSchema::models(), &models); // built once
}

} // namespace
} // namespace kovalt
