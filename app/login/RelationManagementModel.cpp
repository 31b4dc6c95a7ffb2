// SPDX-License-Identifier: MIT
#include "app/login/RelationManagementModel.h"

#include "app/login/AccountText.h"
#include "core/appstate/AppState.h"

namespace kovalt {

namespace {

// A change made from the sheet still reaches the application's current user when the sheet has
// closed before the change was answered.
QCoro::Task<void> reloadWithoutSheet(QPointer<AppState> app)
{
    if (!app)
        co_return;
    // Started without the sheet's cancel token, since that source is cancelled when the sheet goes
    // away and this load has to outlive it.
    auto loading = app->loadProfile();
    StoreReply<UserProfile> loaded = co_await std::move(loading);
    // Called off, or another user signed in meanwhile: not this sheet's user any more.
    if (!loaded.value && !loaded.error)
        co_return;
    if (app)
        app->setCurrentUser(std::move(loaded.value));
}

} // namespace

RelationManagementModel::RelationManagementModel(AppState& app, QObject* parent) : QObject(parent), m_app(&app)
{
}

RelationManagementModel::~RelationManagementModel()
{
    m_loads.cancel();
}

QString RelationManagementModel::roleLabel(const QString& role)
{
    return role == QLatin1String("admin") ? QStringLiteral("管理员") : QStringLiteral("成员");
}

QString RelationManagementModel::relationLine(const Relation& relation)
{
    // With role "admin", an outgoing relation reads "你绑定的 · 管理员"; any other direction reads "TA
    // 绑定你 · 你是 管理员".
    if (relation.direction == QLatin1String("outgoing"))
        return QStringLiteral("你绑定的 · ") + roleLabel(relation.role);
    return QStringLiteral("TA 绑定你 · 你是 ") + roleLabel(relation.role);
}

bool RelationManagementModel::hasMenu(const Relation& relation)
{
    return relation.direction == QLatin1String("outgoing");
}

std::vector<RelationManagementModel::Relation> RelationManagementModel::relations() const
{
    // No profile and a profile without a list both come back empty here; a caller that must tell
    // loading from having no members checks profile() first.
    if (!m_profile || !m_profile->relations)
        return {};
    return *m_profile->relations;
}

void RelationManagementModel::setBindUsername(const QString& value)
{
    if (value == m_bindUsername)
        return;
    m_bindUsername = value;
    emit changed();
}

bool RelationManagementModel::canBind() const
{
    // The busy flag stays set until the reload after a bind has ended, so a second click in
    // between sends nothing.
    return !m_bindUsername.isEmpty() && !m_isBinding;
}

QCoro::Task<void> RelationManagementModel::loadProfile()
{
    if (!m_app)
        co_return;
    // The token ties the request to this object's lifetime, while m_load lets a later load take
    // over from an earlier one.
    auto loading = m_load.run(this, m_app->loadProfile(m_loads.token()));
    std::optional<StoreReply<UserProfile>> reply = co_await std::move(loading);
    // A newer load owns the sheet, or the sheet closed. Called off or for another user: dropped.
    if (!reply || (!reply->value && !reply->error))
        co_return;
    // A failed load is silent; the spinner shows again.
    m_profile = reply->value;
    // The reply's value was copied into m_profile above, so listeners already see the new profile
    // and the original can still be moved to the application below.
    emit changed();
    if (m_app)
        m_app->setCurrentUser(std::move(reply->value));
}

QCoro::Task<void> RelationManagementModel::bindMember()
{
    if (!canBind() || !m_app)
        co_return;
    // Both pointers live in the coroutine frame: once the sheet is gone, m_app can no longer be
    // read, but the local copy still can.
    QPointer<RelationManagementModel> self(this);
    QPointer<AppState> app = m_app;
    m_isBinding = true;
    m_addError.reset();
    emit changed();

    AddRelationRequest request{login::cleanUsername(m_bindUsername), QStringLiteral("member")};
    auto sending = app->addRelation(std::move(request));
    StoreReply<AnyDict> reply = co_await std::move(sending);
    if (!reply.value && !reply.error) {
        // Called off, or another user signed in: nothing to show, and the button comes back.
        if (self) {
            m_isBinding = false;
            emit changed();
        }
        co_return;
    }
    // The sheet closed while the bind was under way. A success still has to reach the current
    // user; a failure has nowhere left to be shown.
    if (!self) {
        if (reply.value)
            co_await reloadWithoutSheet(app);
        co_return;
    }
    // The typed name is kept on failure, so the user can correct it and try again.
    if (reply.error) {
        m_addError = std::move(reply.error);
        m_isBinding = false;
        emit changed();
        co_return;
    }
    m_bindUsername.clear();
    emit changed();
    // m_isBinding stays true during this reload, which keeps the button disabled until the load
    // has ended.
    co_await loadProfile();
    // The reload is a second wait, so the sheet may have closed again since the last check.
    if (!self)
        co_return;
    m_isBinding = false;
    emit changed();
}

template <class T>
QCoro::Task<void> RelationManagementModel::changeRelation(QCoro::Task<StoreReply<T>> sending, QString failurePrefix)
{
    QPointer<RelationManagementModel> self(this);
    QPointer<AppState> app = m_app;
    StoreReply<T> reply = co_await std::move(sending);
    // Neither a value nor an error means the change was called off or belongs to another user, so
    // the list and the error line stay as they are.
    if (!reply.value && !reply.error)
        co_return;
    if (!self) {
        if (reply.value)
            co_await reloadWithoutSheet(app);
        co_return;
    }
    if (reply.error) {
        // With the prefix "移除失败：" and the error "denied", the line reads "移除失败：denied".
        m_addError = failurePrefix + *reply.error;
        emit changed();
        co_return;
    }
    co_await loadProfile();
}

QCoro::Task<void> RelationManagementModel::transferOwnerTo(std::int64_t memberID)
{
    if (!m_app)
        co_return;
    // The request type fixes T, so transfers and removals share one path for errors, reloads and a
    // closed sheet.
    auto changing = changeRelation(m_app->transferOwner(TransferOwnerRequest{memberID}),
                                   QStringLiteral("移交失败："));
    co_await std::move(changing);
}

QCoro::Task<void> RelationManagementModel::removeMember(std::int64_t id)
{
    if (!m_app)
        co_return;
    auto changing = changeRelation(m_app->removeRelation(id), QStringLiteral("移除失败："));
    co_await std::move(changing);
}

} // namespace kovalt
