// SPDX-License-Identifier: MIT
#include "app/login/AccountSwitcherModel.h"

#include "app/login/AccountText.h"
#include "core/client/CancelToken.h"
#include "core/store/LoadState.h"
#include "core/appstate/AppState.h"

namespace kovalt {

AccountSwitcherModel::AccountSwitcherModel(AppState& app, QObject* parent)
    : QObject(parent), m_app(&app)
{
    connect(&app, &AppState::knownUsernamesChanged, this, &AccountSwitcherModel::changed);
    connect(&app, &AppState::currentUserChanged, this, &AccountSwitcherModel::changed);
}

std::vector<AccountSwitcherModel::Row> AccountSwitcherModel::rows() const
{
    std::vector<Row> list;
    if (!m_app)
        return list;
    const auto& current = m_app->currentUser();
    for (const QString& name : m_app->knownUsernames())
        list.push_back(Row{name, current && current->username == name, login::avatarInitial(name)});
    return list;
}

bool AccountSwitcherModel::hasCurrentUser() const
{
    return m_app && m_app->currentUser().has_value();
}

QString AccountSwitcherModel::headerLine() const
{
    if (!hasCurrentUser())
        return QStringLiteral("未登录");
    const auto& user = *m_app->currentUser();
    return QStringLiteral("当前 · ") + user.display_name + QStringLiteral(" (@") + user.username + QStringLiteral(")");
}

QString AccountSwitcherModel::forgetSubtitle() const
{
    if (!hasCurrentUser())
        return {};
    return QStringLiteral("从设备移除 ") + m_app->currentUser()->display_name + QStringLiteral(" 的登录");
}

QCoro::Task<void> AccountSwitcherModel::tapRow(QString username)
{
    if (!m_app)
        co_return;
    const auto& current = m_app->currentUser();
    if (current && current->username == username)
        co_return;
    co_await runAction(std::move(username), false);
}

QCoro::Task<void> AccountSwitcherModel::forgetCurrent()
{
    if (!hasCurrentUser())
        co_return;
    // The name as the row showed it, even if the profile changes meanwhile.
    QString username = m_app->currentUser()->username;
    co_await runAction(std::move(username), true);
}

QCoro::Task<void> AccountSwitcherModel::runAction(QString username, bool forget)
{
    QPointer<AccountSwitcherModel> self(this);
    QPointer<AppState> app = m_app;
    m_actionError.reset();
    emit changed();
    std::optional<QString> failure;
    bool cancelled = false;
    try {
        if (forget)
            co_await app->forgetUser(username);
        else
            co_await app->switchUser(username);
    } catch (const Cancelled&) {
        cancelled = true;
    } catch (...) {
        failure = (forget ? QStringLiteral("退出失败：") : QStringLiteral("切换失败：")) +
                  formatLoadError(std::current_exception()).message;
    }
    if (!self || cancelled)
        co_return;
    m_actionError = std::move(failure);
    emit changed();
    if (!m_actionError)
        emit dismissRequested();
}

void AccountSwitcherModel::setShowAddUser(bool value)
{
    if (value == m_showAddUser)
        return;
    m_showAddUser = value;
    emit changed();
}

void AccountSwitcherModel::setAddUsername(const QString& value)
{
    if (value == m_addUsername)
        return;
    m_addUsername = value;
    emit changed();
}

void AccountSwitcherModel::setAddPassword(const QString& value)
{
    if (value == m_addPassword)
        return;
    m_addPassword = value;
    emit changed();
}

bool AccountSwitcherModel::canAdd() const
{
    return !m_addUsername.isEmpty() && !m_addPassword.isEmpty() && !m_isAddingUser;
}

QCoro::Task<void> AccountSwitcherModel::addUser()
{
    if (!canAdd() || !m_app)
        co_return;
    QPointer<AccountSwitcherModel> self(this);
    QPointer<AppState> app = m_app;
    m_isAddingUser = true;
    m_addError.reset();
    emit changed();

    const QString username = login::cleanUsername(m_addUsername);
    const QString password = m_addPassword;
    std::optional<QString> failure;
    bool cancelled = false;
    try {
        co_await app->login(username, password);
    } catch (const Cancelled&) {
        cancelled = true;
    } catch (...) {
        failure = login::loginFailureText(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure && !cancelled) {
        m_addUsername.clear();
        m_addPassword.clear();
        m_showAddUser = false;
        m_isAddingUser = false;
        emit changed();
        emit dismissRequested();
        co_return;
    }
    m_addError = std::move(failure);
    m_isAddingUser = false;
    emit changed();
}

void AccountSwitcherModel::setShowRelations(bool value)
{
    if (value == m_showRelations)
        return;
    m_showRelations = value;
    emit changed();
}

} // namespace kovalt
