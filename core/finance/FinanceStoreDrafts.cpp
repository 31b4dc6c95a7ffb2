// SPDX-License-Identifier: MIT
// The one-line draft queue: parsed by the relay, edited, booked once or dropped.
#include "core/finance/FinanceStore.h"

#include "core/client/OrvaneAPIClient.h"
#include "core/client/RelayBearerStore.h"
#include "core/records/TrimBlanks.h"

#include <algorithm>

namespace kovalt {

namespace {

QString relayFailureMessage(std::exception_ptr error)
{
    // Rethrows to choose the text by type. The specific types stand before std::exception, which
    // would otherwise take any that derive from it. error must hold an exception, as rethrowing a
    // null pointer is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const RelayError& e) {
        return e.userMessage();
    } catch (const RelayBearerStore::StoreError& e) {
        // Only a missing token gets the setup hint; other store errors fall through to the general
        // text.
        if (e.kind() == RelayBearerStore::StoreError::Kind::NotFound)
            return QStringLiteral("brellin token 还没设置。点右上角 ⋯ → 配置 Brellin Token 粘贴一次。");
        return QStringLiteral("内部错误：") + QString::fromUtf8(e.what());
    } catch (const std::exception& e) {
        return QStringLiteral("内部错误：") + QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("内部错误：unknown");
    }
}

QCoro::Task<RelayIntentResponse> askRelay(std::shared_ptr<FinanceRelay> relay, QString text)
{
    // Thrown inside the coroutine, so a missing relay reaches submitDraft as a failed answer. The
    // shared_ptr is held by value and keeps the relay alive during the await.
    if (!relay)
        throw std::runtime_error("relay client not available");
    const QString section = QStringLiteral("finance");
    const std::optional<QString> model;
    RelayIntentResponse answer = co_await relay->intent(text, section, model);
    co_return answer;
}

DraftQueueItem::State stateForAnswer(const RelayIntentResponse& answer, std::optional<FinanceDraft>& edits)
{
    // The checks run from no draft, to the parser's own error, to the amount. edits is filled only
    // when all pass, so a failed answer leaves nothing to edit or book.
    const std::optional<FinanceDraft> draft = financeDraftOf(answer);
    if (!draft)
        return DraftQueueItem::Failed{QStringLiteral("brellin 返回没有 parsed 字段")};
    if (draft->error)
        return DraftQueueItem::Failed{QStringLiteral("CC 无法解析：") + *draft->error};
    // Zero is treated like a missing amount, while a negative one such as -12.5 passes.
    if (!draft->amount || *draft->amount == 0)
        return DraftQueueItem::Failed{QStringLiteral("CC 没解出金额，请改输入或手动添加")};
    // The item gets two copies: later edits change this one, and the draft inside Ready stays as
    // parsed.
    edits = draft;
    return DraftQueueItem::Ready{*draft, answer.raw_result.value_or(QString())};
}

} // namespace

void FinanceStore::mutateDraft(const QUuid& id, const std::function<void(DraftQueueItem&)>& change)
{
    const auto it = std::find_if(m_drafts.begin(), m_drafts.end(), [&](const DraftQueueItem& d) { return d.id == id; });
    if (it == m_drafts.end())
        return;
    // The change runs on a copy, so one that leaves the item equal emits no signal.
    DraftQueueItem copy = *it;
    change(copy);
    if (copy == *it)
        return;
    *it = std::move(copy);
    emit changed();
}

QCoro::Task<void> FinanceStore::submitDraft(QString text)
{
    const QString trimmed = trimBlanks(text);
    if (trimmed.isEmpty())
        co_return;
    // The id is what finds the item again after the await; an iterator into m_drafts could be
    // stale by then.
    const QUuid id = QUuid::createUuid();
    // Added before the relay is asked, so the line shows as parsing while the answer is awaited.
    edit(m_drafts, [&](std::vector<DraftQueueItem>& drafts) {
        drafts.push_back(DraftQueueItem{id, trimmed, clock().now(), DraftQueueItem::Parsing{}, std::nullopt});
    });

    auto ask = askRelay(m_relay, trimmed);
    Settled<RelayIntentResponse> answer = co_await settle(std::move(ask));
    // A discarded item, or one of a user no longer signed in, is simply not found.
    if (!answer.current())
        co_return;
    if (!answer) {
        const QString message = relayFailureMessage(answer.failure());
        mutateDraft(id, [&](DraftQueueItem& item) { item.state = DraftQueueItem::Failed{message}; });
        co_return;
    }
    // State and edits are set in one change, so listeners never see Ready without its edits.
    mutateDraft(id, [&](DraftQueueItem& item) { item.state = stateForAnswer(*answer, item.edits); });
}

