// SPDX-License-Identifier: MIT
#include "app/finance/categories/CategoryManagementView.h"

#include "app/kit/layout/ClearLayout.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/page/SheetKeyboard.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"
#include "app/kit/theme/Theme.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kovalt {
namespace {

//! The rounded surface of one section's rows.
class CategorySectionPanel : public QWidget {
public:
    CategorySectionPanel() { followTheme(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedPath(QRectF(rect()), ds::radiusField), SystemColor::controlBackground());
        strokeInside(p, QRectF(rect()), ds::radiusField, DSColor::gray200(), 1);
    }
};

//! One category: focusable, so the Delete key reaches its delete action; a soft fill shows focus.
class CategorySheetRow : public QWidget {
public:
    CategorySheetRow()
    {
        setFocusPolicy(Qt::StrongFocus);
        followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Without focus nothing is painted, so the section panel behind the row shows through.
        if (!hasFocus())
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedPath(QRectF(rect()), ds::radiusSmall), DSColor::indigoSoft());
    }
    // paintEvent reads hasFocus(), so gaining or losing focus has to schedule a repaint for the
    // fill to appear or go.
    void focusInEvent(QFocusEvent* event) override
    {
        QWidget::focusInEvent(event);
        update();
    }
    void focusOutEvent(QFocusEvent* event) override
    {
        QWidget::focusOutEvent(event);
        update();
    }
};

//! A form row: the field's label at the leading edge, the field filling the rest.
QWidget* categoryFieldRow(const QString& label, QWidget* field)
{
    // Row, label and field start without a parent; the layouts they are added to give them one,
    // and with it an owner.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ds::spacing);
    auto* text = new KitLabel(label, Fonts::ui(ds::fontBody), DSColor::gray900);
    // A shared minimum width makes the fields of both rows start at the same x, as long as neither
    // label needs more than 104.
    text->setMinimumWidth(104);
    layout->addWidget(text);
    layout->addWidget(field, 1);
    return row;
}

QPushButton* barButton(const QString& text, const char* name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(name));
    // Inside a QDialog a push button is auto-default unless told otherwise, so pressing Enter
    // could trigger it.
    button->setAutoDefault(false);
    return button;
}

} // namespace

CategoryDot::CategoryDot(const QString& hex, int side, QWidget* parent) : QWidget(parent), m_hex(hex), m_side(side)
{
    setFixedSize(side, side);
    followTheme(this);
}

void CategoryDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colorFromHex(m_hex));
    p.drawEllipse(QRectF(0, 0, m_side, m_side));
}

CategoryDivider::CategoryDivider(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followTheme(this);
}

void CategoryDivider::paintEvent(QPaintEvent*)
{
    // The temporary painter ends with this statement, so it is closed before paintEvent returns.
    QPainter(this).fillRect(rect(), DSColor::gray200());
}

// ---- create and edit sheets ---------------------------------------------------------------------

CategoryFormSheet::CategoryFormSheet(const QString& title, const QString& confirmLabel, CategoryForm* shared, QWidget* parent)
    : FormSheet(title, confirmLabel, QSize(420, 320), parent), m_form(shared ? shared : &m_own)
{
    QVBoxLayout* rows = addSection(QStringLiteral("类别"));
    m_name = new QLineEdit;
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setPlaceholderText(QStringLiteral("名称"));
    m_name->setAccessibleName(QStringLiteral("名称"));
    m_name->setFont(Fonts::ui(ds::fontBody));
    rows->addWidget(categoryFieldRow(QStringLiteral("名称"), m_name));
    m_color = new QLineEdit;
    m_color->setObjectName(QStringLiteral("colorField"));
    m_color->setPlaceholderText(QStringLiteral("#RRGGBB"));
    m_color->setAccessibleName(QStringLiteral("颜色 (#RRGGBB)"));
    m_color->setFont(Fonts::mono(ds::fontBody));
    rows->addWidget(categoryFieldRow(QStringLiteral("颜色 (#RRGGBB)"), m_color));
    setErrorText(std::nullopt);
    // textEdited fires for the user's typing but not for setText, so fill() can load the fields
    // without these handlers writing back into the form. Each edit goes straight to *m_form, which
    // for a shared form means the draft is current even if the sheet is cancelled.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_form->name = text;
        refresh();
    });
    connect(m_color, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_form->color = text;
        refresh();
    });
    // The form is checked again at the click, so submitted does not depend on the button's enabled
    // state alone.
    connect(confirmButton(), &QPushButton::clicked, this, [this] {
        if (m_form->canSave())
            emit submitted();
    });
    // Loads the starting texts, the kept draft for a shared form, and sets the confirm button's
    // first state. Here the argument and the target of the assignment in fill() are the same
    // object, which leaves the texts unchanged.
    fill(*m_form);
}

