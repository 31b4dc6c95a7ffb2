// SPDX-License-Identifier: MIT
#include "app/deadlines/sheets/DDLFormWidgets.h"

#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/page/AccountWidgets.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace kovalt {

namespace {

// Provides the building blocks of a deadline form: a titled card, the rows and dividers inside it,
// the kind selector and the course field. DDLFormCard stacks rows on a painted surface and puts
// dividers between them, and the fixed widths below keep each row's content and the dividers on
// one left edge. DDLCourseField edits a DDLCourseState owned elsewhere: user input is written
// straight into it, and refresh() redraws the field from it. The rules for what the field shows
// are in the ddl functions, not in the widget.
constexpr int kFormRadius = 12;
constexpr int kIconWidth = 18;
// Shared by DDLFormRow and ddlFormDivider(), so rows and dividers shift together when it changes.
constexpr int kLabelWidth = 72;
constexpr int kRowMinHeight = 44;

//! The card's body: control background, a gray200 hairline inside, the card shadow.
class DDLFormSurface : public QWidget {
public:
    // The colours are looked up at paint time, so following the theme is what brings a repaint in
    // the new ones.
    explicit DDLFormSurface(QWidget* parent) : QWidget(parent) { followTheme(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A widget cannot paint outside its own rectangle, so the card is drawn smaller and the
        // shadow falls in the margin left around it.
        const QRectF r = QRectF(rect()).marginsRemoved(QMarginsF(Card::kShadowMargins));
        // Painted from back to front: the fill covers the shadow's inner part, and the hairline
        // goes on top of the fill.
        paintCardShadow(p, r, kFormRadius);
        p.fillPath(roundedPath(r, kFormRadius), SystemColor::controlBackground());
        strokeInside(p, r, kFormRadius, DSColor::gray200(), 0.5);
    }
};

QFont ddlLetterSpaced(QFont font)
{
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    return font;
}

} // namespace

DDLFormCard::DDLFormCard(const QString& title, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ddlFormCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ds::spacingTight);
    auto* heading = new KitLabel(title.toUpper(), ddlLetterSpaced(Fonts::ui(ds::fontFootnote, QFont::Medium)),
                                 DSColor::gray400, this);
    heading->setContentsMargins(ds::spacingHairline, 0, ds::spacingHairline, 0);
    column->addWidget(heading);
    m_body = new DDLFormSurface(this);
    m_rows = new QVBoxLayout(m_body);
    // The shadow's room around the surface, then the card's own inset.
    m_rows->setContentsMargins(Card::kShadowMargins + ds::margins(ds::spacing, ds::spacingHairline));
    m_rows->setSpacing(ds::spacingNone);
    column->addWidget(m_body);
}

void DDLFormCard::addRow(QWidget* row)
{
    // A divider goes before each row except one that opens the card: three rows make five entries
    // in the layout. Blocks count too, so a row after a block gets a divider.
    if (m_rows->count() > 0)
        m_rows->addWidget(ddlFormDivider(m_body));
    m_rows->addWidget(row);
}

// Adds no divider above itself, unlike addRow().
void DDLFormCard::addBlock(QWidget* block)
{
    m_rows->addWidget(block);
}

DDLFormRow::DDLFormRow(const QString& icon, const QString& label, QWidget* content, QWidget* parent) : QWidget(parent)
{
    setMinimumHeight(kRowMinHeight);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(0, ds::spacingSmall, 0, ds::spacingSmall);
    m_layout->setSpacing(ds::spacingSmall);
    m_icon = new SymbolLabel(icon, ds::fontCallout, DSColor::indigo, this);
    m_icon->setFixedWidth(kIconWidth);
    m_layout->addWidget(m_icon);
    auto* text = new KitLabel(label, Fonts::ui(ds::fontSmall), DSColor::gray700, this);
    text->setFixedWidth(kLabelWidth);
    m_layout->addWidget(text);
    // The row takes ownership of the content, whoever made it.
    content->setParent(this);
    content->setFont(Fonts::ui(ds::fontCallout));
    // A content of its own width (the kind pill) starts where the fields do: left unaligned, it
    // sat in the middle of the room it does not take.
    const bool grows = content->sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag;
    // An empty alignment lets a growing field fill the whole cell, while the stretch of 1 gives
    // this column all the room the fixed icon and label leave.
    m_layout->addWidget(content, 1, grows ? Qt::Alignment() : Qt::AlignLeft | Qt::AlignVCenter);
}

void DDLFormRow::setIcon(const QString& icon)
{
    auto* replacement = new SymbolLabel(icon, ds::fontCallout, DSColor::indigo, this);
    replacement->setFixedWidth(kIconWidth);
    m_layout->replaceWidget(m_icon, replacement);
    // replaceWidget() takes the old label out of the layout but leaves it a child of the row,
    // where it would still be seen.
    delete m_icon;
    m_icon = replacement;
}

// The inset adds up the columns DDLFormRow lays out: 18 + 72 = 90 plus two small spacings. A
// change to the row's columns or spacing has to be repeated here.
QWidget* ddlFormDivider(QWidget* parent)
{
    // Under the content column: icon, spacing, label, spacing.
    return login::divider(kIconWidth + ds::spacingSmall + kLabelWidth + ds::spacingSmall, parent);
}

