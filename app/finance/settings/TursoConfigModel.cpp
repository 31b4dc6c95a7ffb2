// SPDX-License-Identifier: MIT
#include "app/finance/settings/TursoConfigModel.h"

#include "core/records/TrimBlanks.h"
#include "core/store/Detach.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace kovalt {

int graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

std::optional<QString> tursoRefusal(const QString& url, const QString& token)
{
    if (!trimBlanks(url).startsWith(QLatin1String("libsql://")))
        return QStringLiteral("URL 须以 libsql:// 开头");
    const int length = graphemeCount(trimBlanks(token));
    if (length < 40)
        return QStringLiteral("Token 须 ≥ 40 字符（当前 %1 字符）").arg(length);
    return std::nullopt;
}

bool mayChangeLedgerDatabase(const std::optional<UserProfile>& user)
{
    if (!user)
        return false;
    if (!user->relations)
        return true;
    return std::all_of(user->relations->begin(), user->relations->end(),
                       [](const UserProfile::Relation& r) { return r.direction == QLatin1String("outgoing"); });
}

TursoConfigModel::TursoConfigModel(FinanceStore& store, QObject* parent) : QObject(parent), m_store(&store) {}

QString TursoConfigModel::eyeAccessibleName() const
{
    return m_showToken ? QStringLiteral("隐藏 token") : QStringLiteral("显示 token");
}

void TursoConfigModel::setUrl(const QString& url)
{
    if (url == m_url)
        return;
    m_url = url;
    emit changed();
}

void TursoConfigModel::setToken(const QString& token)
{
    if (token == m_token)
        return;
    m_token = token;
    emit changed();
}

void TursoConfigModel::toggleShowToken()
{
    m_showToken = !m_showToken;
    emit changed();
}

void TursoConfigModel::maskToken()
{
    if (!m_showToken)
        return;
    m_showToken = false;
    emit changed();
}

void TursoConfigModel::forget()
{
    m_url.clear();
    m_token.clear();
    m_showToken = false;
    emit changed();
}

void TursoConfigModel::save()
{
    detach(saveTursoConfig(), "ledger database save");
}

QCoro::Task<void> TursoConfigModel::saveTursoConfig()
{
    if (!m_store || m_saving)
        co_return;
    if (const std::optional<QString> refusal = tursoRefusal(m_url, m_token)) {
        m_error = refusal;
        emit changed();
        co_return;
    }
    QPointer<TursoConfigModel> self(this);
    m_saving = true;
    m_error.reset();
    m_success.reset();
    emit changed();
    auto sending = m_store->setTursoConfig(TursoConfigRequest{trimBlanks(m_url), trimBlanks(m_token)});
    const StoreReply<TursoConfigResponse> reply = co_await std::move(sending);
    if (!self)
        co_return;
    // A blank message counts as none.
    const std::optional<QString> message =
        reply.value && reply.value->message && !trimBlanks(*reply.value->message).isEmpty() ? reply.value->message
                                                                                             : std::nullopt;
    if (reply.value && reply.value->ok) {
        m_success = message.value_or(kDefaultSuccess);
        m_url.clear();
        m_token.clear();
    } else if (reply.value) {
        // The backend said it did not take them: that is no success, and the texts stay for another try.
        m_error = QStringLiteral("保存失败：") + message.value_or(QStringLiteral("服务端未完成该操作"));
    } else if (reply.error) {
        m_error = QStringLiteral("保存失败：") + *reply.error;
    }
    m_saving = false;
    emit changed();
}

void TursoConfigModel::dismissError()
{
    if (!m_error)
        return;
    m_error.reset();
    emit changed();
}

void TursoConfigModel::dismissSuccess()
{
    if (!m_success)
        return;
    m_success.reset();
    emit changed();
}

} // namespace kovalt
