// SPDX-License-Identifier: MIT
// The owner's asset pages and the state of the owner's servers.
#include "core/client/OrvaneAPIClient.h"

namespace kovalt {

QCoro::Task<AssetsListResponse> OrvaneAPIClient::assetsList(CancelToken cancel)
{
    auto sending = request<AssetsListResponse>("GET", QStringLiteral("/assets/list"), NoBody{}, {}, Auth::Bearer,
                                               PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<AssetItem> OrvaneAPIClient::asset(QString slug, CancelToken cancel)
{
    // The slug may span several segments: "a/b" gives "/assets/a/b", with each part escaped by
    // itself. An empty part, as in "a//b", throws badURL before anything is sent. The path is then
    // already escaped, hence PercentEncoded.
    auto sending = request<AssetItem>("GET", QStringLiteral("/assets/") + pathSegments(slug), NoBody{}, {},
                                      Auth::Bearer, PathEncoding::PercentEncoded, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<ServersListResponse> OrvaneAPIClient::serversList(CancelToken cancel)
{
    auto sending = request<ServersListResponse>("GET", QStringLiteral("/servers/list"), NoBody{}, {},
                                                Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<ServersHealthResponse> OrvaneAPIClient::serversHealth(CancelToken cancel)
{
    auto sending = request<ServersHealthResponse>("GET", QStringLiteral("/servers/health"), NoBody{}, {},
                                                  Auth::Bearer, PathEncoding::Plain, std::move(cancel));
    co_return co_await std::move(sending);
}

QCoro::Task<ServerOverview> OrvaneAPIClient::serversOverview(CancelToken cancel)
{
    // This call goes through urlFor, authorize and exchange by hand because it needs the raw bytes
    // for the worker and sends over m_serversNetwork.
    QNetworkRequest request(urlFor(QStringLiteral("/servers/overview"), {}, PathEncoding::Plain));
    request.setRawHeader("Content-Type", "application/json");
    // Authorization must finish before the exchange, which takes the request over by move. The
    // returned origin travels along, so that a rejection can be tied to the token that was sent.
    TokenOrigin account = co_await authorize(request, Auth::Bearer);
    auto sending = exchange(m_serversNetwork, std::move(request), "GET", QByteArray(),
                            std::move(account), std::move(cancel));
    // The bytes stay in a local of the coroutine, so they outlive the wait for the worker below.
    const QByteArray reply = co_await std::move(sending);
    // Hundreds of hosts with their services: decoded off the GUI thread.
    auto decoding = decodeReplyOnWorker<ServerOverview>(reply);
    co_return co_await std::move(decoding);
}

} // namespace kovalt
