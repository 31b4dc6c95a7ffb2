// SPDX-License-Identifier: MIT
// The diet log, estimates, the diet workbench, parsed pending cards, foods and meal templates.
#include "core/client/OrvaneAPIClient.h"

#include <QPointer>

namespace kovalt {

namespace {

// Coroutines for the endpoints under /body/diet: each sets out a path, query and body, hands them
// to a request helper and gives the caller the decoded reply. Integer ids go through dietEntryPath
// and travel as Plain paths, while string ids are escaped with pathSegment and marked
// PercentEncoded. bodyDietDashboard is the one with state: it keeps the last decoded dashboard and
// its body hash in m_lastDashboard, so an identical body need not be decoded again.
QString dietEntryPath(std::int64_t id)
{
    return QStringLiteral("/body/diet/") + QString::number(id);
}

// With no date the query stays empty and the parameter is left out altogether. A date that is set
// but empty still adds the "date" key.
QueryItems optionalDate(const std::optional<QString>& date)
{
    QueryItems query;
    if (date)
        query[QStringLiteral("date")] = *date;
    return query;
}

} // namespace

// Without a date the request names no day, so the choice is the server's.
QCoro::Task<DietDay> OrvaneAPIClient::bodyDiet(std::optional<QString> date, CancelToken cancel)
{
    // Starting the request is a statement of its own, so its temporaries, such as NoBody{}, are
    // gone before the co_await can suspend. The other calls here keep the same two steps.
    auto sending = request<DietDay>("GET", QStringLiteral("/body/diet"), NoBody{}, optionalDate(date),
                                    Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Both bounds are required and sent exactly as given, unlike the optional date of bodyDiet.
QCoro::Task<DietSummary> OrvaneAPIClient::bodyDietSummary(QString from, QString to, CancelToken cancel)
{
    QueryItems query{{QStringLiteral("from"), std::move(from)}, {QStringLiteral("to"), std::move(to)}};
    auto sending = request<DietSummary>("GET", QStringLiteral("/body/diet/summary"), NoBody{}, std::move(query),
                                        Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Posts to the path that bodyDiet reads. The reply is the entry as the server answers it, so take
// the id for later updates from there, not from the request.
QCoro::Task<DietEntry> OrvaneAPIClient::bodyCreateDiet(CreateDietRequest body, CancelToken cancel)
{
    auto sending = request<DietEntry>("POST", QStringLiteral("/body/diet"), std::move(body), {}, Auth::Bearer,
                                      PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Answers with a DietEstimate, not a DietEntry, so there is no entry id here to update or delete.
QCoro::Task<DietEstimate> OrvaneAPIClient::bodyEstimateDiet(DietEstimateRequest body, CancelToken cancel)
{
    auto sending = request<DietEstimate>("POST", QStringLiteral("/body/diet/estimate"), std::move(body), {},
                                         Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Id 42 gives PATCH /body/diet/42. Decimal digits need no escaping, which is why the path can stay
// Plain.
QCoro::Task<DietEntry> OrvaneAPIClient::bodyUpdateDiet(std::int64_t id, UpdateDietRequest body, CancelToken cancel)
{
    auto sending = request<DietEntry>("PATCH", dietEntryPath(id), std::move(body), {}, Auth::Bearer,
                                      PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<GenericOK> OrvaneAPIClient::bodyDeleteDiet(std::int64_t id, CancelToken cancel)
{
    auto sending = request<GenericOK>("DELETE", dietEntryPath(id), NoBody{}, {}, Auth::Bearer, PathEncoding::Plain,
                                      std::move(cancel));
    co_return co_await std::move(sending);
}

// Gives either a freshly decoded dashboard or a copy of the held one. The cache has one slot and
// is matched by body hash, not by date, so a different day with a different body replaces it.
QCoro::Task<DietDashboardV2> OrvaneAPIClient::bodyDietDashboard(std::optional<QString> date, CancelToken cancel)
{
    // A day with the food library of thousands of foods: decoded off the GUI thread, and not again
    // when it is the body decoded last.
    QPointer<OrvaneAPIClient> self(this);
    // Copied before the first suspension: the copy shares ownership of the dashboard, so it stays
    // valid even if another call replaces m_lastDashboard or the client is destroyed meanwhile.
    const DecodedDashboard held = m_lastDashboard;
    // The hash is passed on only when there is a dashboard to go with it. That makes the
    // dereference of held.value below valid, since without a hash no body can count as unchanged.
    const std::optional<std::size_t> heldHash = held.value ? std::optional(held.bodyHash) : std::nullopt;
    auto sending = getOnWorkerUnlessUnchanged<DietDashboardV2>(QStringLiteral("/body/diet/dashboard"),
                                                               optionalDate(date), heldHash, std::move(cancel));
    UnlessUnchanged<DietDashboardV2> read = co_await std::move(sending);
    // No value means the body matched heldHash, so the answer is copied from the held dashboard,
    // which others may still share.
    if (!read.value)
        co_return *held.value;
    // The client may have gone during the decode: the answer is still the caller's.
    if (self)
        m_lastDashboard = {read.bodyHash, std::make_shared<const DietDashboardV2>(*read.value)};
    // Moving has to come last: the cache was filled with a copy of this value just above.
    co_return std::move(*read.value);
}

// Yields a pending card instead of a diet entry; bodyCommitDietPending is the call that takes a
// pending id and returns a DietEntry.
QCoro::Task<DietPendingCard> OrvaneAPIClient::bodyParseDiet(DietParseRequest body, CancelToken cancel)
{
    auto sending = request<DietPendingCard>("POST", QStringLiteral("/body/diet/parse"), std::move(body), {},
                                            Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<DietFoodItem> OrvaneAPIClient::bodyParseDietLabel(DietLabelParseRequest body, CancelToken cancel)
{
    auto sending = request<DietFoodItem>("POST", QStringLiteral("/body/diet/label-parse"), std::move(body), {},
                                         Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<std::vector<DietFoodItem>> OrvaneAPIClient::bodyDietFoods(CancelToken cancel)
{
    auto sending = request<std::vector<DietFoodItem>>("GET", QStringLiteral("/body/diet/foods"), NoBody{}, {},
                                                      Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<DietFoodItem> OrvaneAPIClient::bodyCreateDietFood(DietFoodItemRequest body, CancelToken cancel)
{
    auto sending = request<DietFoodItem>("POST", QStringLiteral("/body/diet/foods"), std::move(body), {},
                                         Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

// Takes the same request type as bodyCreateDietFood, but with PATCH and the food's string id in
// the path.
QCoro::Task<DietFoodItem> OrvaneAPIClient::bodyUpdateDietFood(QString id, DietFoodItemRequest body,
                                                              CancelToken cancel)
{
    // Escaping keeps the id within one segment: "a/b" becomes "a%2Fb". PercentEncoded must go with
    // it, as it marks the path as already escaped.
    auto sending = request<DietFoodItem>("PATCH", QStringLiteral("/body/diet/foods/") + pathSegment(id),
                                         std::move(body), {}, Auth::Bearer, PathEncoding::PercentEncoded,
                                         std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<std::vector<DietMealTemplate>> OrvaneAPIClient::bodyDietTemplates(CancelToken cancel)
{
    auto sending = request<std::vector<DietMealTemplate>>("GET", QStringLiteral("/body/diet/templates"),
                                                          NoBody{}, {}, Auth::Bearer, PathEncoding::Plain,
                                                          std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<DietMealTemplate> OrvaneAPIClient::bodyCreateDietTemplate(DietMealTemplateRequest body,
                                                                      CancelToken cancel)
{
    auto sending = request<DietMealTemplate>("POST", QStringLiteral("/body/diet/templates"), std::move(body), {},
                                             Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<DietMealTemplate> OrvaneAPIClient::bodyUpdateDietTemplate(QString id, DietMealTemplateRequest body,
                                                                      CancelToken cancel)
{
    // The id is escaped and flagged in the same way as in bodyUpdateDietFood; change pathSegment
    // and PercentEncoded only together.
    auto sending = request<DietMealTemplate>("PATCH", QStringLiteral("/body/diet/templates/") + pathSegment(id),
                                             std::move(body), {}, Auth::Bearer, PathEncoding::PercentEncoded,
                                             std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<DietEntry> OrvaneAPIClient::bodyCommitDietPending(QString id, DietPendingCommitRequest body,
                                                              CancelToken cancel)
{
    // Only the id is escaped, so the slash of "/commit" remains a separator: id "7" gives
    // /body/diet/pending/7/commit.
    auto sending = request<DietEntry>(
    "POST", QStringLiteral("/body/diet/pending/") + pathSegment(id) + QStringLiteral("/commit"), std::move(body),
    {}, Auth::Bearer, PathEncoding::PercentEncoded, std::move(cancel));
    co_return co_await std::move(sending);
}

} // namespace kovalt
