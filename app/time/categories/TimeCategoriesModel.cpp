// SPDX-License-Identifier: MIT
#include "app/time/categories/TimeCategoriesModel.h"

#include "app/kit/theme/ColorText.h"
#include "core/store/Detach.h"
#include "core/time/TimeStore.h"

#include <QPointer>

#include <array>
#include <map>

namespace kovalt {

// Collects the categories by dimension first, then walks the fixed list to put the groups in
// display order. The input's order survives inside each group because members are appended as they
// come.
std::vector<TimeCategoryGroup> groupedTimeCategories(const std::vector<TimeCategory>& categories)
{
    static const std::array<QString, 5> kShownDims{QStringLiteral("推进"), QStringLiteral("应付"), QStringLiteral("维持"),
                                                   QStringLiteral("消遣"), QStringLiteral("其他")};
    std::map<QString, std::vector<TimeCategory>> byDim;
    for (const TimeCategory& c : categories) {
        // The fallback is the list's last entry, so "其他" has to stay at the end of kShownDims.
        const QString dim = c.value_dim && !c.value_dim->isEmpty() ? *c.value_dim : kShownDims.back();
        byDim[dim].push_back(c);
    }
    std::vector<TimeCategoryGroup> groups;
    // Walking the list instead of the map gives the display order, and it leaves out dimensions
    // the list does not name.
    for (const QString& dim : kShownDims) {
        auto found = byDim.find(dim);
        if (found != byDim.end())
            groups.push_back({dim, std::move(found->second)});
    }
    return groups;
}

bool timeCategoryRowHasDivider(const TimeCategoryGroup& group, const TimeCategory& item)
{
    return !group.items.empty() && item.id != group.items.back().id;
}

QString timeCategoryEditColor(const TimeCategory& category)
{
    // The stored colour is optional and may be malformed, so it is validated before the editor
    // starts from it.
    if (category.color && isValidHex(*category.color))
        return *category.color;
    return QStringLiteral("#4F46E5");
}

QString timeCategoryCountText(std::size_t count)
{
    return QString::number(count) + QStringLiteral(" 个");
}

TimeCategoriesModel::TimeCategoriesModel(TimeStore& store, QObject* parent) : QObject(parent), m_store(store)
{
    // Store changes are passed on as this model's own signal, so views need to listen to the model
    // alone.
    connect(&store, &StoreBase::changed, this, &TimeCategoriesModel::changed);
}

const std::vector<TimeCategory>& TimeCategoriesModel::categories() const
{
    return m_store.categories();
}

TimeCategoriesModel::Content TimeCategoriesModel::content() const
{
    return categories().empty() && !m_loading ? Content::Empty : Content::Groups;
}

std::optional<QString> TimeCategoriesModel::statusError() const
{
    // During a reload m_errorText is empty, so an older message still held by the store stays
    // hidden until the reload ends.
    if (m_errorText || m_loading)
        return m_errorText;
    // A refused write leaves its message in the store; the reload running copies it at its end.
    return m_store.state().errorMessage;
}

QCoro::Task<void> TimeCategoriesModel::reload()
{
    // The ticket is taken before the await, so a reload started later can displace this one.
    const LatestLoad::Ticket mine = m_loads.begin(this);
    m_loading = true;
    // The old error is cleared before the signal, so listeners see a loading state without it.
    m_errorText.reset();
    emit changed();
    auto refresh = m_store.refresh();
    co_await refresh;
    // A displaced reload leaves without touching the state: m_loading stays true and the error
    // unset until the newest reload finishes. If A starts, then B, A's end changes nothing here
    // and B's end writes both.
    if (!mine)
        co_return;
    m_errorText = m_store.state().errorMessage;
    m_loading = false;
    emit changed();
}

void TimeCategoriesModel::startReload()
{
    detach(reload(), "time categories reload");
}

void TimeCategoriesModel::create(const QString& name, const QString& color)
{
    // Nothing is returned here: the new category shows up through the store's changed signal, and
    // a refused write through statusError.
    m_store.addCategory(name, color);
}

void TimeCategoriesModel::update(std::int64_t id, const QString& name, const QString& color)
{
    TimeCategoryUpdateRequest request;
    request.name = name;
    request.color = color;
    m_store.updateCategory(id, std::move(request));
}

void TimeCategoriesModel::remove(std::int64_t id)
{
    m_store.deleteCategory(id);
}

} // namespace kovalt
