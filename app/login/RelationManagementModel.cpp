// SPDX-License-Identifier: MIT
#include "app/login/RelationManagementModel.h"

#include "app/login/AccountText.h"
#include "core/appstate/AppState.h"
#include "core/client/OrvaneAPIError.h"

namespace kovalt {

namespace {

// A change made from the sheet still reaches the application's current user when the sheet has
// closed before the change was answered.
QCoro::Task<void> reloadWithoutSheet(QPointer<AppState> app)
{
    if (!app)
        co_return;
    std::optional<UserProfile> loaded;
    try {
        UserProfile value = co_await app->loadProfile();
        loaded = std::move(value);
    } catch (const Cancelled&) {
        co_return;
    } catch (const std::exception&) {
    }
    if (app)
        app->setCurrentUser(std::move(loaded));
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
    return !m_bindUsername.isEmpty() && !m_isBinding;
}

QCoro::Task<void> RelationManagementModel::loadProfile()
{
    if (!m_app)
        co_return;
    QPointer<RelationManagementModel> self(this);
    const std::uint64_t generation = ++m_loadGeneration;
    const CancelToken cancel = m_loads.token();
    std::optional<UserProfile> loaded;
    try {
        UserProfile value = co_await m_app->loadProfile(cancel);
        loaded = std::move(value);
    } catch (const Cancelled&) {
        // The sheet closed: the load is dropped and changes nothing.
        co_return;
    } catch (const std::exception&) {
        // A failed load is silent; the spinner shows again.
    }
    if (!self || generation != m_loadGeneration)
        co_return;
    m_profile = loaded;
    emit changed();
    if (m_app)
        m_app->setCurrentUser(std::move(loaded));
}

QCoro::Task<void> RelationManagementModel::bindMember()
{
    if (!canBind() || !m_app)
        co_return;
    QPointer<RelationManagementModel> self(this);
    QPointer<AppState> app = m_app;
    m_isBinding = true;
    m_addError.reset();
    emit changed();

    AddRelationRequest request{login::cleanUsername(m_bindUsername), QStringLiteral("member")};
    std::optional<QString> failure;
    try {
        co_await app->addRelation(request);
    } catch (const OrvaneAPIError& e) {
        failure = e.userMessage();
    } catch (const Cancelled&) {
        co_return;
    } catch (const std::exception& e) {
        failure = QStringLiteral("绑定失败：") + login::errorDescription(e);
    }
    if (!self) {
        if (!failure)
            co_await reloadWithoutSheet(app);
        co_return;
    }
    if (failure) {
        m_addError = std::move(failure);
        m_isBinding = false;
        emit changed();
        co_return;
    }
    m_bindUsername.clear();
    emit changed();
    co_await loadProfile();
    if (!self)
        co_return;
    m_isBinding = false;
    emit changed();
}

QCoro::Task<void> RelationManagementModel::transferOwnerTo(std::int64_t memberID)
{
    if (!m_app)
        co_return;
    QPointer<RelationManagementModel> self(this);
    QPointer<AppState> app = m_app;
    TransferOwnerRequest request{memberID};
    std::optional<QString> failure;
    try {
        co_await app->transferOwner(request);
    } catch (const Cancelled&) {
        co_return;
    } catch (const std::exception& e) {
        failure = QStringLiteral("移交失败：") + login::errorDescription(e);
    }
    if (!self) {
        if (!failure)
            co_await reloadWithoutSheet(app);
        co_return;
    }
    if (failure) {
        m_addError = std::move(failure);
        emit changed();
        co_return;
    }
    co_await loadProfile();
}

QCoro::Task<void> RelationManagementModel::removeMember(std::int64_t id)
{
    if (!m_app)
        co_return;
    QPointer<RelationManagementModel> self(this);
    QPointer<AppState> app = m_app;
    std::optional<QString> failure;
    try {
        co_await app->removeRelation(id);
    } catch (const Cancelled&) {
        co_return;
    } catch (const std::exception& e) {
        failure = QStringLiteral("移除失败：") + login::errorDescription(e);
    }
    if (!self) {
        if (!failure)
            co_await reloadWithoutSheet(app);
        co_return;
    }
    if (failure) {
        m_addError = std::move(failure);
        emit changed();
        co_return;
    }
    co_await loadProfile();
}

} // namespace kovalt