void FinanceStore::updateDraftField(const QUuid& id, const std::function<void(FinanceDraft&)>& change)
{
    mutateDraft(id, [&](DraftQueueItem& item) {
        if (item.edits)
            change(*item.edits);
    });
}

QCoro::Task<StoreReply<CreateTransactionResponse>> FinanceStore::commitDraft(QUuid id)
{
    const auto it = std::find_if(m_drafts.begin(), m_drafts.end(), [&](const DraftQueueItem& d) { return d.id == id; });
    // Only a ready draft is booked, so each item reaches the backend at most once.
    if (it == m_drafts.end() || !std::holds_alternative<DraftQueueItem::Ready>(it->state) || !it->edits)
        co_return {};
    // Copied, because mutateDraft overwrites the item and m_drafts may change during the await.
    const FinanceDraft edits = *it->edits;
    // Fails before anything is sent. Spender and items may be absent: the first has a default
    // below, the second is passed on as it is.
    if (!edits.amount || !edits.currency || !edits.category || !edits.date || !edits.description) {
        const QString incomplete = QStringLiteral("草稿字段不全");
        mutateDraft(id, [&](DraftQueueItem& item) { item.state = DraftQueueItem::Failed{incomplete}; });
        StoreReply<CreateTransactionResponse> refused;
        refused.error = incomplete;
        co_return refused;
    }
    CreateTransactionRequest request;
    request.date = *edits.date;
    request.amount = *edits.amount;
    request.description = *edits.description;
    request.description_cn = *edits.description;
    request.category = *edits.category;
    request.spender = edits.spender.value_or(QStringLiteral("Arvel"));
    // Keeps the typed line with the booking: "lunch 12" becomes "cc:lunch 12".
    request.note = QStringLiteral("cc:") + it->inputText;
    request.reviewed = 1;
    request.currency = *edits.currency;
    request.items = edits.items;
    // Must precede the request: a second commit of the same id then fails the Ready test above.
    mutateDraft(id, [](DraftQueueItem& item) { item.state = DraftQueueItem::Committing{}; });

    // Sent once: a retry after a lost answer could book the entry twice.
    auto create = api().financeCreateTransaction(request);
    Settled<CreateTransactionResponse> created = co_await settle(std::move(create));
    if (!created.current())
        co_return {};
    // Read first, because replyOf takes over created on the next line.
    const std::exception_ptr failure = created.failure();
    StoreReply<CreateTransactionResponse> reply = replyOf(std::move(created));
    if (failure) {
        // The failure stays on the item: the store's message and the sign-out are left alone.
        const LoadError e = formatLoadError(failure);
        mutateDraft(id, [&](DraftQueueItem& item) {
            item.state = DraftQueueItem::Failed{QStringLiteral("入账失败：") + e.message};
        });
        co_return reply;
    }
    // Rebuilt from the list as it is now, so drafts added or dropped during the await are
    // respected.
    std::vector<DraftQueueItem> kept;
    for (const DraftQueueItem& item : m_drafts)
        if (item.id != id)
            kept.push_back(item);
    assign(m_drafts, std::move(kept));
    co_await refreshTransactions();
    co_return reply;
}

void FinanceStore::discardDraft(const QUuid& id)
{
    // Removes only the item; a relay request under way goes on, and its late answer changes
    // nothing.
    std::vector<DraftQueueItem> kept;
    for (const DraftQueueItem& item : m_drafts)
        if (item.id != id)
            kept.push_back(item);
    assign(m_drafts, std::move(kept));
}

void FinanceStore::discardAllDrafts()
{
    assign(m_drafts, std::vector<DraftQueueItem>{});
}

} // namespace kovalt
