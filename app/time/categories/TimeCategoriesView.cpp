// SPDX-License-Identifier: MIT
#include "app/time/categories/TimeCategoriesView.h"

#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/editors/CategoryEditorSheet.h"
#include "app/kit/layout/ClearLayout.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/time/TimeBanners.h"
#include "app/time/TimeColor.h"
#include "app/time/TimeSectionShell.h"
#include "core/appstate/AppState.h"
#include "core/time/TimeStore.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kovalt {
namespace {

// The page lists the time store's categories in groups and sends each create, edit and delete on
// to the category editor or the model. The constructor builds a fixed frame once: header, status
// banner, groups box, empty card and add row. After that refresh() runs on the model's changed
// signal, copies count, status and groups into that frame and rebuilds the group sections only
// when the groups differ from those last shown. Rows never alter the list themselves: they call
// the model, and what they show changes only through refresh(). Showing the page starts a reload.
constexpr int kTimeCategoriesColumnWidth = 620;

//! The category's colour as a filled circle; "dotColor" carries it as "#RRGGBB".
class TimeCategoryDot : public QWidget {
public:
    TimeCategoryDot(const QColor& color, int side) : m_color(color)
    {
        // The side is both width and height, so the ellipse painted over the whole rectangle comes
        // out as a circle.
        setFixedSize(side, side);
        // HexRgb leaves out alpha and gives lower-case digits, hence toUpper(): QColor(255, 128,
        // 0) becomes "#FF8000".
        setProperty("dotColor", color.name(QColor::HexRgb).toUpper());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Without a pen the fill alone reaches the widget's edge; an outline would be centred on
        // that edge and half cut off.
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(QRectF(rect()));
    }

private:
    QColor m_color;
};

//! A row whose delete button shows only while the pointer is over it.
class TimeCategoryRowButton : public PlainRowButton {
public:
    // Must be called before the row can receive pointer events, because the enter and leave
    // handlers use m_hover without testing it.
    void setHoverButton(QWidget* button)
    {
        m_hover = button;
        // An explicit hide is needed: a child that was never hidden would appear together with the
        // row.
        m_hover->setVisible(false);
    }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        // The base class runs first so that its own handling of the pointer stays in force. Qt
        // sends the row no leave event when the pointer moves onto a child, so the button stays
        // visible while it is being aimed at and clicked.
        PlainRowButton::enterEvent(event);
        m_hover->setVisible(true);
    }
    void leaveEvent(QEvent* event) override
    {
        PlainRowButton::leaveEvent(event);
        m_hover->setVisible(false);
    }

private:
    // Not owned through this pointer: the button is a child of the row, by way of the row's
    // layout, and goes with it.
    QWidget* m_hover = nullptr;
};

} // namespace

