// SPDX-License-Identifier: MIT
// The chat store and the server's copy of its session: merge by message id (the server's copy
// wins), upload what the server lacks, rebuild the conversation when the merged list changed.
#include "core/chat/KovaltChatStore.h"

#include "core/chat/ChatSyncEncoding.h"
#include "core/client/OrvaneAPIClient.h"

#include <algorithm>
#include <set>

namespace kovalt {

namespace {

constexpr std::int64_t kServerMessageLimit = 400;

QString signatureOf(const std::vector<ChatMessageDTO>& sorted)
{
    if (sorted.empty())
        return QStringLiteral("0||");
    return QString::number(sorted.size()) + QLatin1Char('|') + sorted.back().id + QLatin1Char('|') + sorted.back().ts;
}

QCoro::Task<void> upload(OrvaneAPIClient* client, QString sessionId, ChatMessageCreate message)
{
    try {
        co_await client->chatPostMessage(sessionId, message);
    } catch (...) {
        // Retried by the next sync until the server lists the message.
    }
}

} // namespace

QCoro::Task<std::vector<ChatMessageDTO>> KovaltChatStore::localMessageDTOs() const
{
    // Held by the frame: the store may be gone when the read ends.
    const std::shared_ptr<SessionRowQueue> rows = m_rows;
    const QDateTime at = now();
    std::vector<ChatMessageCreate> messages = co_await rows->writer().readMessages(at);
    std::vector<ChatMessageDTO> out;
    out.reserve(messages.size());
    for (ChatMessageCreate& m : messages)
        out.push_back(ChatMessageDTO{std::move(m.id), std::int64_t(out.size() + 1), std::move(m.role), std::move(m.kind),
                                     std::move(m.content), std::move(m.ts)});
    co_return out;
}

QCoro::Task<void> KovaltChatStore::syncMessagesIfChanged()
{
    co_await replayFromServer();
}

QCoro::Task<void> KovaltChatStore::replayFromServer()
{
    const Busy busy(m_work);
    QPointer<KovaltChatStore> self(this);
    if (!idle() || !mayRequest())
        co_return;
    const std::size_t eventsAtStart = m_events.size();
    OrvaneAPIClient* client = m_client;
    const QString sessionId = m_sessionId;

    std::vector<ChatMessageDTO> server;
    try {
        std::vector<ChatMessageDTO> listed = co_await client->chatMessages(sessionId, kServerMessageLimit);
        server = std::move(listed);
    } catch (...) {
        co_return; // silent: the next poll tries again
    }
    // A store of an account no longer signed in, or no longer the one requests run as, uploads
    // and applies nothing.
    if (!self || !mayRequest())
        co_return;

    const std::vector<ChatMessageDTO> local = co_await localMessageDTOs();
    if (!self || !mayRequest())
        co_return;
    std::map<QString, ChatMessageDTO> merged;
    for (const auto& m : local)
        merged.insert_or_assign(m.id, m);
    for (const auto& m : server)
        merged.insert_or_assign(m.id, m);
    std::vector<ChatMessageDTO> sorted;
    sorted.reserve(merged.size());
    for (auto& [id, m] : merged)
        sorted.push_back(std::move(m));
    // Timestamps are ASCII, so comparing the texts is code point order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const ChatMessageDTO& a, const ChatMessageDTO& b) {
        if (a.ts != b.ts)
            return a.ts < b.ts;
        return a.seq < b.seq;
    });

    // Local messages the server lacks, from the second of its newest message on: a message of that
    // very second may not have reached it yet.
    if (!server.empty()) {
        QString threshold;
        std::set<QString> serverIds;
        for (const auto& m : server) {
            threshold = std::max(threshold, m.ts);
            serverIds.insert(m.id);
        }
        std::vector<QCoro::Task<void>> uploads;
        for (const auto& m : local)
            if (!serverIds.contains(m.id) && m.ts >= threshold)
                uploads.push_back(upload(client, sessionId, ChatMessageCreate{m.id, m.role, m.kind, m.content, m.ts}));
        for (auto& task : uploads)
            co_await std::move(task);
        if (!self || !mayRequest())
            co_return;
    }

    const QString signature = signatureOf(sorted);
    if (signature == m_lastReplayRemoteSig)
        co_return;
    const auto unchanged = [&] { return idle() && m_events.size() == eventsAtStart; };
    if (!unchanged())
        co_return;

    std::map<QString, Event> pendingEvents;
    bool pendingFetchFailed = false;
    for (const auto& m : sorted) {
        const std::optional<QString> pending = chatsync::pendingId(m);
        if (!pending || pendingEvents.contains(*pending))
            continue;
        if (!mayRequest())
            co_return;
        std::optional<PendingItem> item;
        try {
            const QString id = *pending;
            PendingItem fetched = co_await client->getPending(id);
            item = std::move(fetched);
        } catch (...) {
            pendingFetchFailed = true;
        }
        if (!self)
            co_return;
        if (item)
            pendingEvents.emplace(*pending, chatevent::PendingEmitted{chatsync::eventIdForPending(*pending), now(), *item,
                                                                      QString(), item->source_text.value_or(QString())});
    }

    std::vector<Event> rebuilt;
    const QDateTime at = now();
    for (const auto& m : sorted) {
        if (const std::optional<QString> pending = chatsync::pendingId(m)) {
            const auto cached = pendingEvents.find(*pending);
            if (cached == pendingEvents.end())
                continue;
            // The text that came before the card, logged with it, is shown in its place.
            const Json content = [&] {
                try {
                    return json::parse(m.content.toUtf8());
                } catch (const DecodeError&) {
                    return Json();
                }
            }();
            // A card shown live carries that text itself.
            const bool cardShowsText = std::any_of(m_events.begin(), m_events.end(), [&](const Event& e) {
                const auto* card = std::get_if<chatevent::PendingEmitted>(&e);
                return card && card->id == eventId(cached->second) && !card->assistantText.isEmpty();
            });
            if (!cardShowsText && content.is_object() && content.contains("assistant_text") && content["assistant_text"].is_string() &&
                !content["assistant_text"].get<std::string>().empty())
                rebuilt.push_back(chatevent::AssistantText{
                    chatsync::leadTextEventId(m.id), chatsync::parseTimestamp(m.ts).value_or(at),
                    json::utf8Text(content["assistant_text"].get_ref<const std::string&>())});
            rebuilt.push_back(cached->second);
        } else if (std::optional<Event> event = chatsync::eventFrom(m, at)) {
            rebuilt.push_back(std::move(*event));
        }
    }
    if (!unchanged() || !mayRequest())
        co_return;
    if (!sorted.empty() && rebuilt.empty())
        co_return;
    // A card that could not be fetched is looked for again at the next poll.
    if (!pendingFetchFailed)
        m_lastReplayRemoteSig = signature;
    m_events = mergeWithLive(std::move(rebuilt));
    emit changed();
}

