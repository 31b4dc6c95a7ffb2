// SPDX-License-Identifier: MIT
// Daily, weekly, monthly and custom reports: the history list and the reports opened so far, each
// in its own snapshot and the few used last in memory too, so that it shows at once the next time.
// Its screens load it; the application state creates and resets it.
#pragma once

#include "core/client/ReportModels.h"
#include "core/store/StoreBase.h"

#include <QCoroTask>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace kovalt {

class ReportsStore final : public StoreBase {
    Q_OBJECT
public:
    //! One report's page, under its own snapshot key.
    struct HTMLSnapshot {
        QString html; //!< "html", required

        static auto jsonFields() { return json::fields(json::field("html", &HTMLSnapshot::html)); }
    };
    //! The history, under "reports-history": the rows as ReportListItem writes them.
    struct HistorySnapshot {
        std::vector<ReportListItem> items; //!< "items", required

        static auto jsonFields() { return json::fields(json::field("items", &HistorySnapshot::items)); }
    };

    //! How many reports memory keeps: each is a whole HTML document, up to tens of megabytes.
    static constexpr std::size_t kReportsInMemory = 4;

    explicit ReportsStore(const StoreContext& context = {}, QObject* parent = nullptr);

    //! Report HTML by "<period>/<key>", of the kReportsInMemory reports read or loaded last.
    const std::map<QString, QString>& memCache() const { return m_memCache; }
    const std::vector<ReportListItem>& historyItems() const { return m_historyItems; }
    const LoadState& state() const { return m_state; }

    //! The last known page of the report, from memory or its snapshot; never a request.
    std::optional<QString> cachedHTML(const QString& period, const QString& key);
    //! Fetches the report, asking the backend to generate it again first when `force` is set
    //! (never for "custom"; a failed regeneration is silent). The page, or the failure's message,
    //! which goes to state() as well; neither when the user changed meanwhile or `cancel` called
    //! the load off (then nothing of it is kept).
    QCoro::Task<StoreReply<QString>> load(QString period, QString key, bool force, CancelToken cancel = {});
    //! The last 100 generated reports of every period; once they load, the message of an earlier
    //! failure goes.
    QCoro::Task<void> refreshHistory();

    //! "<period>/<key>", as given.
    static QString memoryKey(const QString& period, const QString& key);
    //! "report-<period>-<key>-v2" with each part escaped reversibly, so no two reports share a
    //! file and the key stays a plain file name.
    static QString snapshotKey(const QString& period, const QString& key);

private:
    void clearForUser() override;
    void restoreSnapshot();
    //! Keeps `html` in memory as the report used last, and lets the one used longest ago go.
    void remember(const QString& memory, const QString& html);

    std::map<QString, QString> m_memCache;
    //! The memory keys, the one used last at the back.
    std::vector<QString> m_memOrder;
    std::vector<ReportListItem> m_historyItems;
    LoadState m_state;
};

} // namespace kovalt