// The model is created in the initialiser list because buildContent() already connects buttons and
// the banner to it. The labels and boxes that refresh() writes to are set by buildContent(), so
// refresh() must not run before the shell line below.
TimeCategoriesView::TimeCategoriesView(AppState& app, TimeScreenContext context, QWidget* parent)
    : QWidget(parent), m_model(new TimeCategoriesModel(app.time(), this))
{
    setObjectName(QStringLiteral("timeCategoriesView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    TimeSectionShellOptions options;
    options.clock = context.clock;
    // The closure is handed to the shell and must not depend on the model's lifetime: the QPointer
    // turns null once the model is destroyed, and a mutation reported after that does nothing.
    QPointer<TimeCategoriesModel> model(m_model);
    options.onMutation = [model] {
        if (model)
            model->startReload();
    };
    m_shell = new TimeSectionShell(app, buildContent(), std::move(options), this);
    outer->addWidget(m_shell);
    connect(m_model, &TimeCategoriesModel::changed, this, &TimeCategoriesView::refresh);
    // The signal reports only later changes, so the state the model already has is drawn by a
    // direct call.
    refresh();
}

// Builds the scrolling column, in which the order of the addWidget calls is the order on screen.
// It runs once; later changes go through the member pointers set here.
QWidget* TimeCategoriesView::buildContent()
{
    const auto [scroll, column] = timePageColumn(QStringLiteral("timeCategoriesScroll"), kTimeCategoriesColumnWidth);

    column->addWidget(buildHeader());
    m_status = new TimeStatusBanner;
    m_status->setObjectName(QStringLiteral("timeStatusBanner"));
    connect(m_status, &TimeStatusBanner::retry, m_model, &TimeCategoriesModel::startReload);
    column->addWidget(m_status);
    // The groups get a box and layout of their own, so rebuildGroups() can clear that layout
    // without touching the banner or add row around it, and refresh() can hide all groups with one
    // call.
    m_groupsBox = new QWidget;
    m_groupsBox->setObjectName(QStringLiteral("categoryGroups"));
    m_groups = new QVBoxLayout(m_groupsBox);
    m_groups->setContentsMargins(0, 0, 0, 0);
    m_groups->setSpacing(ds::spacing);
    column->addWidget(m_groupsBox);
    m_empty = new EmptyStateCard(QStringLiteral("tag"), QStringLiteral("还没有时间分类"),
                                 QStringLiteral("新增分类后，录入时间时就能归类、看占比"),
                                 EmptyStateCard::Action{QStringLiteral("新增分类"), [this] { openCreate(); }});
    m_empty->setObjectName(QStringLiteral("categoriesEmpty"));
    column->addWidget(m_empty);
    column->addWidget(buildAddRow());
    // The stretch takes the height left over, which keeps a short list at the top instead of
    // spreading it over the page.
    column->addStretch(1);
    return scroll;
}

// Builds the title with its trailing buttons and keeps the header's subtitle label as m_count. The
// subtitle starts out empty because refresh() writes the count into it.
QWidget* TimeCategoriesView::buildHeader()
{
    auto* trailing = new QWidget;
    auto* actions = new QHBoxLayout(trailing);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(ds::spacingSmall);
    DSButton* add = DSButton::primary(QStringLiteral("新增分类"), ControlSize::Small);
    add->setObjectName(QStringLiteral("headerAddButton"));
    add->setSymbol(QStringLiteral("plus"));
    add->setAccessibleName(QStringLiteral("新增分类"));
    connect(add, &QAbstractButton::clicked, this, &TimeCategoriesView::openCreate);
    actions->addWidget(add);
    // The page's toolbar button, at the trailing end as the finance pages have theirs.
    DSButton* reload = DSButton::icon(QStringLiteral("arrow.clockwise"), 28);
    reload->setObjectName(QStringLiteral("refreshButton"));
    reload->setToolTip(QStringLiteral("刷新"));
    reload->setAccessibleName(QStringLiteral("刷新"));
    connect(reload, &QAbstractButton::clicked, m_model, &TimeCategoriesModel::startReload);
    actions->addWidget(reload);
    PageHeader::Options options;
    options.subtitle = QString();
    options.trailing = trailing;
    auto* header = new PageHeader(QStringLiteral("时间 · 分类管理"), std::move(options));
    m_count = header->subtitleLabel();
    m_count->setObjectName(QStringLiteral("countLabel"));
    return header;
}

// A second way to openCreate(), below the groups. It stays visible whether or not there are
// categories, since refresh() toggles only the groups box and the empty card.
QWidget* TimeCategoriesView::buildAddRow()
{
    QAbstractButton* button = newCategoryRow();
    connect(button, &QAbstractButton::clicked, this, &TimeCategoriesView::openCreate);
    return button;
}

// Builds one section: the dimension tag and item count on top, then a card with one row per
// category. The widgets are made without a parent and get one when their layout is attached to the
// section or the card.
QWidget* TimeCategoriesView::buildGroup(const TimeCategoryGroup& group)
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("categoryGroup"));
    section->setProperty("dim", group.dim);
    auto* stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(ds::spacingTight);
    auto* top = new QHBoxLayout;
    top->setSpacing(ds::spacingSmall);
    top->addWidget(new ValueDimTag(group.dim));
    auto* count = new KitLabel(timeCategoryCountText(group.items.size()), Fonts::ui(ds::fontSmall), DSColor::gray400);
    count->setObjectName(QStringLiteral("groupCount"));
    top->addWidget(count);
    top->addStretch(1);
    stack->addLayout(top);
    auto* card = new Card(24, ds::radiusCard);
    // No gap between rows, because each row brings its own padding and, where needed, its own
    // divider.
    card->contentLayout()->setSpacing(ds::spacingNone);
    for (const TimeCategory& item : group.items)
        card->contentLayout()->addWidget(categoryRow(group, item));
    stack->addWidget(card);
    return section;
}

