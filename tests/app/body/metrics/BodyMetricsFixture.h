// SPDX-License-Identifier: MIT
// The metrics screens over a scripted server: a quiet day, the latest samples and the series of
// each key as the test sets them, and the requests they caused.
#pragma once

#include "app/body/BodyViewModel.h"
#include "app/kit/theme/Theme.h"
#include "tests/app/Screenshots.h"
#include "tests/app/login/AccountScreenFixture.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLocale>
#include <QTimeZone>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>

namespace kovalt::test {

// Gives the tests a scripted server to put the body screens on, with a fixed day, a fixed time
// zone and a signed-in user. The constructor registers a reply for each route the screens load
// from. The latest samples are one whole reply that serveLatest swaps, while series replies sit in
// a map by key that a single handler consults on each request. A test can therefore change an
// answer between two loads of the same screen. What the screens asked is read back afterwards from
// the server's list of requests. Derived fixtures hold the screen and must drop it before this
// base goes.
class BodyMetricsBackend : public FakeBackendTest {
protected:
    using Json = nlohmann::json;

    BodyMetricsBackend()
    {
        // The grid's texts are compared literally, as in "12,345", so digit grouping must not
        // depend on the machine's locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        await(credentials.storeUser(QStringLiteral("owner"), QStringLiteral("token-owner"), QStringLiteral("林知远"), true));
        clock.set(QDateTime(QDate(2025, 3, 5), QTime(12, 0), melbourne()));
        connectTo(server.baseUrl());
        server.on("GET", "/body/overview", FakeReply::json(quietDay().dump().c_str()));
        server.on("GET", "/body/targets", FakeReply::json(quietDay()["targets"].dump().c_str()));
        serveLatest(Json::array());
        // The answer is looked up when a request arrives, so serveSeries takes effect on the next
        // request without registering the route again. Only the key is read: the same points come
        // back whatever days were asked.
        server.on("GET", "/body/metrics/series", [this](const ReceivedRequest& r) {
            const QUrlQuery query(QString::fromUtf8(r.query));
            const std::string key = query.queryItemValue(QStringLiteral("metric_type")).toStdString();
            // Held until the reply has been returned, so a serveSeries call cannot replace the
            // entry while it is being read.
            std::lock_guard lock(m_mutex);
            const auto found = m_series.find(key);
            // A key no test has set gets an empty series instead of an error, so a filled cell
            // without a script still loads.
            if (found == m_series.end())
                return FakeReply::json(seriesBody(key, Json::array()).dump().c_str());
            return found->second;
        });
    }
    ~BodyMetricsBackend() override
    {
        // Theme and default locale belong to the whole process and would leak into the next test.
        Theme::shared().setOverride(Appearance::Light);
        QLocale::setDefault(QLocale::c());
    }

    static QTimeZone melbourne() { return QTimeZone(QByteArrayLiteral("Australia/Melbourne")); }
    // Points at the fixture's own clock, so the context is good for as long as the fixture lives,
    // and a later clock.set reaches whoever holds it.
    BodyScreenContext context() { return BodyScreenContext{&clock, melbourne()}; }

