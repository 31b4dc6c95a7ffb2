// SPDX-License-Identifier: MIT
// What the account switcher shows and does: the stored accounts with the current one marked,
// switching, forgetting the current account, and the add-account form.
#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace kovalt {

class AppState;

class AccountSwitcherModel final : public QObject {
    Q_OBJECT
public:
    struct Row {
        QString username;
        bool isCurrent = false;
        QString initial; //!< the avatar's letter
        bool operator==(const Row&) const = default;
    };

    explicit AccountSwitcherModel(AppState& app, QObject* parent = nullptr);

    //! One row per stored account, in stored order. While a switch runs, the account it switches
    //! to is the current one, here and in the texts below.
    std::vector<Row> rows() const;
    //! "当前 · <display name> (@<name>)", or "未登录" without a current user.
    QString headerLine() const;
    bool hasCurrentUser() const;
    //! The subtitle of "退出当前账号".
    QString forgetSubtitle() const;

    // ---- switching and forgetting ----------------------------------------------------------

    //! The current account's row does nothing; any other switches to it. A switch that fails
    //! keeps the sheet open with its error; one that succeeds asks for the sheet to close.
    QCoro::Task<void> tapRow(QString username);
    //! Removes the current account from the device, without asking.
    QCoro::Task<void> forgetCurrent();
    //! Why the last switch or removal failed.
    const std::optional<QString>& actionError() const { return m_actionError; }

    // ---- add-account sheet -----------------------------------------------------------------

    bool showAddUser() const { return m_showAddUser; }
    void setShowAddUser(bool value);
    const QString& addUsername() const { return m_addUsername; }
    void setAddUsername(const QString& value);
    const QString& addPassword() const { return m_addPassword; }
    void setAddPassword(const QString& value);
    const std::optional<QString>& addError() const { return m_addError; }
    bool isAddingUser() const { return m_isAddingUser; }
    //! Both fields hold something (blanks count) and no add runs.
    bool canAdd() const;
    //! Signs the account in and makes it current; on success both sheets close.
    QCoro::Task<void> addUser();

    bool showRelations() const { return m_showRelations; }
    void setShowRelations(bool value);

signals:
    void changed();
    //! The switcher should close (with any sheet it opened).
    void dismissRequested();

private:
    struct Current {
        QString username;
        QString displayName;
    };
    //! The account shown as current: the one a running switch goes to, else the signed-in one.
    std::optional<Current> current() const;
    QCoro::Task<void> runAction(QString username, bool forget);

    QPointer<AppState> m_app;
    std::optional<QString> m_switchingTo;
    std::uint64_t m_switches = 0; //!< the last switch started ends the shown one
    std::optional<QString> m_actionError;
    bool m_showAddUser = false;
    QString m_addUsername;
    QString m_addPassword;
    std::optional<QString> m_addError;
    bool m_isAddingUser = false;
    bool m_showRelations = false;
};

} // namespace kovalt