SegmentedPill* ddlKindSegmented(DDLKind selection, QWidget* parent)
{
    std::vector<SegmentedPill::Option> options;
    // Kinds are stored as int, and the selection below is cast the same way so that it matches an
    // option. Reading the pill's value means casting it back to DDLKind.
    for (DDLKind kind : kDDLKindAllCases)
        options.push_back({displayName(kind), QVariant::fromValue(static_cast<int>(kind))});
    auto* pill = new SegmentedPill(std::move(options), static_cast<int>(selection), parent);
    pill->setObjectName(QStringLiteral("ddlKindSegmented"));
    pill->setAccessibleName(QStringLiteral("类型"));
    return pill;
}

// Keeps a reference to `state`, which must outlive the field. Changes made to it from outside show
// only after refresh().
DDLCourseField::DDLCourseField(ddl::DDLCourseState& state, QWidget* parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("ddlCourseField"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(ds::spacingNone);

    m_loading = new QWidget(this);
    auto* loading = new QHBoxLayout(m_loading);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->setSpacing(ds::spacingCompact);
    loading->addWidget(new Spinner(12, m_loading));
    loading->addWidget(new KitLabel(QStringLiteral("加载课程…"), Fonts::ui(ds::fontSmall), DSColor::gray400, m_loading));
    loading->addStretch(1);
    stack->addWidget(m_loading);

    m_pickerRow = new QWidget(this);
    auto* pickerRow = new QHBoxLayout(m_pickerRow);
    pickerRow->setContentsMargins(0, 0, 0, 0);
    pickerRow->setSpacing(ds::spacingSmall);
    m_picker = new QComboBox(m_pickerRow);
    m_picker->setObjectName(QStringLiteral("ddlCoursePicker"));
    m_picker->setAccessibleName(QStringLiteral("课程"));
    pickerRow->addWidget(m_picker, 1);
    m_toCustom = DSButton::ghost(QStringLiteral("自定义"), DSColor::indigo, m_pickerRow);
    m_toCustom->setObjectName(QStringLiteral("ddlCourseCustomButton"));
    pickerRow->addWidget(m_toCustom);
    stack->addWidget(m_pickerRow);

    m_customRow = new QWidget(this);
    auto* customRow = new QHBoxLayout(m_customRow);
    customRow->setContentsMargins(0, 0, 0, 0);
    customRow->setSpacing(ds::spacingSmall);
    m_custom = new QLineEdit(m_customRow);
    m_custom->setObjectName(QStringLiteral("ddlCourseCustomField"));
    m_custom->setPlaceholderText(QStringLiteral("自定义课程名"));
    m_custom->setAccessibleName(QStringLiteral("自定义课程名"));
    customRow->addWidget(m_custom, 1);
    m_toList = DSButton::ghost(QStringLiteral("选列表"), DSColor::indigo, m_customRow);
    m_toList->setObjectName(QStringLiteral("ddlCoursePickListButton"));
    customRow->addWidget(m_toList);
    stack->addWidget(m_customRow);

    connect(m_picker, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 means no entry is selected, as for a stored course that is not in the list;
        // ignoring it keeps that course in the state.
        if (m_filling || index < 0)
            return;
        m_state.pickerSelection = m_picker->itemData(index).toString();
    });
    connect(m_custom, &QLineEdit::textChanged, this, [this](const QString& text) { m_state.customText = text; });
    connect(m_toCustom, &QAbstractButton::clicked, this, [this] {
        ddl::chooseCustom(m_state);
        refresh();
        // Focus comes after refresh(), which is what makes the typed entry's row visible.
        m_custom->setFocus();
    });
    connect(m_toList, &QAbstractButton::clicked, this, [this] {
        ddl::choosePickList(m_state);
        refresh();
    });
    refresh();
}

void DDLCourseField::refresh()
{
    m_form = ddl::courseForm(m_state);
    // Refilling emits currentIndexChanged: the first item added to an empty box becomes current.
    // Without this flag the handler would write that entry's empty value over pickerSelection
    // before findData() reads it below.
    m_filling = true;
    m_picker->clear();
    m_picker->addItem(QStringLiteral("无"), QString());
    for (const QString& name : m_state.available)
        m_picker->addItem(name, name);
    // A stored course missing from the list matches no entry; the state keeps it all the same.
    m_picker->setCurrentIndex(m_picker->findData(m_state.pickerSelection));
    m_filling = false;
    // Setting the text moves the cursor to the end, so it is left alone when it already matches.
    if (m_custom->text() != m_state.customText)
        m_custom->setText(m_state.customText);
    m_loading->setVisible(m_form == ddl::DDLCourseForm::Loading);
    m_pickerRow->setVisible(m_form == ddl::DDLCourseForm::Picker);
    m_customRow->setVisible(m_form == ddl::DDLCourseForm::Custom);
    // This button lies inside the typed entry's row, so it is seen only when that row is shown and
    // there is a list to return to.
    m_toList->setVisible(ddl::offersPickList(m_state));
}

} // namespace kovalt
