// SPDX-License-Identifier: MIT
#include "app/mail/workbench/MailWorkbenchModel.h"

#include "core/mail/MailStore.h"
#include "core/store/Detach.h"

#include <algorithm>
#include <iterator>

namespace kovalt::mail {

std::vector<MailItem> filteredItems(const std::vector<MailItem>& list, Mailbox box)
{
    if (box == Mailbox::all)
        return list;
    std::vector<MailItem> out;
    std::copy_if(list.begin(), list.end(), std::back_inserter(out),
                 [box](const MailItem& m) { return mailboxFrom(m.source) == box; });
    return out;
}

std::int64_t unreadCount(const std::vector<MailItem>& items, Mailbox box)
{
    return std::count_if(items.begin(), items.end(), [box](const MailItem& m) {
        return m.isUnread() && (box == Mailbox::all || mailboxFrom(m.source) == box);
    });
}

QString headerSubtitle(const std::vector<MailItem>& items, bool isLoading, Mailbox box)
{
    if (isLoading && items.empty())
        return QStringLiteral("加载中…");
    const auto shown = std::count_if(items.begin(), items.end(), [box](const MailItem& m) {
        return box == Mailbox::all || mailboxFrom(m.source) == box;
    });
    QString text = QString::number(shown) + QStringLiteral(" 封 · ") + QString::number(unreadCount(items, box)) +
                   QStringLiteral(" 封未读");
    if (box != Mailbox::all)
        text += QStringLiteral(" · ") + mailboxLabel(box);
    return text;
}

bool showsHeaderSpinner(const std::vector<MailItem>& items, bool isLoading)
{
    return isLoading && !items.empty();
}

QString pillAccessibleName(Mailbox box, std::int64_t unread)
{
    if (unread < 1)
        return mailboxLabel(box);
    return mailboxLabel(box) + QStringLiteral("，") + QString::number(unread) + QStringLiteral(" 封未读");
}

std::optional<std::int64_t> selectionAfterMailboxChange(const std::vector<MailItem>& items,
                                                        std::optional<std::int64_t> selected, Mailbox next)
{
    if (!selected)
        return std::nullopt;
    const bool shown = std::any_of(items.begin(), items.end(), [&](const MailItem& m) {
        return m.id == *selected && (next == Mailbox::all || mailboxFrom(m.source) == next);
    });
    return shown ? selected : std::nullopt;
}

MailListBody listBody(std::size_t filteredCount, bool isLoading)
{
    if (filteredCount == 0 && isLoading)
        return MailListBody::Loading;
    return filteredCount > 0 ? MailListBody::Rows : MailListBody::Empty;
}

MailEmptyListFace emptyList(Mailbox box)
{
    if (box == Mailbox::all)
        return {mailboxEmptyIcon(box), MailTone::gray300, 1.0, QStringLiteral("收件箱已清空"),
                QStringLiteral("后端邮件同步后将显示")};
    return {mailboxEmptyIcon(box), mailboxTint(box), 0.4, mailboxLabel(box) + QStringLiteral(" 暂无邮件"),
            QStringLiteral("切到「全部」看其它邮箱")};
}

MailRowChips rowChips(const MailItem& item)
{
    MailRowChips chips{std::nullopt, sourceChip(item.source), item.ai_analyzed, statusDot(item.status)};
    if (item.kind != QLatin1String("email"))
        chips.kind = kindChip(item.kind);
    return chips;
}

QString adsHeaderText(std::size_t count)
{
    return QStringLiteral("已屏蔽 ") + QString::number(count) + QStringLiteral(" 封");
}

MailWorkbenchModel::MailWorkbenchModel(MailStore& store, QObject* parent) : QObject(parent), m_store(store)
{
    connect(&m_store, &StoreBase::changed, this, &MailWorkbenchModel::changed);
}

std::vector<MailItem> MailWorkbenchModel::shownItems() const
{
    return filteredItems(m_store.items(), m_mailbox);
}

std::vector<MailItem> MailWorkbenchModel::shownAds() const
{
    return filteredItems(m_store.adItems(), m_mailbox);
}

void MailWorkbenchModel::select(std::optional<std::int64_t> id)
{
    if (m_selectedId == id)
        return;
    m_selectedId = id;
    emit selectionChanged();
    emit changed();
}

void MailWorkbenchModel::setMailbox(Mailbox box)
{
    if (m_mailbox == box)
        return;
    m_mailbox = box;
    const std::optional<std::int64_t> kept = selectionAfterMailboxChange(m_store.items(), m_selectedId, box);
    if (kept != m_selectedId) {
        m_selectedId = kept;
        emit selectionChanged();
    }
    emit changed();
}

void MailWorkbenchModel::setShowAds(bool show)
{
    if (m_showAds == show)
        return;
    m_showAds = show;
    emit changed();
}

void MailWorkbenchModel::refresh()
{
    detach(m_store.refresh(), "refreshing the mail list");
}

} // namespace kovalt::mail