    static Json quietDay()
    {
        return Json{{"date", "2025-03-05"},
                    {"diet_totals",
                     {{"calories_kcal", 0}, {"protein_g", 0}, {"carb_g", 0}, {"fat_g", 0}, {"fiber_g", 0}, {"sodium_mg", 0}}},
                    {"targets",
                     {{"calorie_target_kcal", 2000},
                      {"protein_target_g", 140},
                      {"carb_target_g", 230},
                      {"fat_target_g", 70},
                      {"step_target", 9000},
                      {"exercise_target_min", 40}}},
                    {"today_metrics", Json::object()},
                    {"today_fitness", Json::array()},
                    {"weight_series", Json::array()},
                    {"energy_balance", {{"in_kcal", 0}, {"out_kcal", 0}, {"net_kcal", 0}}}};
    }
    static Json metricJson(int id, const char* key, double value, const char* unit = "")
    {
        return Json{{"id", id},     {"date", "2025-03-05"}, {"metric_type", key},
                    {"value", value}, {"unit", unit},         {"source", "health"},
                    {"recorded_at", "2025-03-05T21:00:00Z"}};
    }
    static Json seriesBody(const std::string& key, const Json& points)
    {
        return Json{{"metric_type", key}, {"unit", ""}, {"points", points}};
    }
    //! Points on consecutive days of March 2025.
    static Json points(std::initializer_list<double> values)
    {
        // An explicit array, so that no values give [] and not null.
        Json out = Json::array();
        // points({70, 71}) gives 70 on 2025-03-01 and 71 on 2025-03-02. The dates stay in March
        // 2025 even where a test moves the clock.
        QDate day(2025, 3, 1);
        for (const double v : values) {
            out.push_back({{"date", day.toString(Qt::ISODate).toStdString()}, {"value", v}});
            day = day.addDays(1);
        }
        return out;
    }

    // Replaces the route's former reply. A delay keeps the load open long enough for a test to
    // look at the busy state.
    void serveLatest(const Json& metrics, std::chrono::milliseconds delay = {})
    {
        FakeReply reply = FakeReply::json(Json{{"metrics", metrics}, {"as_of", "2025-03-05"}}.dump().c_str());
        reply.delay = delay;
        server.on("GET", "/body/metrics/latest", reply);
    }
    void serveSeries(const std::string& key, FakeReply reply)
    {
        std::lock_guard lock(m_mutex);
        // Assigns over an existing entry, so the last call for a key wins; a plain insert would
        // keep the first answer.
        m_series.insert_or_assign(key, std::move(reply));
    }
    void serveSeries(const std::string& key, const Json& points)
    {
        // Takes no lock here: the overload called does, and std::mutex must not be locked twice by
        // one thread.
        serveSeries(key, FakeReply::json(seriesBody(key, points).dump().c_str()));
    }

    //! The series requests received, as "key from to".
    QStringList seriesAsked() const
    {
        // Failed and superseded requests count too. One entry reads "weight_kg 2024-05-04
        // 2024-05-10".
        QStringList asked;
        for (const ReceivedRequest& r : server.requests()) {
            if (r.path != "/body/metrics/series")
                continue;
            const QUrlQuery query(QString::fromUtf8(r.query));
            asked << query.queryItemValue(QStringLiteral("metric_type")) + u' ' + query.queryItemValue(QStringLiteral("from")) +
                    u' ' + query.queryItemValue(QStringLiteral("to"));
        }
        return asked;
    }
    std::vector<ReceivedRequest> requestsTo(const QByteArray& method, const QByteArray& path) const
    {
        std::vector<ReceivedRequest> found;
        for (const ReceivedRequest& r : server.requests()) {
            if (r.method == method && r.path == path)
                found.push_back(r);
        }
        return found;
    }

    static QString bannerText(QWidget* banner)
    {
        // The search goes through nested children and includes hidden labels. The bar between
        // texts keeps a match from running across two labels.
        QStringList texts;
        for (QLabel* label : banner->findChildren<QLabel*>())
            texts << label->text();
        return texts.join(u'|');
    }
    static QAbstractButton* buttonIn(QWidget* widget, const QString& text)
    {
        // The text must match exactly. The result is null when no button has it, so callers assert
        // before clicking.
        for (QAbstractButton* b : widget->findChildren<QAbstractButton*>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }
    static void shots(QWidget* widget, const QString& name, QSize size)
    {
        for (const bool dark : {false, true})
            screenshot(widget, QStringLiteral("body"), name + (dark ? QStringLiteral("-dark") : QStringLiteral("-light")),
                       {dark, 1.0, size});
        // Leaves the light theme in place for the rest of the test, whichever picture came last.
        Theme::shared().setOverride(Appearance::Light);
    }

private:
    // Guards m_series, which the series handler reads while a test may be rewriting it.
    std::mutex m_mutex;
    std::map<std::string, FakeReply> m_series;
};

} // namespace kovalt::test
