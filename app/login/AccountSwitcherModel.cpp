// SPDX-License-Identifier: MIT
#include "app/login/AccountSwitcherModel.h"

#include "app/login/AccountText.h"
#include "core/client/CancelToken.h"
#include "core/store/LoadState.h"
#include "core/appstate/AppState.h"

namespace kovalt {

// Holds the state of the account sheet and turns its actions into AppState calls. An action sets
// its flags, emits changed, awaits the call and then records the outcome: success emits
// dismissRequested, a failure leaves an error text, and a cancel leaves neither. current() merges
// the signed-in user with the target of a running switch, and the rows, the header and the forget
// text all read it. Changes of the stored names or the current user in AppState are passed on as
// changed.
AccountSwitcherModel::AccountSwitcherModel(AppState& app, QObject* parent)
    : QObject(parent), m_app(&app)
{
    connect(&app, &AppState::knownUsernamesChanged, this, &AccountSwitcherModel::changed);
    connect(&app, &AppState::currentUserChanged, this, &AccountSwitcherModel::changed);
}

std::optional<AccountSwitcherModel::Current> AccountSwitcherModel::current() const
{
    if (!m_app)
        return std::nullopt;
    const auto& user = m_app->currentUser();
    // During a switch from a to b this answers b while currentUser is a or empty, named by the
    // stored display name or else by the username. Once currentUser is b the test fails and the
    // real profile below is used, even if the switch is still running.
    if (m_switchingTo && (!user || user->username != *m_switchingTo))
        return Current{*m_switchingTo, m_app->storedDisplayName(*m_switchingTo).value_or(*m_switchingTo)};
    if (!user)
        return std::nullopt;
    return Current{user->username, user->display_name};
}

std::vector<AccountSwitcherModel::Row> AccountSwitcherModel::rows() const
{
    std::vector<Row> list;
    if (!m_app)
        return list;
    // Read once for the whole list; without a current account no row is marked.
    const std::optional<Current> shown = current();
    for (const QString& name : m_app->knownUsernames())
        list.push_back(Row{name, shown && shown->username == name, login::avatarInitial(name)});
    return list;
}

bool AccountSwitcherModel::hasCurrentUser() const
{
    return current().has_value();
}

QString AccountSwitcherModel::headerLine() const
{
    const std::optional<Current> shown = current();
    if (!shown)
        return QStringLiteral("未登录");
    return QStringLiteral("当前 · ") + shown->displayName + QStringLiteral(" (@") + shown->username + QStringLiteral(")");
}

QString AccountSwitcherModel::forgetSubtitle() const
{
    const std::optional<Current> shown = current();
    if (!shown)
        return {};
    return QStringLiteral("从设备移除 ") + shown->displayName + QStringLiteral(" 的登录");
}

QCoro::Task<void> AccountSwitcherModel::tapRow(QString username)
{
    // While a switch to b runs, current() is already b, so a second tap on b stops here, but a tap
    // on the account being left starts another switch.
    const std::optional<Current> shown = current();
    if (!m_app || (shown && shown->username == username))
        co_return;
    co_await runAction(std::move(username), false);
}

QCoro::Task<void> AccountSwitcherModel::forgetCurrent()
{
    const std::optional<Current> shown = current();
    if (!shown)
        co_return;
    // The name as the row showed it, even if the profile changes meanwhile.
    QString username = shown->username;
    co_await runAction(std::move(username), true);
}

QCoro::Task<void> AccountSwitcherModel::runAction(QString username, bool forget)
{
    // The model may be destroyed during the await, so after it no member is touched until self has
    // been checked.
    QPointer<AccountSwitcherModel> self(this);
    QPointer<AppState> app = m_app;
    // The sheet follows a switch from its start: the rest of the window works for that account
    // long before its profile is in.
    const std::uint64_t switchNumber = forget ? 0 : ++m_switches;
    // Switches can overlap: one to a takes number 1, one to b takes 2. When the first ends, 1 is
    // not 2 and b stays shown; the end of the second clears the target.
    if (!forget)
        m_switchingTo = username;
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
        // Only noted in a local here, because the self check has to come before members are used
        // again.
        cancelled = true;
    } catch (...) {
        failure = (forget ? QStringLiteral("退出失败：") : QStringLiteral("切换失败：")) +
                  formatLoadError(std::current_exception()).message;
    }
    if (!self)
        co_return;
    // A later switch goes on showing its own account.
    if (!forget && switchNumber == m_switches)
        m_switchingTo.reset();
    if (cancelled) {
        // The error was reset before the await, so a cancel shows none and the sheet stays open.
        emit changed();
        co_return;
    }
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
    // canAdd() is false while an add runs, so a second press cannot start another login.
    if (!canAdd() || !m_app)
        co_return;
    QPointer<AccountSwitcherModel> self(this);
    QPointer<AppState> app = m_app;
    m_isAddingUser = true;
    m_addError.reset();
    emit changed();

    // Both are copied before the await, so edits made to the fields meanwhile do not reach the
    // login.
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
        // The form is emptied and its flags dropped before changed, so the add sheet is hidden
        // before dismissRequested closes the switcher. A failed or cancelled add skips this and
        // keeps the typed text.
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
