// SPDX-License-Identifier: MIT
// What the member relations sheet shows and does: the signed-in user's bound accounts, binding
// a member, handing the admin role over and removing a member, through the application state.
#pragma once

#include "app/kit/page/StoreAwait.h"
#include "core/client/AuthModels.h"
#include "core/client/CancelToken.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <cstdint>
#include <optional>
#include <vector>

namespace kovalt {

class AppState;

class RelationManagementModel final : public QObject {
    Q_OBJECT
public:
    using Relation = UserProfile::Relation;

    explicit RelationManagementModel(AppState& app, QObject* parent = nullptr);
    //! Calls off a load still running; its answer then changes nothing.
    ~RelationManagementModel() override;

    //! "管理员" for "admin", "成员" for anything else.
    static QString roleLabel(const QString& role);
    //! "你绑定的 · <role>" for an outgoing binding, "TA 绑定你 · 你是 <role>" otherwise.
    static QString relationLine(const Relation& relation);
    //! Only bindings the user made have the transfer and remove menu.
    static bool hasMenu(const Relation& relation);

    //! The profile as last loaded; none while loading and after a failed load.
    const std::optional<UserProfile>& profile() const { return m_profile; }
    //! The relations of the profile; a missing list counts as empty.
    std::vector<Relation> relations() const;

    const QString& bindUsername() const { return m_bindUsername; }
    void setBindUsername(const QString& value);
    const std::optional<QString>& addError() const { return m_addError; }
    bool isBinding() const { return m_isBinding; }
    //! The raw field is not empty (blanks count) and no bind runs.
    bool canBind() const;

    //! GET /auth/me; the profile, or none on failure, also becomes the application's current user.
    //! The last load started decides.
    QCoro::Task<void> loadProfile();
    QCoro::Task<void> bindMember();
    //! No confirmation and no busy guard: the backend refuses what it does not allow.
    QCoro::Task<void> transferOwnerTo(std::int64_t memberID);
    QCoro::Task<void> removeMember(std::int64_t id);

signals:
    void changed();

private:
    //! A transfer or removal: the failure's message after `failurePrefix`, else a reload.
    template <class T>
    QCoro::Task<void> changeRelation(QCoro::Task<StoreReply<T>> sending, QString failurePrefix);

    QPointer<AppState> m_app;
    CancelSource m_loads; //!< cancelled when the sheet goes away
    LatestLoad m_load;
    std::optional<UserProfile> m_profile;
    QString m_bindUsername;
    std::optional<QString> m_addError;
    bool m_isBinding = false;
};

} // namespace kovalt