// The wrapper holds the clickable row and the divider as siblings, so the divider is not part of
// the button's area.
QWidget* TimeCategoriesView::categoryRow(const TimeCategoryGroup& group, const TimeCategory& category)
{
    auto* wrapper = new QWidget;
    auto* stack = new QVBoxLayout(wrapper);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(ds::spacingNone);

    auto* button = new TimeCategoryRowButton;
    button->setObjectName(QStringLiteral("categoryRow"));
    button->setProperty("categoryId", qint64(category.id));
    button->setAccessibleName(category.name);
    auto* row = new QHBoxLayout(button);
    row->setContentsMargins(0, ds::spacingSmall, 0, ds::spacingSmall);
    row->setSpacing(ds::spacing);
    auto* dot = new TimeCategoryDot(timeColor(category), 22);
    dot->setObjectName(QStringLiteral("categoryDot"));
    row->addWidget(dot);
    auto* name = new KitLabel(category.name, Fonts::ui(ds::fontCallout), DSColor::gray900);
    name->setObjectName(QStringLiteral("categoryName"));
    // The stretch factor of 1 gives the name the spare width and pushes the buttons to the
    // trailing edge.
    row->addWidget(name, 1);

    const QString deleteName = QStringLiteral("删除分类 ") + category.name;
    DSButton* hoverDelete = DSButton::ghost(QStringLiteral("删除"), DSColor::expense);
    hoverDelete->setObjectName(QStringLiteral("hoverDeleteButton"));
    hoverDelete->setAccessibleName(deleteName);
    // Qt tool tips render text that looks like markup, so the name is escaped: a category called
    // "<b>A</b>" shows those characters rather than a bold A. The accessible name is not parsed
    // that way and keeps the plain text.
    hoverDelete->setToolTip(deleteName.toHtmlEscaped());
    row->addWidget(hoverDelete);
    button->setHoverButton(hoverDelete);

    const QString editName = QStringLiteral("编辑分类 ") + category.name;
    DSButton* edit = DSButton::icon(QStringLiteral("pencil"), 32);
    edit->setObjectName(QStringLiteral("editButton"));
    edit->setAccessibleName(editName);
    edit->setToolTip(editName.toHtmlEscaped());
    row->addWidget(edit);
    // Both lambdas hold a copy of the category. The parameter refers to an element of m_shown,
    // which refresh() replaces when the groups change, so a captured reference could dangle.
    connect(edit, &QAbstractButton::clicked, this, [this, category] { openEdit(category); });
    connect(button, &QAbstractButton::clicked, this, [this, category] { openEdit(category); });

    // The swipe's delete: the context menu, the hover button and the Delete key, without a question.
    QPointer<TimeCategoriesModel> model(m_model);
    // Only the id is captured, which is all remove() needs, and the model through a QPointer, so a
    // call after its destruction does nothing. The same closure serves addSwipeDelete() and the
    // hover button, which keeps all ways of deleting alike.
    const auto removeThis = [model, id = category.id] {
        if (model)
            model->remove(id);
    };
    addSwipeDelete(button, QStringLiteral("删除"), deleteName.toHtmlEscaped(), removeThis);
    connect(hoverDelete, &QAbstractButton::clicked, this, removeThis);
    stack->addWidget(button);
    if (timeCategoryRowHasDivider(group, category)) {
        auto* divider = new Hairline(wrapper);
        divider->setObjectName(QStringLiteral("rowDivider"));
        stack->addWidget(divider);
    }
    return wrapper;
}

// Count, banner and visibility are cheap and are set on each change. The rows are rebuilt only
// when the groups differ, so a change of the loading state alone leaves the row widgets, with
// their hover and focus, in place.
void TimeCategoriesView::refresh()
{
    m_count->setText(m_model->countText());
    m_status->setState(m_model->isLoading(), m_model->statusError());
    // The empty card and the groups box are exact opposites. Any content state other than Empty
    // shows the groups box, even if it has no sections yet.
    const bool empty = m_model->content() == TimeCategoriesModel::Content::Empty;
    m_empty->setVisible(empty);
    m_groupsBox->setVisible(!empty);
    std::vector<TimeCategoryGroup> groups = m_model->groups();
    // m_built forces the first pass through: m_shown starts empty, so an empty first list would
    // otherwise compare as already shown. The comparison has to come before the move, which leaves
    // groups unusable.
    if (!m_built || groups != m_shown) {
        m_shown = std::move(groups);
        rebuildGroups();
    }
}

// Builds from m_shown, not from the model, so refresh() must store the new groups first. Every
// section is replaced, even if only one category changed.
void TimeCategoriesView::rebuildGroups()
{
    m_built = true;
    clearLayout(m_groups);
    for (const TimeCategoryGroup& group : m_shown) {
        QWidget* section = buildGroup(group);
        m_groups->addWidget(section);
        section->show(); // in the same frame as the old rows go, not a turn later
    }
}

void TimeCategoriesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Only a show made by the application, such as switching to this page, reloads.
    if (!event->spontaneous())
        m_model->startReload();
}

// Passing no target is what makes the editor create a category. Create and edit share m_sheet, so
// editorSheet() reports either one.
void TimeCategoriesView::openCreate()
{
    openCategoryEditor(m_sheet, m_model, std::nullopt, this, QStringLiteral("timeCategoryCreateSheet"));
}

// The editor starts from the name and colour in the category passed in. For a row that is the copy
// taken when the row was built; the id ties the result to the stored category.
void TimeCategoriesView::openEdit(const TimeCategory& category)
{
    openCategoryEditor(m_sheet, m_model,
                       CategoryEditTarget{category.id, {category.name, timeCategoryEditColor(category)}}, this,
                       QStringLiteral("timeCategoryEditSheet"));
}

} // namespace kovalt
