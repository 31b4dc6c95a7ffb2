// SPDX-License-Identifier: MIT
// Construction, state, the session log and its replay, and the small rules of the chat store.
#include "core/chat/KovaltChatStore.h"

#include "core/chat/ChatSyncEncoding.h"
#include "core/chat/ChatUserDefaults.h"
#include "core/client/KeychainStore.h"
#include "core/client/OrvaneAPIClient.h"
#include "core/store/Detach.h"
#include "core/store/WidgetCache.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <charconv>

namespace kovalt {

namespace {

// Restores a chat session from its log, records new rows and resets the live turn. With replay on,
// construction shows the cached pending list, then a background coroutine rebuilds the events from
// the newest log lines, fetches the cards they mention, merges the server's messages and refreshes
// the pending list. Log rows and uploads share one row queue, which also tells whether the store
// has been retired. Coroutines here can outlive the store, so after an await they check a weak
// pointer before touching members. Requests for cards also depend on the account still being
// current.
constexpr int kReplayLines = 200;

} // namespace

KovaltChatStore::KovaltChatStore(std::optional<QString> sessionId, bool replayFromJSONL, Options options,
                                 QObject* parent)
    : QObject(parent),
      m_client(options.client ? options.client : &OrvaneAPIClient::shared()),
      m_agent(options.agent ? options.agent : &AgentClient::shared()),
      m_clock(options.clock ? options.clock : &Clock::system()),
      m_account(std::move(options.account)),
      m_accountStillCurrent(std::move(options.accountStillCurrent)),
      m_sessionId(sessionId.value_or(QStringLiteral("default")))
{
    // Built from the members, not from `options`, whose account and callback have already been
    // moved out.
    m_rows = std::make_shared<SessionRowQueue>(SessionJSONLWriter::sessionsDir(m_account), m_sessionId, m_client,
                                               m_accountStillCurrent);
    // Without replay the cached pending list is not read either, and the history counter stays at
    // zero.
    if (!replayFromJSONL)
        return;
    if (auto cached = WidgetCache::loadSync<std::vector<PendingItem>>(m_account, QStringLiteral("pending-aggregated")))
        m_aggregatedPending = std::move(*cached);
    detach(startUp(), "chat history replay");
}

KovaltChatStore::~KovaltChatStore()
{
    // The running turn ends with its stream; its frame sees the store gone and touches nothing.
    if (m_drainer)
        m_drainer->cancel();
}

QCoro::Task<void> KovaltChatStore::startUp()
{
    // Holds its own reference to the shared counter, so the count can still be lowered when the
    // store is destroyed during an await.
    const Busy busy(m_work);
    QPointer<KovaltChatStore> self(this);
    co_await replayHistory();
    // The store may have been deleted while the replay was suspended; calling the refresh on it
    // would then use freed memory.
    if (!self)
        co_return;
    co_await refreshAggregated();
}

void KovaltChatStore::raiseJumpToPendingTick()
{
    // A counter instead of a flag, so that two requests in a row are still two distinct changes
    // for an observer.
    ++m_jumpToPendingTick;
    emit changed();
}

// Returns the id of the event, not of the item. If the conversation shows cards A and B and only B
// is still in the aggregated list, the result is the id of B's event.
std::optional<QUuid> KovaltChatStore::firstPendingEventID() const
{
    QSet<QString> open;
    for (const auto& item : m_aggregatedPending)
        open.insert(item.id);
    for (const auto& event : m_events)
        if (const auto* pending = std::get_if<chatevent::PendingEmitted>(&event); pending && open.contains(pending->item.id))
            return pending->id;
    return std::nullopt;
}

void KovaltChatStore::cancelCurrentTurn()
{
    bool changedAny = false;
    if (m_drainer) {
        m_drainer->cancel();
        // Letting go of the source here means the store no longer counts as having a drainer,
        // without waiting for the cancelled coroutine to unwind.
        m_drainer.reset();
        changedAny = true;
    }
    if (!m_submissionQueue.empty()) {
        m_submissionQueue.clear();
        changedAny = true;
    }
    // Must be worked out before the resets below, which erase the evidence. Cancelling an idle
    // store therefore emits nothing.
    changedAny = changedAny || m_agentLoopActive || m_currentToolCall || m_currentLoopIteration != 0 ||
                 !m_streamingText.isEmpty() || m_inFlight != 0;
    m_agentLoopActive = false;
    m_currentToolCall.reset();
    m_currentLoopIteration = 0;
    m_streamingText.clear();
    m_inFlight = 0;
    if (changedAny)
        emit changed();
}

void KovaltChatStore::retire()
{
    // The turn is cancelled before the row queue stops; from then on mayRequest() refuses,
    // whatever the account callback says.
    cancelCurrentTurn();
    m_rows->stop();
}

bool KovaltChatStore::mayRequest() const
{
    // An absent callback counts as "still current"; a stopped queue overrides both cases.
    return !m_rows->stopped() && (!m_accountStillCurrent || m_accountStillCurrent());
}

void KovaltChatStore::seedResumeCliSessionId(std::optional<QString> id)
{
    // None or an empty id keeps an earlier seed instead of clearing it.
    if (!id || id->isEmpty())
        return;
    m_seededResumeCliSessionId = std::move(id);
}

std::optional<QString> KovaltChatStore::agentCliSessionId() const
{
    // Only an id that may name a file names a settings key.
    if (!SessionJSONLWriter::isValidSessionId(m_sessionId))
        return std::nullopt;
    const auto settings = chatUserDefaults(m_account);
    // One key per session inside the account's settings, for example "_agentCliSessionId_default"
    // for the default session.
    const QString key = QStringLiteral("_agentCliSessionId_") + m_sessionId;
    const QVariant value = settings->value(key);
    // Tells a key that was never written from one holding an empty string: the first gives none,
    // the second an empty id.
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

void KovaltChatStore::setAgentCliSessionId(const std::optional<QString>& id)
{
    // An id that could not name a file is ignored silently, matching the getter, which reports
    // none for it.
    if (!SessionJSONLWriter::isValidSessionId(m_sessionId))
        return;
    const auto settings = chatUserDefaults(m_account);
    const QString key = QStringLiteral("_agentCliSessionId_") + m_sessionId;
    if (id)
        settings->setValue(key, *id);
    else
        settings->remove(key);
}

void KovaltChatStore::append(Event event)
{
    m_events.push_back(std::move(event));
    emit changed();
}

QString KovaltChatStore::newRowId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString KovaltChatStore::persistEvent(const QString& kind, chatsync::Row fields, bool syncToServer,
                                      std::optional<QString> rowId)
{
    // Read once, so the row's timestamp, the upload and the time handed to the log writer agree.
    const QDateTime at = now();
    const QString id = rowId.value_or(newRowId());
    const QString ts = chatTimestamp(at);
    chatsync::Row row{{QStringLiteral("type"), kind}, {QStringLiteral("ts"), ts}, {QStringLiteral("id"), id}};
    // Fields are written after the three fixed keys, so they must not be called type, ts or id:
    // such a field would replace the value in the row while the returned id and the upload keep
    // theirs.
    for (auto& [key, value] : fields)
        row[key] = std::move(value);
    // The local row is handed over before any upload and regardless of it, so kinds the server
    // does not keep are still logged.
    m_rows->append(row, at);
    if (!syncToServer || !chatsync::isSyncableMessageKind(kind))
        return id;
    // The upload carries the log row's own id, which lets a later merge recognise both as the same
    // message.
    ChatMessageCreate message{id, chatsync::role(kind), kind, QString::fromUtf8(chatsync::encodeRow(row)), ts};
    // Captures copies and not the store, so a waiting upload does not depend on the store's
    // lifetime.
    m_rows->enqueue([sessionId = m_sessionId, message](OrvaneAPIClient& client) -> QCoro::Task<void> {
        // Captures live in the closure, not in the coroutine frame; these locals keep the
        // arguments alive across the await.
        const QString session = sessionId;
        const ChatMessageCreate body = message;
        co_await client.chatPostMessage(session, body);
    });
    return id;
}

QCoro::Task<void> KovaltChatStore::replayHistory()
{
    QPointer<KovaltChatStore> self(this);
    m_isLoadingHistory = true;
    emit changed();
    QStringList lines = co_await m_rows->writer().readLines();
    if (!self)
        co_return;
    // Keeps the newest rows: of 250 lines the first 50 are dropped.
    if (lines.size() > kReplayLines)
        lines = lines.mid(lines.size() - kReplayLines);
    std::vector<Event> replayed;
    std::vector<QString> pendingIds;
    for (const QString& line : lines) {
        Json row;
        try {
            row = json::parse(line.toUtf8());
        } catch (const DecodeError&) {
            // A line that does not parse costs only itself; the rest of the log is still replayed.
            continue;
        }
        if (!row.is_object() || !row.contains("type") || !row["type"].is_string())
            continue;
        // A missing key and a value that is not a string both give the fallback, so an odd row
        // cannot throw here.
        const auto textOf = [&row](const char* key, const QString& fallback = {}) {
            const auto it = row.find(key);
            return it != row.end() && it->is_string() ? json::utf8Text(it->get_ref<const std::string&>()) : fallback;
        };
        const QDateTime at = chatsync::parseTimestamp(textOf("ts")).value_or(now());
        // The ids the server copy's events get, so a later rebuild keeps these events.
        const std::optional<ChatMessageCreate> message = chatsync::messageFromJSONLLine(line, m_sessionId, at);
        // A line that yields no message gets a random id, which differs on each replay.
        const QUuid id = message ? chatsync::eventIdForMessage(message->id) : QUuid::createUuid();
        const QString type = textOf("type");
        if (type == QLatin1String("user_message")) {
            replayed.push_back(chatevent::UserMessage{id, at, textOf("text")});
        } else if (type == QLatin1String("assistant_text")) {
            replayed.push_back(chatevent::AssistantText{id, at, textOf("text")});
        } else if (type == QLatin1String("error")) {
            replayed.push_back(chatevent::ErrorMessage{id, at, textOf("message")});
        } else if (type == QLatin1String("query_result")) {
            // Only domain, title and summary are restored from the row; the result's rows are left
            // empty.
            replayed.push_back(chatevent::QueryResult{
                id, at,
                QueryResultBlock{textOf("domain", QStringLiteral("finance")), textOf("title", QStringLiteral("查询结果")), {},
                                 QString(), textOf("summary")}});
        } else if (type == QLatin1String("pending_emitted")) {
            // The text that came before the card was logged with it; it is shown in its place.
            if (const QString before = textOf("assistant_text"); !before.isEmpty() && message)
                replayed.push_back(chatevent::AssistantText{chatsync::leadTextEventId(message->id), at, before});
            // Only the id is collected: the card's present state is asked of the backend below,
            // since it may have been decided after the row was logged.
            if (const auto it = row.find("pending_id"); it != row.end() && it->is_string())
                pendingIds.push_back(json::utf8Text(it->get_ref<const std::string&>()));
        }
    }
    // The text is shown before the cards are fetched, so slow requests do not hold back the
    // conversation.
    m_events = std::move(replayed);
    emit changed();
    OrvaneAPIClient* client = m_client;
    for (const QString& id : pendingIds) {
        // Asked again before each request, because the account can change between two of them.
        // Leaving the loop still lets the loading state end below.
        if (!mayRequest())
            break;
        std::optional<PendingItem> item;
        // A failed fetch leaves `item` empty, so that card is skipped and the next one is still
        // tried.
        try {
            const QString pendingId = id;
            PendingItem fetched = co_await client->getPending(pendingId);
            item = std::move(fetched);
        } catch (...) {
        }
        if (!self)
            co_return;
        // Checked a second time because the account may have changed while the answer was on its
        // way. The card goes to the end of the list stamped with the present time, under an id
        // derived from the item.
        if (item && mayRequest())
            append(chatevent::PendingEmitted{chatsync::eventIdForPending(item->id), now(), *item, QString(),
                                             item->source_text.value_or(QString())});
    }
    // Loading ends with the local part, so the indicator does not wait for the server.
    m_isLoadingHistory = false;
    emit changed();
    co_await replayFromServer();
    if (!self)
        co_return;
    // Raised only once the server pass has returned, so an observer of this counter sees the
    // finished replay.
    ++m_historyDidLoad;
    m_isLoadingHistory = false;
    emit changed();
}

// Tries each "$" in turn until one gives a positive amount. "$0, then $.12.5" rejects the zero and
// yields 0.12, while "$1,200" yields 1 because the comma ends the run.
std::optional<double> KovaltChatStore::parseCostUSD(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != QLatin1Char('$'))
            continue;
        qsizetype j = i + 1;
        // The number must touch the sign: "$ 5" is passed over.
        if (j >= text.size() || !(text[j].isNumber() || text[j] == QLatin1Char('.')))
            continue;
        bool dot = false;
        QString run;
        for (; j < text.size(); ++j) {
            if (text[j] == QLatin1Char('.')) {
                // A second dot ends the number instead of spoiling it.
                if (dot)
                    break;
                dot = true;
            } else if (!text[j].isNumber()) {
                break;
            }
            run += text[j];
        }
        // Only ASCII digits convert in the C locale.
        const QByteArray latin = run.toLatin1();
        // Characters outside Latin-1 become "?" in the conversion, so a run with such digits no
        // longer matches and is skipped.
        if (QString::fromLatin1(latin) != run)
            continue;
        double value = 0;
        const auto r = std::from_chars(latin.constData(), latin.constData() + latin.size(), value);
        // The whole run must be consumed. A superscript two counts as a number and fits Latin-1,
        // but parsing stops in front of it, so "$5²" is rejected here.
        if (r.ec == std::errc() && r.ptr == latin.constData() + latin.size() && value > 0)
            return value;
    }
    return std::nullopt;
}