std::vector<KovaltChatStore::Event> KovaltChatStore::mergeWithLive(std::vector<Event> rebuilt) const
{
    std::map<QUuid, const Event*> live;
    for (const Event& e : m_events)
        live.emplace(eventId(e), &e);
    std::set<QUuid> rebuiltIds;
    for (Event& e : rebuilt) {
        const QUuid id = eventId(e);
        rebuiltIds.insert(id);
        const auto it = live.find(id);
        if (it == live.end())
            continue;
        const Event& current = *it->second;
        if (auto* pending = std::get_if<chatevent::PendingEmitted>(&e)) {
            // The fetched item is newer, unless a confirm or reject of it is under way here.
            if (const auto* shown = std::get_if<chatevent::PendingEmitted>(&current)) {
                PendingItem item = m_inFlightTerminal.contains(shown->item.id) ? shown->item : pending->item;
                e = *shown;
                std::get<chatevent::PendingEmitted>(e).item = std::move(item);
            }
            continue;
        }
        // The server's text wins; what its copy cannot hold (query rows) stays.
        if (auto* query = std::get_if<chatevent::QueryResult>(&e))
            if (const auto* shown = std::get_if<chatevent::QueryResult>(&current); shown && query->block.rows.empty()) {
                query->block.rows = shown->block.rows;
                query->block.idHint = shown->block.idHint;
            }
    }
    std::vector<Event> out = std::move(rebuilt);
    std::size_t floor = 0;
    for (const Event& e : m_events) {
        if (rebuiltIds.contains(eventId(e)))
            continue;
        const QDateTime ts = eventTimestamp(e);
        std::size_t at = floor;
        while (at < out.size() && !(eventTimestamp(out[at]) > ts))
            ++at;
        out.insert(out.begin() + std::ptrdiff_t(at), e);
        floor = at + 1;
    }
    return out;
}

} // namespace kovalt
