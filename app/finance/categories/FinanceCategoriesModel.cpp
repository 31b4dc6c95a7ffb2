// SPDX-License-Identifier: MIT
#include "app/finance/categories/FinanceCategoriesModel.h"

#include "app/finance/categories/CategoryManagementModel.h"
#include "core/finance/Discard.h"
#include "core/store/Detach.h"

namespace kovalt {

// Maps the store's category list and loading flag to what the screen shows, and passes the
// screen's writes back to the store. The free functions are pure: content and spinner are both
// worked out from the same empty and loading pair, so they cannot disagree. Reads go straight to
// the store, whose changed signal is relayed. Loads and writes are detached coroutines whose
// replies are dropped, so a result reaches the screen only through that signal.
CategoriesContent categoriesContent(bool empty, bool loading)
{
    if (!empty)
        return CategoriesContent::Rows;
    return loading ? CategoriesContent::Nothing : CategoriesContent::Empty;
}

bool categoriesShowSpinner(bool empty, bool loading)
{
    return empty && loading;
}

QString categoriesCountText(std::size_t count)
{
    return QStringLiteral("%1 个分类").arg(count);
}

std::optional<QString> categoryOrderLine(const FinanceCategory& category)
{
    // Tests for presence, not for zero: a category with order 0 still gets the line "排序 0".
    if (!category.sort_order)
        return std::nullopt;
    return QStringLiteral("排序 ") + QString::number(*category.sort_order);
}

CategoryEditorModel::Edit categoryEditorEdit(const FinanceCategory& category)
{
    return CategoryEditorModel::Edit{category.name, categoryDotHex(category)};
}

QString categoryEditAccessibleName(const FinanceCategory& category)
{
    return QStringLiteral("编辑分类 ") + category.name;
}

QString categoryDeleteAccessibleName(const FinanceCategory& category)
{
    return QStringLiteral("删除分类 ") + category.name;
}

FinanceCategoriesModel::FinanceCategoriesModel(FinanceStore& store, QObject* parent) : QObject(parent), m_store(&store)
{
    connect(&store, &StoreBase::changed, this, &FinanceCategoriesModel::changed);
}

const std::vector<FinanceCategory>& FinanceCategoriesModel::categories() const
{
    // The fallback is a member and not a local because a reference to it is returned; nothing
    // fills it, so a destroyed store reads as an empty list.
    return m_store ? m_store->categories() : m_none;
}

bool FinanceCategoriesModel::isLoading() const
{
    return m_store && m_store->state().isLoading;
}

bool FinanceCategoriesModel::loadIfEmpty()
{
    // A store that has loaded and found no categories passes this test too, so each later call
    // then asks again.
    if (!m_store || !m_store->categories().empty())
        return false;
    detach(m_store->refreshAll(), "finance categories load");
    return true;
}

void FinanceCategoriesModel::create(const QString& name, const QString& color)
{
    if (!m_store)
        return;
    QCoro::Task<StoreReply<GenericOK>> sending = m_store->createCategory(name, color);
    detach(discardValue(std::move(sending)), "finance category create");
}

void FinanceCategoriesModel::update(std::int64_t id, const QString& name, const QString& color)
{
    if (!m_store)
        return;
    UpdateCategoryRequest request;
    request.name = name;
    request.color = color;
    QCoro::Task<StoreReply<GenericOK>> sending = m_store->updateCategory(id, std::move(request));
    detach(discardValue(std::move(sending)), "finance category update");
}

void FinanceCategoriesModel::remove(std::int64_t id)
{
    if (!m_store)
        return;
    QCoro::Task<StoreReply<GenericOK>> sending = m_store->deleteCategory(id);
    detach(discardValue(std::move(sending)), "finance category delete");
}

} // namespace kovalt