void CategoryFormSheet::fill(const CategoryForm& form)
{
    *m_form = form;
    // setText does not emit textEdited, so the confirm button would keep its old state without the
    // explicit refresh() below.
    m_name->setText(form.name);
    m_color->setText(form.color);
    refresh();
}

void CategoryFormSheet::refresh()
{
    confirmButton()->setEnabled(m_form->canSave());
}

CategoryEditSheet::CategoryEditSheet(const FinanceCategory& category, QWidget* parent)
    : CategoryFormSheet(categoryEditTitle(category), QStringLiteral("保存"), nullptr, parent), m_category(category)
{
    // The base was given no shared form, so this fills the sheet's own copy. Edits reach neither
    // m_category nor the model's create draft.
    fill(CategoryForm::of(category));
}

void CategoryEditSheet::showEvent(QShowEvent* event)
{
    CategoryFormSheet::showEvent(event);
    // A spontaneous show event comes from the window system, for example when a minimised window
    // is restored. Refilling then would throw away what the user is typing, so only shows made by
    // the program reload the stored texts.
    if (!event->spontaneous())
        fill(CategoryForm::of(m_category));
}

// ---- the sheet ----------------------------------------------------------------------------------

CategoryManagementView::CategoryManagementView(FinanceStore& store, QWidget* parent)
    : QDialog(parent), m_model(new CategoryManagementModel(store, this))
{
    setObjectName(QStringLiteral("categoryManagementView"));
    setWindowModality(Qt::WindowModal);
    applySheetFrame(this, QSize(520, 640));
    fillWithWindowBackground(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(ds::spacingNone);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(ds::margins(ds::spacingLarge, ds::spacing));
    QPushButton* close = barButton(QStringLiteral("关闭"), "closeButton");
    SheetKeyboard::setAction(close, SheetKeyboard::Action::Close);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(close);
    bar->addStretch(1);
    m_title = new KitLabel(QString(), Fonts::ui(ds::fontHeadline, QFont::DemiBold), DSColor::gray900);
    m_title->setObjectName(QStringLiteral("sheetTitle"));
    bar->addWidget(m_title);
    bar->addStretch(1);
    QPushButton* add = barButton(Symbols::glyph(u"plus") + QStringLiteral(" 新增"), "addButton");
    QFont addFont = Fonts::ui(ds::fontSmall, QFont::DemiBold);
    // The label mixes an icon glyph with ordinary text. Listing both families lets Qt take each
    // character from the font that has it.
    addFont.setFamilies({QString::fromLatin1(Fonts::kTextFamily), QString::fromLatin1(Fonts::kIconFamily)});
    add->setFont(addFont);
    // Without this, assistive tools would be given the button text including the icon glyph.
    add->setAccessibleName(QStringLiteral("新增"));
    connect(add, &QPushButton::clicked, this, &CategoryManagementView::openCreate);
    bar->addWidget(add);
    outer->addLayout(bar);

    auto* scroll = scrollingPage();
    auto* content = new QWidget;
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(ds::spacingLarge, ds::spacingTight, ds::spacingLarge, ds::spacingLarge);
    m_list->setSpacing(ds::spacingCompact);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    connect(m_model, &CategoryManagementModel::changed, this, &CategoryManagementView::rebuild);
    // The create sheet may have been closed while the request was under way; the pointer is then
    // null and the reply has nothing to update. On success accept() finishes the sheet, which also
    // deletes it; on failure it stays open with the typed texts for another try.
    connect(m_model, &CategoryManagementModel::createEnded, this, [this](bool ok, const QString& message) {
        if (!m_createSheet)
            return;
        if (ok)
            m_createSheet->accept();
        else
            m_createSheet->showError(message);
    });
    connect(m_model, &CategoryManagementModel::updateEnded, this, [this](qint64 id, bool ok, const QString& message) {
        // By the time the reply arrives, the sheet may have been replaced by one for another
        // category. Comparing ids keeps a reply for category 3 from closing the sheet of category
        // 5.
        if (!m_editSheet || m_editSheet->category().id != id)
            return;
        if (ok)
            m_editSheet->accept();
        else
            m_editSheet->showError(message);
    });
    // The first drawing is done here, as the changed signal reports later changes and not the list
    // the store already holds.
    rebuild();
}

void CategoryManagementView::rebuild()
{
    const QString title = m_model->title();
    m_title->setText(title);
    setWindowTitle(title);
    // The store speaks of every finance change; the list is redrawn only when it differs.
    if (m_shown && *m_shown == m_model->categories())
        return;
    // This is a copy, because the next comparison needs the old values after the store has changed
    // its list. Being optional, it tells "not drawn yet" from "drawn empty", so the first pass
    // over an empty list is still carried out.
    m_shown = m_model->categories();
    // The trailing stretch of the previous pass has to go along with the widgets, or new sections
    // would be added below it.
    clearLayout(m_list);
    for (const CategoryGroup& group : m_model->groups()) {
        m_list->addWidget(sectionHeader(group));
        auto* panel = new CategorySectionPanel;
        auto* rows = new QVBoxLayout(panel);
        rows->setContentsMargins(ds::margins(ds::spacingCompact, ds::spacingTight));
        rows->setSpacing(ds::spacingNone);
        for (std::size_t i = 0; i < group.items.size(); ++i) {
            // Dividers go between rows and not around them: three categories get two dividers, a
            // single one gets none.
            if (i > 0)
                rows->addWidget(new CategoryDivider);
            rows->addWidget(categoryRow(group.items[i]));
        }
        m_list->addWidget(panel);
        m_list->addSpacing(6);
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading over the
    // page.
    m_list->addStretch(1);
}

QWidget* CategoryManagementView::sectionHeader(const CategoryGroup& group)
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("groupHeader"));
    // All headers share one object name, so this property is what tells them apart.
    header->setProperty("group", group.group);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(ds::spacingTight, ds::spacingSmall, ds::spacingTight, ds::spacingHairline);
    row->setSpacing(ds::spacingSmall);
    auto* dot = new CategoryDot(groupDotHex(group), 10);
    dot->setObjectName(QStringLiteral("groupDot"));
    row->addWidget(dot);
    auto* name = new KitLabel(group.group, Fonts::ui(ds::fontFootnote, QFont::DemiBold), SystemColor::secondaryLabel);
    name->setObjectName(QStringLiteral("groupName"));
    row->addWidget(name);
    auto* count = new KitLabel(QString::number(group.items.size()), Fonts::ui(ds::fontCaption), DSColor::gray400);
    count->setObjectName(QStringLiteral("groupCount"));
    row->addWidget(count);
    row->addStretch(1);
    return header;
}

