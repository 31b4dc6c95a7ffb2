// SPDX-License-Identifier: MIT
// The finance categories screen: what its content area shows, its texts, the editor's prefill,
// and the store calls of its create, edit and delete controls. QtCore only.
#pragma once

#include "app/kit/editors/EditorModels.h"
#include "core/finance/FinanceStore.h"

#include <QObject>
#include <QPointer>

#include <optional>
#include <vector>

namespace kovalt {

//! What the card area shows.
enum class CategoriesContent {
    Rows,    //!< the card of rows
    Empty,   //!< the empty-state card
    Nothing, //!< the spinner over the screen stands in
};

CategoriesContent categoriesContent(bool empty, bool loading);
//! The spinner shows only while loading with no categories.
bool categoriesShowSpinner(bool empty, bool loading);
//! "N 个分类".
QString categoriesCountText(std::size_t count);
//! "排序 N" when the category has a sort order.
std::optional<QString> categoryOrderLine(const FinanceCategory& category);
//! The editor's edit mode: the name, and the colour or "#9CA3AF" (the editor itself replaces a
//! colour that is no "#RRGGBB" with its default).
CategoryEditorModel::Edit categoryEditorEdit(const FinanceCategory& category);
//! "编辑分类 <name>" / "删除分类 <name>".
QString categoryEditAccessibleName(const FinanceCategory& category);
QString categoryDeleteAccessibleName(const FinanceCategory& category);

class FinanceCategoriesModel : public QObject {
    Q_OBJECT
public:
    explicit FinanceCategoriesModel(FinanceStore& store, QObject* parent = nullptr);

    const std::vector<FinanceCategory>& categories() const;
    bool isLoading() const;
    CategoriesContent content() const { return categoriesContent(categories().empty(), isLoading()); }
    bool showsSpinner() const { return categoriesShowSpinner(categories().empty(), isLoading()); }
    QString countText() const { return categoriesCountText(categories().size()); }

    //! On show: a full refresh only when the store has no categories. Returns whether it started one.
    bool loadIfEmpty();
    //! Each sends one store write and leaves the rest to the store's reload.
    void create(const QString& name, const QString& color);
    //! Name and colour always, the sort order never.
    void update(std::int64_t id, const QString& name, const QString& color);
    void remove(std::int64_t id);

signals:
    void changed();

private:
    QPointer<FinanceStore> m_store;
    std::vector<FinanceCategory> m_none;
};

} // namespace kovalt
