// SPDX-License-Identifier: MIT
#include "tests/core/appstate/AppStateFixture.h"

namespace kovalt::test {

namespace {

// Scripts a fake backend whose answers depend on the user named in the request's token. Loads and
// the profile pass through asUser(), which refuses unknown and rejected tokens with 401 before a
// body is built. The login needs no token and takes the name from its JSON body instead. Time
// entries, the running timer and the assets carry the user's name, so a test can tell whose data
// it sees; the other loads give both users the same body.
QByteArray constant(const char* text)
{
    return QByteArray(text);
}

} // namespace

// Compared as a whole set with the paths requested, so a start-up load that is added or dropped
// must be changed here too, and a new one needs an answer in serveBackend(). The profile request
// is left out because it is sent only while the user is unknown.
const std::set<QByteArray>& AppStateTest::startupPaths()
{
    static const std::set<QByteArray> paths{
        "/finance/categories", "/finance/transactions",  "/finance/pending",     "/finance/accounts",
        "/finance/physical-assets", "/finance/financial-assets", "/finance/net-worth", "/finance/cash-flow",
        "/time/current",       "/time/list",             "/time/categories",     "/assets/list",
        "/servers/overview",   "/body/overview",         "/body/metrics/latest", "/body/targets",
        "/ddl"};
    return paths;
}

FakeServer::Handler AppStateTest::profiles()
{
    return asUser([](const QString& user) {
        // For amy this gives id 1, username "amy" and display name "AMY". The choice between 1 and
        // 2 is enough, as asUser() lets no third user through.
        const QByteArray n = user.toUtf8();
        return QByteArray(R"({"id":)") + (user == QLatin1String("amy") ? "1" : "2") + R"(,"username":")" + n +
               R"(","display_name":")" + n.toUpper() + R"("})";
    });
}

// Works on any FakeServer, such as one brought up later on another port. The handlers refer back
// to the fixture and look up its rejected names on each request, so reject() takes effect without
// scripting again.
void AppStateTest::serveBackend(FakeServer& backend)
{
    backend.on("POST", "/auth/login", [](const ReceivedRequest& r) {
        const Json body = json::parse(r.body);
        // Lower-cased first, so "Amy" signs in as amy and gets "tok-amy", the form userOf() reads
        // back. The password is not looked at; only an unknown name is refused.
        const QString name = QString::fromStdString(body.at("username").get<std::string>()).toLower();
        if (name != QLatin1String("amy") && name != QLatin1String("bob"))
            return status(401, "wrong password");
        const QByteArray n = name.toUtf8();
        return FakeReply::json(R"({"token":"tok-)" + n + R"(","user_id":1,"username":")" + n +
                               R"(","display_name":")" + n.toUpper() + R"("})");
    });
    backend.on("GET", "/auth/me", profiles());
    // The query is ignored: whichever day is asked for, the user gets this one entry, with
    // "amy的记录" or "bob的记录" as its activity.
    backend.on("GET", "/time/list", asUser([](const QString& user) {
                  const QByteArray id = user == QLatin1String("amy") ? "1" : "2";
                  return R"([{"id":)" + id + R"(,"date":"2026-03-10","start_time":"08:00","activity":")" +
                         user.toUtf8() + R"(的记录","source":"app","confirmed":1}])";
              }));
    backend.on("GET", "/time/current", asUser([](const QString& user) {
                  return R"({"active":true,"activity":")" + user.toUtf8() + R"(在忙"})";
              }));
    // The body is the same for both users but still goes through asUser(), so a rejected token is
    // refused here as well.
    backend.on("GET", "/time/categories", asUser([](const QString&) { return constant("[]"); }));
    backend.on("GET", "/assets/list", asUser([](const QString& user) {
                  return R"({"count":1,"items":[{"slug":")" + user.toUtf8() + R"(-laptop","mode":"note"}]})";
              }));
    backend.on("GET", "/servers/overview", asUser([](const QString&) { return constant(R"({"available":false})"); }));
    // The targets differ from those of /body/targets, 2000 kcal here against 1800 there, so a
    // value shows which answer it came from. The energy balance adds up: 1500 in less 2300 out is
    // -800.
    backend.on("GET", "/body/overview", asUser([](const QString&) {
                  return constant(
                      R"({"date":"2026-03-10",)"
                      R"("diet_totals":{"calories_kcal":1500,"protein_g":90,"carb_g":150,"fat_g":50,"fiber_g":20,"sodium_mg":1800},)"
                      R"("targets":{"calorie_target_kcal":2000,"protein_target_g":130,"carb_target_g":220,"fat_target_g":65,)"
                      R"("step_target":8000,"exercise_target_min":30},)"
                      R"("today_metrics":{"steps":5321,"weight_kg":72.4},"today_fitness":[],"weight_series":[],)"
                      R"("energy_balance":{"in_kcal":1500,"out_kcal":2300,"net_kcal":-800}})");
              }));
    backend.on("GET", "/body/metrics/latest",
              asUser([](const QString&) { return constant(R"({"metrics":[],"as_of":"2026-03-10T09:00:00+11:00"})"); }));
    backend.on("GET", "/body/targets", asUser([](const QString&) {
                  return constant(R"({"calorie_target_kcal":1800,"protein_target_g":120,"carb_target_g":200,)"
                                  R"("fat_target_g":60,"step_target":9000,"exercise_target_min":40})");
              }));
    backend.on("GET", "/ddl", asUser([](const QString&) { return constant(R"({"items":[]})"); }));
    // Empty lists are enough for the finance loads to end without an error.
    backend.on("GET", "/finance/categories", asUser([](const QString&) { return constant("[]"); }));
    backend.on("GET", "/finance/transactions", asUser([](const QString&) { return constant("[]"); }));
    backend.on("GET", "/finance/pending", asUser([](const QString&) { return constant(R"({"items":[],"count":0})"); }));
    backend.on("GET", "/finance/accounts", asUser([](const QString&) { return constant("[]"); }));
    backend.on("GET", "/finance/physical-assets", asUser([](const QString&) { return constant("[]"); }));
    backend.on("GET", "/finance/financial-assets", asUser([](const QString&) {
                  return constant(R"({"value":100,"currency":"AUD","updated":"2026-03-01"})");
              }));
    backend.on("GET", "/finance/net-worth", asUser([](const QString&) {
                  return constant(R"({"net_worth_aud":1,"cash_aud":1,"financial_aud":0,"physical_aud":0,"fx_cny_aud":0.21})");
              }));
    backend.on("GET", "/finance/cash-flow", asUser([](const QString&) {
                  return constant(R"({"month":"2026-03","inflow":0,"outflow":0,"net":0})");
              }));
}

} // namespace kovalt::test
