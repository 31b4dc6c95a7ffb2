// SPDX-License-Identifier: MIT
#include "app/finance/categories/CategoryManagementModel.h"

#include "app/kit/theme/ColorText.h"
#include "core/finance/Discard.h"
#include "core/records/TrimBlanks.h"
#include "core/store/Detach.h"

#include <map>

namespace kovalt {

// Turns the store's flat category list into sections and display texts, and passes creates,
// updates and deletes on to the store. A submit checks the form, copies its trimmed texts and
// takes the next request number; the matching coroutine awaits the reply and signals the result
// only if that number is still the latest. The category list is not edited here: the store's
// changed signal is passed on, and listeners read categories() again.
std::vector<CategoryGroup> groupedCategories(const std::vector<FinanceCategory>& categories)
{
    std::vector<CategoryGroup> groups;
    std::map<QString, std::size_t> index;
    for (const FinanceCategory& category : categories) {
        const QString key = category.group_name && !category.group_name->isEmpty() ? *category.group_name
                                                                                    : QStringLiteral("其他");
        // groups.size() is the position a new section is about to take, so it must be read before
        // the push_back. For groups A, B, A the positions are 0, 1 and then the 0 already stored.
        // Positions stay valid when the vector grows, which pointers to its elements would not.
        auto [at, added] = index.try_emplace(key, groups.size());
        if (added)
            groups.push_back(CategoryGroup{key, {}});
        groups[at->second].items.push_back(category);
    }
    return groups;
}

QString categoryDotHex(const FinanceCategory& category)
{
    return category.color.value_or(QString::fromUtf16(kCategoryFallbackHex));
}

QString groupDotHex(const CategoryGroup& group)
{
    return group.items.empty() ? QString::fromUtf16(kCategoryFallbackHex) : categoryDotHex(group.items.front());
}

QString categorySheetTitle(std::size_t count)
{
    return QStringLiteral("类别管理（%1）").arg(count);
}

std::optional<QString> categorySortLine(const FinanceCategory& category)
{
    if (!category.sort_order)
        return std::nullopt;
    return QStringLiteral("sort ") + QString::number(*category.sort_order);
}

bool CategoryForm::canSave() const
{
    return !sentName().isEmpty() && isValidHex(color);
}

QString CategoryForm::sentName() const
{
    return trimBlanks(name);
}

QString CategoryForm::sentColor() const
{
    return trimBlanks(color);
}

CategoryForm CategoryForm::of(const FinanceCategory& category)
{
    return CategoryForm{category.name, categoryDotHex(category)};
}

QString categoryEditTitle(const FinanceCategory& category)
{
    return QStringLiteral("编辑 ") + category.name;
}

CategoryManagementModel::CategoryManagementModel(FinanceStore& store, QObject* parent) : QObject(parent), m_store(&store)
{
    connect(&store, &StoreBase::changed, this, &CategoryManagementModel::changed);
}

const std::vector<FinanceCategory>& CategoryManagementModel::categories() const
{
    // m_store turns null when the store is destroyed first. The result is a reference, so the
    // empty list has to be a member and not a local.
    return m_store ? m_store->categories() : m_none;
}

void CategoryManagementModel::submitCreate()
{
    if (!m_store || !m_createForm.canSave())
        return;
    detach(runCreate(m_createForm.sentName(), m_createForm.sentColor(), ++m_createRequest), "category create");
}

void CategoryManagementModel::submitUpdate(const FinanceCategory& category, const CategoryForm& form)
{
    if (!m_store || !form.canSave())
        return;
    UpdateCategoryRequest request;
    request.name = form.sentName();
    request.color = form.sentColor();
    detach(runUpdate(category.id, std::move(request), ++m_updateRequest), "category update");
}

void CategoryManagementModel::remove(std::int64_t id)
{
    if (!m_store)
        return;
    QCoro::Task<StoreReply<GenericOK>> deleting = m_store->deleteCategory(id);
    detach(discardValue(std::move(deleting)), "category delete");
}

QString CategoryManagementModel::failureMessage(const StoreReply<GenericOK>& reply)
{
    return reply.error.value_or(QStringLiteral("保存失败，请重试"));
}

QCoro::Task<void> CategoryManagementModel::runCreate(QString name, QString color, std::uint64_t request)
{
    // The guard lives in the coroutine frame, so it can still be read after the model is destroyed
    // during the wait. No member may be touched after co_await until it has been checked.
    QPointer<CategoryManagementModel> self(this);
    QCoro::Task<StoreReply<GenericOK>> sending = m_store->createCategory(std::move(name), std::move(color));
    const StoreReply<GenericOK> reply = co_await sending;
    if (!self)
        co_return;
    const bool ok = reply.value.has_value();
    if (ok)
        m_createForm = CategoryForm{};
    // An older create that ends late speaks for no sheet.
    if (request == m_createRequest)
        emit createEnded(ok, ok ? QString() : failureMessage(reply));
}

QCoro::Task<void> CategoryManagementModel::runUpdate(std::int64_t id, UpdateCategoryRequest request, std::uint64_t serial)
{
    QPointer<CategoryManagementModel> self(this);
    QCoro::Task<StoreReply<GenericOK>> sending = m_store->updateCategory(id, std::move(request));
    const StoreReply<GenericOK> reply = co_await sending;
    // One counter serves the updates of all categories. With updates 1 and 2 under way, only the
    // reply to 2 is signalled, whichever arrives first.
    if (!self || serial != m_updateRequest)
        co_return;
    const bool ok = reply.value.has_value();
    emit updateEnded(id, ok, ok ? QString() : failureMessage(reply));
}

} // namespace kovalt
