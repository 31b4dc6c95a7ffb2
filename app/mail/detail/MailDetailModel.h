// SPDX-License-Identifier: MIT
// The detail pane's state over the mail store: which mail it shows, what stands in its place
// (the mail, the skeleton, the error or nothing), the action buttons of the mail's status and
// advertising mark, and the permission to load the mail's remote content.
#pragma once

#include "app/mail/MailChipsModel.h"
#include "core/records/MailDomainModels.h"

#include <QObject>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace kovalt {

class MailStore;

namespace mail {

//! What the pane shows for a mail, first that holds: its cached detail, the skeleton while it
//! loads, its error, nothing.
enum class MailDetailContent { Detail, Skeleton, Error, Nothing };
MailDetailContent detailContent(std::int64_t id, const std::map<std::int64_t, MailDetail>& cache,
                                const std::set<std::int64_t>& loading, const std::map<std::int64_t, QString>& errors);

//! What a button of the action bar sends.
enum class MailAction { MarkRead, Done, Archive, MarkAd, Unblock };

struct MailActionFace {
    MailAction action;
    QString icon;
    QString label;
    MailTone tone;
    bool operator==(const MailActionFace&) const = default;
};
//! "标为已读" for "new" only, "完成" unless done, "归档" unless archived, then "标为广告" or
//! "取消屏蔽" by the mark.
std::vector<MailActionFace> actionButtons(const QString& status, bool isAd);

//! The pane of one selected mail at a time.
class MailDetailModel : public QObject {
    Q_OBJECT
public:
    explicit MailDetailModel(MailStore& store, QObject* parent = nullptr);

    MailStore& store() const { return m_store; }
    const std::optional<std::int64_t>& mailId() const { return m_mailId; }
    //! Selecting another mail loads it and takes the remote permission back; the same mail again
    //! does neither.
    void setMailId(std::optional<std::int64_t> id);

    MailDetailContent content() const;
    //! The cached detail of the mail, if any.
    const MailDetail* detail() const;
    QString errorMessage() const;
    //! Loads the mail again (the error card's "重试").
    void reload();
    //! Sends what a button of the action bar stands for.
    void perform(MailAction action);

    bool remoteAllowed() const { return m_allowRemote; }
    //! "加载远程图片": the mail shown may load its remote content.
    void allowRemoteImages();

signals:
    //! The mail, the store's detail state or the permission changed.
    void changed();

private:
    MailStore& m_store;
    std::optional<std::int64_t> m_mailId;
    bool m_allowRemote = false;
};

} // namespace mail
} // namespace kovalt
