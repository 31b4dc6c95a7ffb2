// SPDX-License-Identifier: MIT
// Mail digests: the first page of ordinary and of advertising mail, shown from the last snapshot
// at once, and the few mails selected last in full. Status and advertising marks show at once and
// are written afterwards; a refused write undoes only that change, and a list or mail read before
// a mark went through keeps the mark. Its screens load it; the application state creates and
// resets it.
#pragma once

#include "core/records/MailDomainModels.h"
#include "core/store/SnapshotWrites.h"
#include "core/store/StoreBase.h"
#include "core/store/WriteLog.h"

#include <QCoroTask>

class QIODevice;

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace kovalt {

class MailStore final : public StoreBase {
    Q_OBJECT
public:
    //! What the store keeps in the widget cache under "mail-store".
    struct Snapshot {
        std::vector<MailItem> items;   //!< "items", required
        std::vector<MailItem> adItems; //!< "adItems", required

        static auto jsonFields()
        {
            return json::fields(json::field("items", &Snapshot::items), json::field("adItems", &Snapshot::adItems));
        }
        bool operator==(const Snapshot&) const = default;
    };
    //! Writes the snapshot's JSON text to `out` one mail at a time: thousands of mails never
    //! become one document tree nor one buffer. False when a write fails; throws EncodeError as
    //! encode() does.
    static bool writeSnapshot(const Snapshot& snapshot, QIODevice& out);

    //! How many mails in full memory keeps: each holds its whole HTML body.
    static constexpr std::size_t kDetailsInMemory = 4;

    explicit MailStore(const StoreContext& context = {}, QObject* parent = nullptr);

    const std::vector<MailItem>& items() const { return m_items; }
    const std::vector<MailItem>& adItems() const { return m_adItems; }
    const std::map<std::int64_t, MailDetail>& detailCache() const { return m_detailCache; }
    const std::set<std::int64_t>& loadingDetailIds() const { return m_loadingDetailIds; }
    const std::map<std::int64_t, QString>& detailErrorById() const { return m_detailErrorById; }
    const LoadState& state() const { return m_state; }
    //! Moves on whenever either list changes: an observer told of a change sees from it whether
    //! the lists took part (a refresh that brings the same pages only ends loading).
    std::uint64_t listsRevision() const { return m_listsRevision; }
    //! Ordinary mail whose status is "new".
    std::int64_t unreadCount() const;

    //! Page 1 of ordinary mail, then of advertising mail (three attempts each); both or nothing.
    QCoro::Task<void> refresh();
    //! One mail in full, sent once; a failure is kept per mail, never in state(). Memory keeps
    //! the details of the kDetailsInMemory mails asked for last.
    QCoro::Task<void> loadDetail(std::int64_t id);
    void setStatus(std::int64_t id, QString status);
    //! Moves the mail to the front of the other list and marks its opened detail at once.
    void setAd(std::int64_t id, bool isAd);

private:
    void clearForUser() override;
    void restoreSnapshot();
    //! An in-place change of either list, which the snapshot no longer holds.
    template <class F>
    void editList(std::vector<MailItem>& list, F&& change)
    {
        m_listsAsSaved = false;
        m_pageHashes.reset();
        ++m_listsRevision;
        edit(list, std::forward<F>(change));
    }
    //! Writes both lists as the snapshot unless it holds them already: after a refresh, and after
    //! each mark the backend took, so that a start without it shows what it last confirmed.
    //! Thousands of mails take longer to code than a frame lasts: coded and written on the
    //! cache's thread.
    void saveLists();
    //! A mark of mail `id` logged in `log` until its answer; the lists are saved once the backend
    //! took it.
    template <class T>
    QCoro::Task<void> sendMark(WriteLog<std::int64_t>& log, std::int64_t id, QCoro::Task<T> request, Undo undo);
    //! Keeps the answer for mail `id`, then lets go of the details asked for longest ago.
    void keepDetail(std::int64_t id, MailDetail detail);

    //! Where the two write logs stood when a read was asked for.
    struct MarksAsked {
        std::uint64_t status = 0;
        std::uint64_t ad = 0;
    };
    MarksAsked marksNow() const { return {m_statusWrites.now(), m_adWrites.now()}; }
    //! The status and the advertising mark the store shows for the mail, in its lists or opened.
    std::optional<QString> shownStatus(std::int64_t id) const;
    std::optional<bool> shownAdMark(std::int64_t id) const;
    //! Pages asked for at `asked`, with the marks written since as the store shows them: a page
    //! the backend read before a mark landed shows the mail as it was.
    void keepMarksSince(std::vector<MailItem>& ordinary, std::vector<MailItem>& ads, MarksAsked asked) const;

    std::vector<MailItem> m_items;
    std::vector<MailItem> m_adItems;
    std::uint64_t m_listsRevision = 0;
    //! The lists are the snapshot's, as read or as last written, unchanged since.
    bool m_listsAsSaved = false;
    //! Counts the snapshot writes asked for: only the last one's failure matters.
    SnapshotWrites m_snapshotWrites;
    //! The hashes of the bodies of the two pages the lists are, while the lists are just those
    //! pages: a refresh whose pages hash the same decodes neither again.
    struct PageHashes {
        std::size_t ordinary = 0;
        std::size_t ads = 0;
        bool operator==(const PageHashes&) const = default;
    };
    std::optional<PageHashes> m_pageHashes;
    std::map<std::int64_t, MailDetail> m_detailCache;
    //! The mails whose detail was asked for, the last one at the back.
    std::vector<std::int64_t> m_detailOrder;
    std::set<std::int64_t> m_loadingDetailIds;
    std::map<std::int64_t, QString> m_detailErrorById;
    LoadState m_state;
    WriteLog<std::int64_t> m_statusWrites;
    WriteLog<std::int64_t> m_adWrites;
};

} // namespace kovalt
