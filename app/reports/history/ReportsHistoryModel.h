// SPDX-License-Identifier: MIT
// The archived reports as the reports store holds them, in its order: a row per report, the
// header's count, the store's last failure (a failed report load of the viewer shows here too)
// and which content shows. Read-only: nothing here opens a report. QtCore only.
#pragma once

#include "core/client/ReportModels.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace kovalt {

class ReportsStore;

//! One history row as shown.
struct ReportsHistoryRow {
    QString symbol; //!< "sun.max", "calendar", "calendar.badge.clock" or "doc"
    QString label;  //!< "日报", "周报", "月报" or the period as received
    QString key;    //!< as received
    QString date;   //!< the first ten characters of generated_at
    bool operator==(const ReportsHistoryRow&) const = default;

    static ReportsHistoryRow of(const ReportListItem& item);
};

class ReportsHistoryModel : public QObject {
    Q_OBJECT
public:
    enum class Content { Spinner, Rows, Empty };

    explicit ReportsHistoryModel(ReportsStore& store, QObject* parent = nullptr);

    //! "10 份封档", or the hint of an empty history.
    QString subtitle() const;
    const std::optional<QString>& errorMessage() const;
    //! The spinner only while the list is empty and a report loads (the history refresh never
    //! marks the store as loading); rows whenever there are some.
    Content content() const;
    std::vector<ReportsHistoryRow> rows() const;

    //! Asks the store for the history again.
    void refresh();

signals:
    void changed();

private:
    ReportsStore& m_store;
};

} // namespace kovalt
