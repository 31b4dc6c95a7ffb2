// SPDX-License-Identifier: MIT
#include "app/finance/categories/FinanceCategoriesView.h"

#include "app/finance/categories/CategoryManagementView.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/editors/CategoryEditorSheet.h"
#include "app/kit/layout/ClearLayout.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/page/PageColumn.h"
#include "app/kit/page/SectionStatus.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kovalt {
namespace {

// Builds the categories screen once, then keeps it in step with the model. The header, the card of
// rows, the empty-state card and the add row sit in a scrolled column, while the spinner floats
// above them outside the layout. The model's changed signal runs refresh, which switches the parts
// on or off and rebuilds the rows only when the list differs from the copy in m_shown. Clicks and
// deletes go out to the editor or the model, and their effect comes back through that same signal.
constexpr int kCategoriesColumnWidth = 620;

} // namespace

FinanceCategoriesView::FinanceCategoriesView(FinanceStore& store, QWidget* parent)
    : QWidget(parent), m_model(new FinanceCategoriesModel(store, this))
{
    setObjectName(QStringLiteral("financeCategoriesView"));
    fillWithWindowBackground(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    const auto [scroll, column] = timePageColumn(QStringLiteral("financeCategoriesScroll"), kCategoriesColumnWidth);
    outer->addWidget(scroll);

    column->addWidget(buildHeader());
    auto* card = new Card(24, 16);
    card->setObjectName(QStringLiteral("categoriesCard"));
    m_card = card;
    m_rows = card->contentLayout();
    // No spacing here: the rows bring their own vertical padding, and the divider between two rows
    // should touch both.
    m_rows->setSpacing(ds::spacingNone);
    column->addWidget(m_card);
    m_empty = new EmptyStateCard(QStringLiteral("tag"), QStringLiteral("还没有财务分类"),
                                 QStringLiteral("新增分类后，记账时就能分类汇总、查看支出分布"),
                                 EmptyStateCard::Action{QStringLiteral("新增分类"), [this] { openCreate(); }});
    m_empty->setObjectName(QStringLiteral("categoriesEmpty"));
    column->addWidget(m_empty);
    column->addWidget(buildAddRow());
    // Takes up the spare height, so short content stays at the top of the column.
    column->addStretch(1);

    // A direct child of the view and in no layout, so placeSpinner has to position it by hand.
    m_spinner = new Spinner(24, this);
    m_spinner->setObjectName(QStringLiteral("categoriesSpinner"));

    connect(m_model, &FinanceCategoriesModel::changed, this, &FinanceCategoriesView::refresh);
    // Must come last, as refresh dereferences the widgets made above. It is also needed here
    // because a store that is already filled may not signal again.
    refresh();
}

QWidget* FinanceCategoriesView::buildHeader()
{
    DSButton* add = DSButton::primary(QStringLiteral("新增分类"), ControlSize::Small);
    add->setObjectName(QStringLiteral("headerAddButton"));
    add->setSymbol(QStringLiteral("plus"));
    add->setAccessibleName(QStringLiteral("新增分类"));
    connect(add, &QAbstractButton::clicked, this, &FinanceCategoriesView::openCreate);
    PageHeader::Options options;
    options.subtitle = QString();
    options.trailing = add;
    auto* header = new PageHeader(QStringLiteral("财务 · 分类管理"), std::move(options));
    // The count is written into the header's own subtitle label. refresh uses this pointer, so the
    // header has to be built before the first refresh.
    m_count = header->subtitleLabel();
    m_count->setObjectName(QStringLiteral("countLabel"));
    return header;
}

QWidget* FinanceCategoriesView::buildAddRow()
{
    QAbstractButton* button = newCategoryRow();
    connect(button, &QAbstractButton::clicked, this, &FinanceCategoriesView::openCreate);
    return button;
}

// Packs the row button and its divider into one widget, so that a category is exactly one item in
// m_rows.
QWidget* FinanceCategoriesView::categoryRow(const FinanceCategory& category, bool isLast)
{
    auto* wrapper = new QWidget;
    auto* stack = new QVBoxLayout(wrapper);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(ds::spacingNone);

    auto* button = new PlainRowButton;
    button->setObjectName(QStringLiteral("categoryRow"));
    // The cast fixes the property's stored type to qint64, so readers of the property need not
    // know the id's own integer type.
    button->setProperty("categoryId", qint64(category.id));
    button->setAccessibleName(category.name);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(0, ds::spacingSmall, 0, ds::spacingSmall);
    row->setSpacing(ds::spacing);
    row->addWidget(new CategoryDot(categoryDotHex(category), 22));
    auto* names = new QVBoxLayout;
    names->setSpacing(ds::spacingHairline);
    auto* name = new KitLabel(category.name, Fonts::ui(ds::fontCallout), DSColor::gray900);
    name->setObjectName(QStringLiteral("categoryName"));
    names->addWidget(name);
    if (const std::optional<QString> order = categoryOrderLine(category)) {
        auto* line = new KitLabel(*order, Fonts::ui(ds::fontCaption), DSColor::gray400);
        line->setObjectName(QStringLiteral("orderLine"));
        names->addWidget(line);
    }
    // The names take all the stretch, which pushes the edit button to the right edge.
    row->addLayout(names, 1);
    DSButton* edit = DSButton::icon(QStringLiteral("pencil"), 32);
    edit->setObjectName(QStringLiteral("editButton"));
    edit->setAccessibleName(categoryEditAccessibleName(category));
    edit->setToolTip(categoryEditAccessibleName(category).toHtmlEscaped());
    row->addWidget(edit);
    // Captures a copy of the category: the parameter refers to an element of m_shown, which the
    // next rebuildRows overwrites.
    connect(edit, &QAbstractButton::clicked, this, [this, category] { openEdit(category); });
    connect(button, &QAbstractButton::clicked, this, [this, category] { openEdit(category); });

    // Only the delete request is sent. The row itself goes when the store's shorter list arrives
    // and rebuildRows runs.
    addSwipeDelete(button, QStringLiteral("删除"), categoryDeleteAccessibleName(category).toHtmlEscaped(),
                   [this, id = category.id] { m_model->remove(id); });
    stack->addWidget(button);
    if (!isLast) {
        auto* divider = new CategoryDivider;
        divider->setObjectName(QStringLiteral("rowDivider"));
        stack->addWidget(divider);
    }
    return wrapper;
}

void FinanceCategoriesView::refresh()
{
    m_count->setText(m_model->countText());
    const CategoriesContent content = m_model->content();
    // Card and empty state are both hidden for Nothing. With no categories and a load running,
    // only the spinner shows; when the load ends with none, the empty state replaces it; with
    // three categories, a reload leaves the rows up and shows no spinner.
    m_card->setVisible(content == CategoriesContent::Rows);
    m_empty->setVisible(content == CategoriesContent::Empty);
    m_spinner->setVisible(m_model->showsSpinner());
    placeSpinner();
    // The signal does not tell what changed, so the lists are compared in full. Equal lists, as
    // when only the loading flag flips, keep the row widgets along with their focus.
    if (m_shown != m_model->categories())
        rebuildRows();
}

void FinanceCategoriesView::rebuildRows()
{
    // Copied before the rows are built, since the loop reads it and the next refresh compares
    // against it.
    m_shown = m_model->categories();
    clearLayout(m_rows);
    // The last row is found by id, which relies on ids being unique: of 4, 7 and 9, only 9 goes
    // without a divider. An empty list skips the body, so back() is not called on it.
    for (std::size_t i = 0; i < m_shown.size(); ++i)
        m_rows->addWidget(categoryRow(m_shown[i], m_shown[i].id == m_shown.back().id));
}

void FinanceCategoriesView::placeSpinner()
{
    // Centres the spinner in the view, not in the scrolled column: 24 pixels wide in a view of
    // 800, it starts at x = 388.
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    m_spinner->raise();
}

void FinanceCategoriesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window, and start no load.
    if (!event->spontaneous())
        m_model->loadIfEmpty();
}

void FinanceCategoriesView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeSpinner();
}

void FinanceCategoriesView::openCreate()
{
    // No target is passed, unlike in openEdit. Both share m_sheet, a QPointer that becomes null by
    // itself once the sheet is destroyed.
    openCategoryEditor(m_sheet, m_model, std::nullopt, this);
}

void FinanceCategoriesView::openEdit(const FinanceCategory& category)
{
    // The id says which category to write to; name and colour are the prefill, taken from the
    // category as passed in and not read again from the store.
    openCategoryEditor(m_sheet, m_model, CategoryEditTarget{category.id, categoryEditorEdit(category)}, this);
}

} // namespace kovalt
