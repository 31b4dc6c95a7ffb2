// SPDX-License-Identifier: MIT
#include "app/mail/detail/MailDetailModel.h"

#include "core/mail/MailStore.h"
#include "core/store/Detach.h"

namespace kovalt::mail {

// Works out what the detail pane shows for the selected mail and passes its actions on to the
// store. MailDetailModel itself holds just the selected id and the remote permission; details,
// loading ids and errors are read from the store at each call, so the store's change signal is
// passed on as the model's own. A selection runs through setMailId to reload and the store, and
// listeners then ask content() again. The two free functions keep the rules apart from that state,
// deciding from their arguments alone.
MailDetailContent detailContent(std::int64_t id, const std::map<std::int64_t, MailDetail>& cache,
                                const std::set<std::int64_t>& loading, const std::map<std::int64_t, QString>& errors)
{
    if (cache.contains(id))
        return MailDetailContent::Detail;
    // Loading before the error: a retry shows the skeleton though the old message is still kept.
    if (loading.contains(id))
        return MailDetailContent::Skeleton;
    if (errors.contains(id))
        return MailDetailContent::Error;
    return MailDetailContent::Nothing;
}

std::vector<MailActionFace> actionButtons(const QString& status, bool isAd)
{
    // The order of the pushes is the order on screen. "new" without the mark gives MarkRead, Done,
    // Archive, MarkAd; "archived" with the mark gives Done, Unblock.
    std::vector<MailActionFace> out;
    if (status == u"new")
        out.push_back({MailAction::MarkRead, QStringLiteral("envelope.open"), QStringLiteral("标为已读"), MailTone::indigo});
    if (status != u"done")
        out.push_back({MailAction::Done, QStringLiteral("checkmark.circle"), QStringLiteral("完成"), MailTone::success});
    if (status != u"archived")
        out.push_back({MailAction::Archive, QStringLiteral("archivebox"), QStringLiteral("归档"), MailTone::gray500});
    if (isAd)
        out.push_back({MailAction::Unblock, QStringLiteral("slash.circle.fill"), QStringLiteral("取消屏蔽"), MailTone::warning});
    else
        out.push_back({MailAction::MarkAd, QStringLiteral("slash.circle"), QStringLiteral("标为广告"), MailTone::expense});
    return out;
}

MailDetailModel::MailDetailModel(MailStore& store, QObject* parent) : QObject(parent), m_store(store)
{
    connect(&m_store, &MailStore::changed, this, &MailDetailModel::changed);
}

void MailDetailModel::setMailId(std::optional<std::int64_t> id)
{
    if (id == m_mailId)
        return;
    m_mailId = id;
    // Remote content is allowed for one mail at a time.
    m_allowRemote = false;
    // The id and the permission are both set by now, so a signal sent while the load starts
    // already finds the new mail with remote content off. Clearing the selection loads nothing but
    // still emits.
    if (m_mailId)
        reload();
    emit changed();
}

MailDetailContent MailDetailModel::content() const
{
    if (!m_mailId)
        return MailDetailContent::Nothing;
    return detailContent(*m_mailId, m_store.detailCache(), m_store.loadingDetailIds(), m_store.detailErrorById());
}

const MailDetail* MailDetailModel::detail() const
{
    if (!m_mailId)
        return nullptr;
    const auto found = m_store.detailCache().find(*m_mailId);
    // Points into the store's cache entry, not at a copy: use it before that entry can be replaced
    // or erased.
    return found == m_store.detailCache().end() ? nullptr : &found->second;
}

QString MailDetailModel::errorMessage() const
{
    if (!m_mailId)
        return {};
    const auto found = m_store.detailErrorById().find(*m_mailId);
    return found == m_store.detailErrorById().end() ? QString() : found->second;
}

void MailDetailModel::reload()
{
    if (m_mailId)
        detach(m_store.loadDetail(*m_mailId), "loading a mail");
}

void MailDetailModel::perform(MailAction action)
{
    const MailDetail* shown = detail();
    if (!shown)
        return;
    // Copied out before the store is called, because `shown` points into the cache that the call
    // may change.
    const std::int64_t id = shown->id;
    switch (action) {
    case MailAction::MarkRead:
        m_store.setStatus(id, QStringLiteral("read"));
        break;
    case MailAction::Done:
        m_store.setStatus(id, QStringLiteral("done"));
        break;
    case MailAction::Archive:
        m_store.setStatus(id, QStringLiteral("archived"));
        break;
    case MailAction::MarkAd:
        m_store.setAd(id, true);
        break;
    case MailAction::Unblock:
        m_store.setAd(id, false);
        break;
    }
}

void MailDetailModel::allowRemoteImages()
{
    if (m_allowRemote)
        return;
    m_allowRemote = true;
    emit changed();
}

} // namespace kovalt::mail