QString KovaltChatStore::shortClock(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return {};
    // Demands whole seconds and an explicit zone. "2024-05-01T09:30:00Z" shows as "11:30" on a
    // device two hours ahead of UTC; without the "Z" it falls through to its first 16 characters,
    // "2024-05-01T09:30".
    static const QRegularExpression internetTime(
        QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(Z|[+-]\\d{2}:\\d{2})$"));
    if (internetTime.match(*text).hasMatch()) {
        const QDateTime t = QDateTime::fromString(*text, Qt::ISODate);
        // The pattern checks digits only, so a month 13 gets this far and is then shown as plain
        // text.
        if (t.isValid())
            return t.toTimeZone(QTimeZone::systemTimeZone()).toString(QStringLiteral("HH:mm"));
    }
    return leadingGraphemes(*text, 16);
}

QString KovaltChatStore::errorMessage(std::exception_ptr error)
{
    // Rethrowing lets the catch clauses pick the message by type, the specific ones first so their
    // user-facing text wins over what(). `error` must not be null, as rethrowing a null pointer is
    // undefined.
    try {
        std::rethrow_exception(error);
    } catch (const LLMError& e) {
        return e.userMessage();
    } catch (const OrvaneAPIError& e) {
        return e.userMessage();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

std::optional<QString> KovaltChatStore::modelIdentifier(const std::optional<QString>& modelOverride)
{
    if (!modelOverride)
        return std::nullopt;
    // A known choice is translated to its backend identifier; an unknown string passes through
    // unchanged, and none stays none.
    if (const auto model = chatmodel::fromRawValue(*modelOverride))
        return chatmodel::backendIdentifier(*model);
    return modelOverride;
}

} // namespace kovalt
