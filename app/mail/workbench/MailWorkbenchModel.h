// SPDX-License-Identifier: MIT
// The mail workbench's state and rules: the one selection, the chosen mailbox, the folded or
// open ads section, and what the list pane shows of the store (filter, counts, header subtitle,
// list body, empty texts). Built afresh each time the screen is made; nothing is kept.
#pragma once

#include "app/mail/MailChipsModel.h"
#include "core/records/MailDomainModels.h"

#include <QObject>

#include <cstdint>
#include <optional>
#include <vector>

namespace kovalt {

class MailStore;

namespace mail {

//! The mails of `list` filed under `box`, in the list's order (all of them for `all`).
std::vector<MailItem> filteredItems(const std::vector<MailItem>& list, Mailbox box);
//! Unread mails ("new") of `items` filed under `box`; the caller passes ordinary mail only.
std::int64_t unreadCount(const std::vector<MailItem>& items, Mailbox box);
//! "加载中…" while loading an empty store; else "N 封 · U 封未读" of the filtered mail, with
//! " · <label>" off "全部".
QString headerSubtitle(const std::vector<MailItem>& items, bool isLoading, Mailbox box);
//! The small spinner of the header: only while loading a store that holds mail.
bool showsHeaderSpinner(const std::vector<MailItem>& items, bool isLoading);
//! The pill read out: its label, then "，N 封未读" from one unread mail on.
QString pillAccessibleName(Mailbox box, std::int64_t unread);
//! The selection after choosing `next`: kept only when the list of `next` shows that mail (ads
//! are not looked at, so a selected ad is always let go).
std::optional<std::int64_t> selectionAfterMailboxChange(const std::vector<MailItem>& items,
                                                        std::optional<std::int64_t> selected, Mailbox next);

//! What stands where the rows go.
enum class MailListBody { Loading, Rows, Empty };
MailListBody listBody(std::size_t filteredCount, bool isLoading);

//! The empty list of a mailbox.
struct MailEmptyListFace {
    QString icon;
    MailTone tone;
    double opacity = 1.0;
    QString title;
    QString message;
    bool operator==(const MailEmptyListFace&) const = default;
};
MailEmptyListFace emptyList(Mailbox box);

//! The chips of a mail row: its kind (none for "email"), its source, the AI chip when analysed,
//! and its status at the trailing end.
struct MailRowChips {
    std::optional<ChipFace> kind;
    ChipFace source;
    bool ai = false;
    ChipFace status;
    bool operator==(const MailRowChips&) const = default;
};
MailRowChips rowChips(const MailItem& item);

//! "已屏蔽 N 封".
QString adsHeaderText(std::size_t count);

//! The screen's state over the mail store: selection, mailbox and the ads section's switch.
class MailWorkbenchModel : public QObject {
    Q_OBJECT
public:
    explicit MailWorkbenchModel(MailStore& store, QObject* parent = nullptr);

    MailStore& store() const { return m_store; }
    const std::optional<std::int64_t>& selectedId() const { return m_selectedId; }
    Mailbox mailbox() const { return m_mailbox; }
    bool showAds() const { return m_showAds; }

    //! Ordinary and advertising mail of the chosen mailbox.
    std::vector<MailItem> shownItems() const;
    std::vector<MailItem> shownAds() const;

    void select(std::optional<std::int64_t> id);
    //! Applies the selection rule of a mailbox change.
    void setMailbox(Mailbox box);
    void setShowAds(bool show);
    //! Starts a refresh of the store; overlapping refreshes are the store's to take.
    void refresh();

signals:
    //! The selection, mailbox or ads switch changed, or the store did.
    void changed();
    void selectionChanged();

private:
    MailStore& m_store;
    std::optional<std::int64_t> m_selectedId;
    Mailbox m_mailbox = Mailbox::all;
    bool m_showAds = false;
};

} // namespace mail
} // namespace kovalt
