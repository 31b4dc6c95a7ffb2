// SPDX-License-Identifier: MIT
// The body pages' models over one body store and a scripted server, on Monday 9 March 2026 where
// the device is (UTC in tests; Melbourne is already at the 10th): diet rows and workouts as JSON,
// and routes for everything a page or a change of today asks besides what a test scripts.
#pragma once

#include "app/body/BodyViewModel.h"
#include "core/body/BodyStore.h"
#include "tests/core/store/StoreFixture.h"

#include <QUrlQuery>

#include <nlohmann/json.hpp>

namespace kovalt::test {

class BodyPagesBackend : public StoreTest {
protected:
    using Json = nlohmann::json;

    static inline const QString kToday = QStringLiteral("2026-03-09");
    //! The fitness page's week and its streak's first day.
    static inline const QString kMonday = QStringLiteral("2026-03-09");
    static inline const QString kStreakFrom = QStringLiteral("2026-02-08");

    BodyPagesBackend()
    {
        server.on("GET", "/body/diet/dashboard", FakeReply::json(R"({"detail":"not here"})", 404));
        server.on("GET", "/body/overview", FakeReply::json(QByteArray::fromStdString(overview().dump())));
        server.on("GET", "/body/metrics/latest",
                  FakeReply::json(R"({"metrics":[{"id":7,"date":"2026-03-09","metric_type":"weight_kg","value":72,)"
                                  R"("unit":"kg","source":"manual","recorded_at":"2026-03-09T01:00:00Z"}],"as_of":"x"})"));
        server.on("GET", "/body/metrics/series", FakeReply::json(R"({"metric_type":"weight_kg","unit":"kg","points":[]})"));
        server.on("GET", "/body/targets", FakeReply::json(QByteArray::fromStdString(overview()["targets"].dump())));
        server.on("GET", "/body/fitness/summary", FakeReply::json(summary(0)));
    }

    BodyScreenContext screen() { return BodyScreenContext{&clock}; }

    static Json dietRow(std::int64_t id, const char* food, double kcal, const char* meal = "lunch")
    {
        return Json{{"id", id},          {"date", kToday.toStdString()}, {"meal", meal},         {"food_name", food},
                    {"calories_kcal", kcal}, {"source", "manual"},        {"created_at", "2026-03-09T01:00:00Z"}};
    }
    //! The day as the backend sends it, its totals adding up its entries.
    static QByteArray dietDay(const Json& entries)
    {
        double kcal = 0;
        for (const Json& e : entries)
            kcal += e["calories_kcal"].get<double>();
        const Json day{{"date", kToday.toStdString()},
                       {"entries", entries},
                       {"totals", {{"calories_kcal", kcal}, {"protein_g", 0}, {"carb_g", 0}, {"fat_g", 0}, {"fiber_g", 0}, {"sodium_mg", 0}}}};
        return QByteArray::fromStdString(day.dump());
    }
    static Json workout(std::int64_t id, const char* type, double minutes, const char* date = "2026-03-09")
    {
        return Json{{"id", id},        {"date", date},       {"workout_type", type},
                    {"duration_min", minutes}, {"source", "manual"}, {"created_at", "2026-03-09T02:00:00Z"}};
    }
    static QByteArray summary(std::int64_t count)
    {
        return R"({"total_min":)" + QByteArray::number(count * 30) + R"(,"total_count":)" + QByteArray::number(count) +
               R"(,"days":[],"by_type":[]})";
    }
    static QByteArray text(const Json& j) { return QByteArray::fromStdString(j.dump()); }
    //! A query item of a request.
    static QString queryItem(const ReceivedRequest& r, const char* key)
    {
        return QUrlQuery(QString::fromUtf8(r.query)).queryItemValue(QString::fromLatin1(key));
    }
    std::size_t count(const QByteArray& method, const QByteArray& path) const { return requestsTo(method, path).size(); }

    BodyStore store{context()};

private:
    static Json overview()
    {
        return Json{{"date", kToday.toStdString()},
                    {"diet_totals", {{"calories_kcal", 0}, {"protein_g", 0}, {"carb_g", 0}, {"fat_g", 0}, {"fiber_g", 0}, {"sodium_mg", 0}}},
                    {"targets",
                     {{"calorie_target_kcal", 2000},
                      {"protein_target_g", 130},
                      {"carb_target_g", 220},
                      {"fat_target_g", 65},
                      {"step_target", 8000},
                      {"exercise_target_min", 30}}},
                    {"today_metrics", Json::object()},
                    {"today_fitness", Json::array()},
                    {"weight_series", Json::array()},
                    {"energy_balance", {{"in_kcal", 0}, {"out_kcal", 0}, {"net_kcal", 0}}}};
    }
};

} // namespace kovalt::test