QWidget* CategoryManagementView::categoryRow(const FinanceCategory& category)
{
    auto* rowWidget = new CategorySheetRow;
    rowWidget->setObjectName(QStringLiteral("categoryRow"));
    // Rows share an object name and are told apart by this id. The cast matters where std::int64_t
    // is long, a type for which QVariant has no constructor of its own.
    rowWidget->setProperty("categoryId", qint64(category.id));
    rowWidget->setAccessibleName(category.name);
    auto* row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(ds::margins(ds::spacingSmall, ds::spacingList));
    row->setSpacing(ds::spacingMedium);
    row->addWidget(new CategoryDot(categoryDotHex(category), 9));

    auto* column = new QVBoxLayout;
    column->setSpacing(ds::spacingHairline);
    auto* firstLine = new QHBoxLayout;
    firstLine->setSpacing(ds::spacingCompact);
    auto* name = new KitLabel(category.name, Fonts::ui(ds::fontCallout), SystemColor::label);
    name->setObjectName(QStringLiteral("categoryName"));
    firstLine->addWidget(name);
    // Nature and sort order are both optional; a category with neither gets a single line holding
    // just its name.
    if (category.nature) {
        auto* tag = new NatureTag(category.nature);
        tag->setObjectName(QStringLiteral("natureTag"));
        firstLine->addWidget(tag);
    }
    firstLine->addStretch(1);
    column->addLayout(firstLine);
    if (const std::optional<QString> sort = categorySortLine(category)) {
        auto* line = new KitLabel(*sort, Fonts::ui(ds::fontCaption2), DSColor::gray400);
        line->setObjectName(QStringLiteral("sortLine"));
        column->addWidget(line);
    }
    row->addLayout(column, 1);

    auto* edit = new QPushButton(QStringLiteral("改"));
    edit->setObjectName(QStringLiteral("editButton"));
    // The visible text is the same in every row, so the accessible name adds the category it
    // belongs to.
    edit->setAccessibleName(QStringLiteral("改 ") + category.name);
    edit->setAutoDefault(false);
    edit->setFont(Fonts::ui(ds::fontFootnote));
    // The category is captured by value. The reference points into the temporary groups that
    // rebuild() loops over, which are gone long before a click.
    connect(edit, &QPushButton::clicked, this, [this, category] { openEdit(category); });
    row->addWidget(edit);

    // Here the id is enough and is copied for the same reason. The row is not removed on the spot:
    // it goes when the store reports a changed list and rebuild() runs.
    addSwipeDelete(rowWidget, QStringLiteral("删"), QString(), [this, id = category.id] { m_model->remove(id); });
    return rowWidget;
}

