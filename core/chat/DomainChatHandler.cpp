// SPDX-License-Identifier: MIT
#include "core/chat/DomainChatHandler.h"

#include "core/finance/FinanceStore.h"
#include "core/finance/AssetsStore.h"
#include "core/time/TimeStore.h"
#include "core/servers/ServersStore.h"


namespace kovalt {

// Connects a line of chat text to one domain's store. The finance and time handlers pass the line
// on and await the store, while the assets and servers handlers refuse it with a notImplemented
// error. Placeholders and busy flags are computed on request, with no state kept here beyond the
// store reference. Failures travel as DomainChatError, whose constructor converts the description
// to UTF-8 once, from the member because the parameter has been moved from, so what() can return a
// pointer that lives as long as the exception.
DomainChatError::DomainChatError(Kind kind, QString description)
    : m_kind(kind), m_description(std::move(description)), m_what(m_description.toStdString())
{
}

DomainChatError DomainChatError::notImplemented(const QString& domain)
{
    return DomainChatError(Kind::notImplemented, domain + QStringLiteral("领域的对话功能开发中，敬请期待"));
}

DomainChatError DomainChatError::actionFailed(const QString& reason)
{
    return DomainChatError(Kind::actionFailed, reason);
}

QString FinanceChatHandler::chatPlaceholder() const
{
    return QStringLiteral("记一笔 — 例：今天午餐 50");
}

bool FinanceChatHandler::isSubmitting() const
{
    return m_store.hasParsingDraft();
}

std::optional<bool> FinanceChatHandler::relayHealthy() const
{
    return m_store.relayHealthy();
}

QCoro::Task<void> FinanceChatHandler::handle(QString text)
{
    FinanceStore& store = m_store;
    co_await store.submitDraft(text);
}

QString TimeChatHandler::chatPlaceholder() const
{
    return QStringLiteral("记时间 — 例：在 coding / 刚才睡了 1 小时 / 上午 9 点到 11 点 coding");
}

QCoro::Task<void> TimeChatHandler::handle(QString text)
{
    const std::optional<QString> model = QStringLiteral("haiku");
    auto submitting = m_store.submitTimeIntent(text, model);
    const StoreReply<GenericOK> reply = co_await std::move(submitting);
    // A set value means the action was carried out. Otherwise the store's error becomes the
    // message, or the general no-action text when the reply holds neither.
    if (reply.value)
        co_return;
    // No answer (another user by now) is no action either; the new user's message is not this one's.
    throw DomainChatError::actionFailed(reply.error.value_or(TimeStore::noActionMessage()));
}

QString AssetsChatHandler::chatPlaceholder() const
{
    return QStringLiteral("问问资产 — 例：我有几张卡（开发中）");
}

QCoro::Task<void> AssetsChatHandler::handle(QString)
{
    throw DomainChatError::notImplemented(QStringLiteral("资产"));
    // Unreachable, but its presence makes this function a coroutine: the exception is kept in the
    // task and surfaces at the caller's co_await instead of at the call.
    co_return;
}

QString ServersChatHandler::chatPlaceholder() const
{
    // The example names one of the owner's servers, once an overview has listed one.
    QString example = QStringLiteral("服务器");
    // A missing overview, a missing host list and an empty one all keep the generic word; with a
    // first host named "alpha" the example asks about alpha.
    if (const auto& overview = m_store.overview(); overview && overview->hosts && !overview->hosts->empty())
        example = overview->hosts->front().name;
    return QStringLiteral("问问服务器 — 例：") + example + QStringLiteral(" 还好吗（开发中）");
}

bool ServersChatHandler::isSubmitting() const
{
    return m_store.isProbing();
}

QCoro::Task<void> ServersChatHandler::handle(QString)
{
    throw DomainChatError::notImplemented(QStringLiteral("服务器"));
    co_return;
}

} // namespace kovalt
