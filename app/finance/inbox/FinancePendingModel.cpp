// SPDX-License-Identifier: MIT
#include "app/finance/inbox/FinancePendingModel.h"

#include "core/chat/KovaltChatStore.h"
#include "core/finance/CSVExport.h"
#include "core/finance/Discard.h"
#include "core/store/Detach.h"

#include <QPointer>

#include <cmath>

namespace kovalt {

FinancePendingModel::FinancePendingModel(FinanceStore& finance, KovaltChatStore& chat, QObject* parent)
    : QObject(parent), m_finance(finance), m_chat(&chat), m_rows(new PendingRowActions(finance, this))
{
    connect(m_rows, &PendingRowActions::changed, this, &FinancePendingModel::changed);
    connect(&m_finance, &FinanceStore::changed, this, &FinancePendingModel::changed);
    connect(&chat, &KovaltChatStore::changed, this, &FinancePendingModel::changed);
}

std::vector<PendingItem> FinancePendingModel::financeOnly(const std::vector<PendingItem>& items)
{
    std::vector<PendingItem> kept;
    for (const PendingItem& item : items)
        if (item.domain == QStringLiteral("finance"))
            kept.push_back(item);
    return kept;
}

QString FinancePendingModel::subtitle(std::size_t total)
{
    if (total < 1)
        return QStringLiteral("逐条核对自动入账的账");
    return QString::number(total) + QStringLiteral(" 笔待你确认");
}

QString FinancePendingModel::redirectMessage(std::int64_t accountId)
{
    return QStringLiteral("去左侧「账户」子屏 → 点账户 #") + QString::number(accountId)
        + QStringLiteral(" → CSV 对账 tab，上传账单 CSV 查明细。");
}

std::optional<QString> FinancePendingModel::gapDescription(const PendingImport& row)
{
    if (row.description_cn)
        return row.description_cn;
    return row.description;
}

std::vector<PendingItem> FinancePendingModel::financePending() const
{
    return m_chat ? financeOnly(m_chat->aggregatedPending()) : std::vector<PendingItem>{};
}

std::size_t FinancePendingModel::total() const
{
    return financePending().size() + m_finance.pendingImports().size();
}

bool FinancePendingModel::showsEmptyState() const
{
    return total() == 0 && !m_finance.state().isLoading && !m_finance.state().errorMessage;
}

FinancePendingModel::GapState FinancePendingModel::gapState(std::int64_t id) const
{
    const auto it = m_gaps.find(id);
    return it == m_gaps.end() ? GapState{} : it->second;
}

QCoro::Task<void> FinancePendingModel::appear()
{
    QPointer<FinancePendingModel> self(this);
    QPointer<KovaltChatStore> chat(m_chat);
    // Rows restored from the snapshot stay on screen without a loading row.
    const bool quiet = !m_finance.pendingImports().empty();
    co_await m_finance.refreshPending(quiet);
    if (self && chat)
        co_await chat->refreshAggregated();
}

QCoro::Task<void> FinancePendingModel::refresh()
{
    QPointer<FinancePendingModel> self(this);
    QPointer<KovaltChatStore> chat(m_chat);
    co_await m_finance.refreshPending(false);
    if (self && chat)
        co_await chat->refreshAggregated();
}

QCoro::Task<void> FinancePendingModel::retry()
{
    co_await m_finance.refreshPending(false);
}

void FinancePendingModel::confirmChat(const QString& id)
{
    if (m_chat)
        m_chat->confirm(id);
}

void FinancePendingModel::rejectChat(const QString& id)
{
    if (m_chat)
        m_chat->reject(id);
}

void FinancePendingModel::applyEditedChat(const PendingItem& item)
{
    if (m_chat)
        m_chat->applyEditedPending(item);
}

void FinancePendingModel::confirmRow(const PendingImport& row)
{
    detach(discardValue(m_rows->confirm(row, ConfirmPendingRequest{})), "inbox confirm");
}

void FinancePendingModel::skipRow(const PendingImport& row)
{
    detach(m_rows->skip(row), "inbox skip");
}

QCoro::Task<void> FinancePendingModel::act(PendingImport row, QString action)
{
    if (m_gaps[row.id].working)
        co_return;
    QPointer<FinancePendingModel> self(this);
    m_gaps[row.id].working = true;
    m_gaps[row.id].errorMessage.reset();
    emit changed();
    const std::int64_t id = row.id;
    const StoreReply<ResolveGapResponse> outcome = co_await m_finance.resolveGap(id, action);
    if (!self)
        co_return;
    const bool ok = outcome.value.has_value();
    const std::optional<std::int64_t> redirect = ok ? outcome.value->redirect_account_id : std::nullopt;
    GapState& state = m_gaps[row.id];
    state.working = false;
    if (ok) {
        if (action == QStringLiteral("import_csv") && redirect)
            state.importCsvRedirect = redirect;
    } else {
        state.errorMessage = outcome.error.value_or(QStringLiteral("操作失败，请重试"));
    }
    emit changed();
}

std::optional<std::pair<std::int64_t, std::int64_t>> FinancePendingModel::pendingRedirect() const
{
    for (const auto& [id, state] : m_gaps)
        if (state.importCsvRedirect)
            return std::pair{id, *state.importCsvRedirect};
    return std::nullopt;
}

void FinancePendingModel::dismissRedirect(std::int64_t id)
{
    auto it = m_gaps.find(id);
    if (it == m_gaps.end() || !it->second.importCsvRedirect)
        return;
    it->second.importCsvRedirect.reset();
    emit changed();
}

} // namespace kovalt