void CategoryManagementView::openCreate()
{
    // A second sheet would edit the same draft through the same pointer, while the fields of the
    // two would drift apart. So the open one is brought to the front.
    if (m_createSheet) {
        m_createSheet->raise();
        return;
    }
    auto* sheet = new CategoryFormSheet(QStringLiteral("新增类别"), QStringLiteral("创建"), &m_model->createForm(), this);
    sheet->setObjectName(QStringLiteral("categoryCreateSheet"));
    // Gone however it ends, so the next "新增" builds a fresh sheet over the kept texts.
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    connect(sheet, &CategoryFormSheet::submitted, m_model, &CategoryManagementModel::submitCreate);
    m_createSheet = sheet;
    // open() returns at once instead of waiting for the sheet to end, so m_createSheet must be set
    // before it for the createEnded handler to find the sheet.
    sheet->open();
}

void CategoryManagementView::openEdit(const FinanceCategory& category)
{
    // There is one edit sheet at a time. Closing the old one finishes it, which schedules its
    // deletion for later; m_editSheet is pointed at the new sheet below without waiting for that.
    if (m_editSheet)
        m_editSheet->close();
    auto* sheet = new CategoryEditSheet(category, this);
    sheet->setObjectName(QStringLiteral("categoryEditSheet"));
    connect(sheet, &QDialog::finished, sheet, &QObject::deleteLater);
    // The form is read when the signal arrives, so it holds the latest typing. The raw pointer is
    // valid here because the sheet is the sender, and the connection ends with it. submitUpdate
    // copies the texts, so the sheet may close while the request is still running.
    connect(sheet, &CategoryFormSheet::submitted, this, [this, sheet] { m_model->submitUpdate(sheet->category(), sheet->form()); });
    m_editSheet = sheet;
    sheet->open();
}

} // namespace kovalt
