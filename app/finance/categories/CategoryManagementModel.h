// SPDX-License-Identifier: MIT
// The ledger's category sheet: sections by group, the create draft that outlives its sheet, the
// edit form's prefill and the rules that enable "创建" and "保存". QtCore only.
#pragma once

#include "core/finance/FinanceStore.h"

#include <QObject>
#include <QPointer>

#include <optional>
#include <vector>

namespace kovalt {

//! Drawn for a category that has no colour of its own.
inline constexpr char16_t kCategoryFallbackHex[] = u"#9CA3AF";

//! One section of the sheet: a group name and its categories in the store's order.
struct CategoryGroup {
    QString group;
    std::vector<FinanceCategory> items;
    bool operator==(const CategoryGroup&) const = default;
};

//! Sections in the order of their first member; an absent or empty group_name is "其他", any
//! other name is taken exactly as stored (" " is a section of its own).
std::vector<CategoryGroup> groupedCategories(const std::vector<FinanceCategory>& categories);
//! The category's colour text, or "#9CA3AF" when it has none.
QString categoryDotHex(const FinanceCategory& category);
//! The dot of a section: its first member's.
QString groupDotHex(const CategoryGroup& group);
//! "类别管理（N）".
QString categorySheetTitle(std::size_t count);
//! "sort N" when the category has a sort order.
std::optional<QString> categorySortLine(const FinanceCategory& category);

//! The texts of the create and edit forms.
struct CategoryForm {
    QString name;
    QString color = QString::fromUtf16(kCategoryFallbackHex);

    //! A name not blank after trimming spaces and tabs (a line break counts), and a "#RRGGBB" colour.
    bool canSave() const;
    //! What is sent: both texts trimmed of spaces and tabs.
    QString sentName() const;
    QString sentColor() const;
    bool operator==(const CategoryForm&) const = default;

    //! The edit form of a category: its name, and its colour or "#9CA3AF".
    static CategoryForm of(const FinanceCategory& category);
};

//! "编辑 " and the stored name (not the one being typed).
QString categoryEditTitle(const FinanceCategory& category);

class CategoryManagementModel : public QObject {
    Q_OBJECT
public:
    explicit CategoryManagementModel(FinanceStore& store, QObject* parent = nullptr);

    const std::vector<FinanceCategory>& categories() const;
    std::vector<CategoryGroup> groups() const { return groupedCategories(categories()); }
    QString title() const { return categorySheetTitle(categories().size()); }

    //! Kept while the sheet lives, so "取消" and a new "新增" show it again.
    CategoryForm& createForm() { return m_createForm; }
    const CategoryForm& createForm() const { return m_createForm; }

    //! Sends the create form; createEnded follows. Success empties the form.
    void submitCreate();
    //! Sends name and colour of `form` (never the sort order); updateEnded follows.
    void submitUpdate(const FinanceCategory& category, const CategoryForm& form);
    //! Deletes at once; the row goes with the store's reload.
    void remove(std::int64_t id);

signals:
    void changed();
    //! The latest create has ended: ok, or the message to show.
    void createEnded(bool ok, const QString& message);
    //! The latest update of `id` has ended.
    void updateEnded(qint64 id, bool ok, const QString& message);

private:
    QCoro::Task<void> runCreate(QString name, QString color, std::uint64_t request);
    QCoro::Task<void> runUpdate(std::int64_t id, UpdateCategoryRequest request, std::uint64_t serial);
    static QString failureMessage(const StoreReply<GenericOK>& reply);

    QPointer<FinanceStore> m_store;
    std::vector<FinanceCategory> m_none;
    CategoryForm m_createForm;
    std::uint64_t m_createRequest = 0;
    std::uint64_t m_updateRequest = 0;
};

} // namespace kovalt
