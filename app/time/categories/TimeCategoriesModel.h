// SPDX-License-Identifier: MIT
// The time categories screen: the time store's categories grouped by value dimension, the reload
// behind the status row, the editor's start colour and the store calls of create, edit and delete.
// QtCore only.
#pragma once

#include "app/kit/page/StoreAwait.h"
#include "core/records/Models.h"

#include <QCoroTask>
#include <QObject>

#include <cstdint>
#include <optional>
#include <vector>

namespace kovalt {

class TimeStore;

struct TimeCategoryGroup {
    QString dim;
    std::vector<TimeCategory> items;
    bool operator==(const TimeCategoryGroup&) const = default;
};

//! The groups "推进", "应付", "维持", "消遣", "其他", in that order, each in the order given and
//! only when it has members. A missing or empty value dimension counts as "其他"; any other
//! dimension (such as "睡眠") is in no group.
std::vector<TimeCategoryGroup> groupedTimeCategories(const std::vector<TimeCategory>& categories);
//! A divider follows every row but the one whose id is the group's last id.
bool timeCategoryRowHasDivider(const TimeCategoryGroup& group, const TimeCategory& item);
//! The edit sheet's start colour: the category's own when it is a valid "#RRGGBB", else "#4F46E5".
QString timeCategoryEditColor(const TimeCategory& category);
//! "N 个".
QString timeCategoryCountText(std::size_t count);

class TimeCategoriesModel : public QObject {
    Q_OBJECT
public:
    //! What the list card shows.
    enum class Content { Groups, Empty };

    explicit TimeCategoriesModel(TimeStore& store, QObject* parent = nullptr);

    TimeStore& store() const { return m_store; }
    const std::vector<TimeCategory>& categories() const;
    std::vector<TimeCategoryGroup> groups() const { return groupedTimeCategories(categories()); }
    //! Every category of the store, those in no group included.
    QString countText() const { return timeCategoryCountText(categories().size()); }
    bool isLoading() const { return m_loading; }
    //! The empty state only when nothing is there and no reload runs.
    Content content() const;
    //! The status row's error: the last reload's, else (while none runs) a refused write's message
    //! that the store holds.
    std::optional<QString> statusError() const;

    //! A full refresh of the time store; the last one started decides the status row.
    QCoro::Task<void> reload();
    //! Starts a reload and returns at once.
    void startReload();
    void create(const QString& name, const QString& color);
    //! Name and colour; keywords and sort order stay as they are.
    void update(std::int64_t id, const QString& name, const QString& color);
    void remove(std::int64_t id);

signals:
    void changed();

private:
    TimeStore& m_store;
    bool m_loading = false;
    std::optional<QString> m_errorText;
    LatestLoad m_loads;
};

} // namespace kovalt
