// SPDX-License-Identifier: MIT
#include "app/finance/settings/TursoConfigModel.h"

#include "core/records/TrimBlanks.h"
#include "core/store/Detach.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace kovalt {

// Checks the ledger database's URL and token, sends them through the store and keeps the outcome
// for the card. saveTursoConfig() asks tursoRefusal() first and then sendTursoConfig(), which
// turns a reply that is not ok into an error, so the fields are emptied only after an accepted
// save. mayChangeLedgerDatabase() stands apart from that path: it answers whether a user may see
// the card, and the save does not ask it.
int graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    // The finder starts at 0 and returns -1 past the end, so each positive result closes one
    // cluster. An "e" followed by a combining accent is two QChars but counts as 1, and an empty
    // text gives 0.
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

std::optional<QString> tursoRefusal(const QString& url, const QString& token)
{
    if (!trimBlanks(url).startsWith(QLatin1String("libsql://")))
        return QStringLiteral("URL 须以 libsql:// 开头");
    const int length = graphemeCount(trimBlanks(token));
    // Blanks around the token do not count: 39 characters and a trailing space are refused with 39
    // in the message, while 40 pass.
    if (length < 40)
        return QStringLiteral("Token 须 ≥ 40 字符（当前 %1 字符）").arg(length);
    return std::nullopt;
}

bool mayChangeLedgerDatabase(const std::optional<UserProfile>& user)
{
    if (!user)
        return false;
    // A profile without a relations list counts as an owner, and so does an empty list, for which
    // all_of is true. One relation that is not "outgoing" is enough for a no.
    if (!user->relations)
        return true;
    return std::all_of(user->relations->begin(), user->relations->end(),
                       [](const UserProfile::Relation& r) { return r.direction == QLatin1String("outgoing"); });
}

namespace {

//! The reply's message; a blank one counts as none.
std::optional<QString> tursoReplyMessage(const TursoConfigResponse& reply)
{
    if (reply.message && !trimBlanks(*reply.message).isEmpty())
        return reply.message;
    return std::nullopt;
}

//! The store's reply, its failures worded for the card. A reply that says it did not take the
//! texts is a failure too: that is no success, and the texts stay for another try.
QCoro::Task<StoreReply<TursoConfigResponse>> sendTursoConfig(QPointer<FinanceStore> store, TursoConfigRequest request)
{
    auto sending = store->setTursoConfig(std::move(request));
    StoreReply<TursoConfigResponse> reply = co_await std::move(sending);
    if (reply.value && !reply.value->ok) {
        reply.error = QStringLiteral("保存失败：") +
                      tursoReplyMessage(*reply.value).value_or(QStringLiteral("服务端未完成该操作"));
        // With the value removed, the caller can tell success by the value alone.
        reply.value.reset();
    } else if (reply.error) {
        reply.error = QStringLiteral("保存失败：") + *reply.error;
    }
    co_return reply;
}

} // namespace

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
    // Signals without comparing, so the card's fields are emptied along with the model. Messages
    // are left as they are.
    emit changed();
}

void TursoConfigModel::save()
{
    detach(saveTursoConfig(), "ledger database save");
}

QCoro::Task<void> TursoConfigModel::saveTursoConfig()
{
    // Leaves before the check, so a second click cannot put a refusal over a save in progress.
    if (!m_store || m_submit.busy())
        co_return;
    if (const std::optional<QString> refusal = tursoRefusal(m_url, m_token)) {
        m_submit.setError(refusal);
        co_return;
    }
    m_success.reset();
    auto saving = m_submit.run(this, [this] {
        // Trimmed just as tursoRefusal() trims, so the texts sent are the ones that were checked.
        return sendTursoConfig(m_store, TursoConfigRequest{trimBlanks(m_url), trimBlanks(m_token)});
    });
    const std::optional<StoreReply<TursoConfigResponse>> reply = co_await std::move(saving);
    // Comes before any member is touched; without an accepted reply both texts stay.
    if (!reply || !reply->value)
        co_return;
    m_success = tursoReplyMessage(*reply->value).value_or(kDefaultSuccess);
    m_url.clear();
    m_token.clear();
    emit changed();
}

void TursoConfigModel::dismissError()
{
    if (m_submit.error())
        m_submit.setError(std::nullopt);
}

void TursoConfigModel::dismissSuccess()
{
    if (!m_success)
        return;
    m_success.reset();
    emit changed();
}

} // namespace kovalt
