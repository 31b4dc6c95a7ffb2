// SPDX-License-Identifier: MIT
#include "app/finance/ledger/TransactionEditSheet.h"

#include "app/finance/accounts/FinanceAccountSheets.h"
#include "app/kit/page/SheetKeyboard.h"
#include "app/kit/text/ChineseDates.h"
#include "app/kit/layout/ClearLayout.h"
#include "app/kit/layout/FlowLayout.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Symbols.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Theme.h"
#include "app/kit/text/ViewModifiers.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovalt {
namespace {

//! A rounded surface behind a field or the summary card.
class Surface : public QWidget {
public:
    // Edits one FinanceDraft in a dialog, with TransactionEditSheetModel holding the values.
    // Inputs pass what the user enters to the model's setters; its changed signal runs refresh(),
    // which writes the draft back into the widgets and blocks their signals so that the write does
    // not come round again. Saving goes from the button through the model to the saved signal, and
    // the dialog stays open until the host closes it or calls showError(). The small painted
    // classes at the top are its surfaces, pills, chips and delete button.
    Surface(const DynamicColor& fill, int radius, bool shadow = false) : m_fill(fill), m_radius(radius), m_shadow(shadow)
    {
        followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QRectF r(rect());
        if (m_shadow) {
            // A widget cannot paint outside its own rectangle, so the body shrinks to leave room
            // for the shadow. A 300 by 100 widget gets a body from (3, 2) to (297, 96).
            r = r.adjusted(3, 2, -3, -4);
            paintCardShadow(p, r, m_radius);
        }
        // The fill is a function called at each paint, so a repaint after a theme change picks up
        // the new colour.
        p.fillPath(roundedPath(r, m_radius), m_fill());
    }

private:
    DynamicColor m_fill;
    int m_radius;
    bool m_shadow;
};

//! A spender pill: dot and label, filled in the spender colour when selected.
class SpenderPill : public QAbstractButton {
public:
    SpenderPill(QString value, QString label) : m_value(std::move(value))
    {
        setText(label);
        setAccessibleName(label);
        // A click does not flip the pill by itself. It goes to the model, and refresh() then
        // selects the right pill through setSelected().
        setCheckable(false);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFocusPolicy(Qt::StrongFocus);
        trackKeyboardFocus(this);
        followTheme(this);
    }
    void setSelected(bool selected)
    {
        m_selected = selected;
        update();
    }
    bool selected() const { return m_selected; }
    // Text height plus 10 px above and below, so a 19 px line gives 39 px. The font matches the
    // one in paintEvent().
    QSize sizeHint() const override { return {96, QFontMetrics(Fonts::ui(15, QFont::Medium)).height() + 20}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor color = DSColor::spender(m_value)();
        const QRectF r(rect());
        p.fillPath(roundedPath(r, 10), m_selected ? color : DSColor::gray50());
        strokeInside(p, r, 10, m_selected ? color : DSColor::gray200(), 1);
        const QFont font = Fonts::ui(15, QFont::Medium);
        const double textWidth = QFontMetricsF(font).horizontalAdvance(text());
        // Centres dot, gap and text as one group. In a pill 120 px wide with 40 px of text, x is
        // 60 - 56 / 2 = 32: the dot covers 32 to 40 and the text starts at 48.
        const double x = r.center().x() - (8 + 8 + textWidth) / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QRectF(x, r.center().y() - 4, 8, 8));
        p.setFont(font);
        p.setPen(m_selected ? QColor(Qt::white) : DSColor::gray700());
        // The 2 px of slack keep rounding of the measured width from clipping the last character.
        p.drawText(QRectF(x + 16, 0, textWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        paintFocusRing(p, this, r, 10);
    }

private:
    QString m_value;
    bool m_selected = false;
};

//! A category chip that can be clicked.
class ChipButton : public QAbstractButton {
public:
    ChipButton(const QString& name, const QColor& color, bool selected) : m_chip(new CategoryChip(name, color, selected))
    {
        // The button paints the chip, with its focus ring over it.
        m_chip->setParent(this);
        // Hidden, so the chip neither draws itself nor takes the mouse clicks meant for the
        // button.
        m_chip->hide();
        setAccessibleName(name);
        setText(name);
        setFixedSize(m_chip->sizeHint());
        // No layout looks after the hidden chip, so it is sized by hand to fill the button. Both
        // sizes are set once, here.
        m_chip->resize(m_chip->sizeHint());
        trackKeyboardFocus(this);
        followTheme(this);
    }
    // The chip holds the selected state, but being hidden it cannot show the change; the button
    // has to repaint.
    void setSelected(bool selected)
    {
        m_chip->setSelected(selected);
        update();
    }
    QSize sizeHint() const override { return m_chip->sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        m_chip->render(&p);
        p.setRenderHint(QPainter::Antialiasing);
        // Half the height as radius gives the ring the round ends of a capsule.
        paintFocusRing(p, this, QRectF(rect()), height() / 2.0);
    }

private:
    CategoryChip* m_chip;
};

//! "删除此条" on a faint expense-coloured surface.
class DeleteButton : public QAbstractButton {
public:
    DeleteButton()
    {
        setText(QStringLiteral("删除此条"));
        setAccessibleName(text());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        trackKeyboardFocus(this);
        followTheme(this);
    }
    QSize sizeHint() const override { return {240, QFontMetrics(Fonts::ui(15, QFont::Medium)).height() + 24}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedPath(QRectF(rect()), 10), withAlpha(DSColor::expense(), 0.08));
        const QFont font = Fonts::ui(15, QFont::Medium);
        // Icon 18, gap 6 and the text, centred together. With a 240 px button and 60 px of text, w
        // is 84 and x is 78, so the text begins at 102.
        const double w = 18 + 6 + QFontMetricsF(font).horizontalAdvance(text());
        const double x = width() / 2.0 - w / 2;
        Symbols::paint(p, QRectF(x, 0, 18, height()), u"trash", 16, DSColor::expense());
        p.setFont(font);
        p.setPen(DSColor::expense());
        p.drawText(QRectF(x + 24, 0, w - 24 + 2, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        paintFocusRing(p, this, QRectF(rect()), 10);
    }
};

// No category, no colour and an empty colour string all give the same grey, so colorFromHex()
// never sees an empty string.
QColor chipColor(const std::optional<FinanceCategory>& category)
{
    if (category && category->color && !category->color->isEmpty())
        return colorFromHex(*category->color);
    return DSColor::gray400();
}

} // namespace

// ---- Section_DS and ChipWrap --------------------------------------------------------------------

Section_DS::Section_DS(const QString& title, QWidget* parent) : QWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);
    QFont font = Fonts::ui(12, QFont::Medium);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    m_title = new KitLabel(QString(), font, DSColor::gray400);
    m_title->setObjectName(QStringLiteral("sectionTitle"));
    // The title has to be the first item of the layout: rebuildItems() clears a section by keeping
    // just that one.
    m_layout->addWidget(m_title);
    setTitle(title);
}

void Section_DS::setTitle(const QString& title)
{
    // The label stores the upper-case text, so title() returns "TOTAL" for a section set to
    // "Total". Chinese titles come back unchanged.
    m_title->setText(title.toUpper());
}

QString Section_DS::title() const
{
    return m_title->text();
}

// Appends below what is already there; the layout makes the section the parent of the widget.
void Section_DS::addContent(QWidget* content)
{
    m_layout->addWidget(content);
}

ChipWrap::ChipWrap(QWidget* parent) : QWidget(parent), m_flow(new FlowLayout(8, 8, this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ChipWrap::add(QWidget* chip)
{
    m_flow->addWidget(chip);
}

// ---- TransactionEditSheet -----------------------------------------------------------------------

TransactionEditSheet::TransactionEditSheet(FinanceDraft draft, std::vector<FinanceCategory> categories, Options options,
                                           FinanceStore* finance, QWidget* parent)
    : QDialog(parent)
    , m_model(new TransactionEditSheetModel(std::move(draft), std::move(categories), options.transactionId, finance,
                                            DSDate::localDay((options.clock ? *options.clock : Clock::system()).now()),
                                            this))
    , m_options(std::move(options))
{
    // Reads m_options, since `options` has been moved from by now. The initialiser list takes the
    // transaction id and the clock out of `options` first, which relies on m_model being declared
    // before m_options.
    setWindowTitle(m_options.title);
    setWindowModality(Qt::WindowModal);
    // The result also picks the side margins of the form further down.
    m_compact = applySheetFrame(this, QSize(580, 760));
    fillWithWindowBackground(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // Header: cancel, title, save.
    auto* header = new Surface(SystemColor::controlBackground, 0);
    auto* bar = new QHBoxLayout(header);
    bar->setContentsMargins(ds::margins(ds::spacingColumn, ds::spacing));
    bar->setSpacing(ds::spacingLarge);
    m_cancel = new QPushButton(QStringLiteral("取消"));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setFlat(true);
    m_cancel->setFont(Fonts::ui(ds::fontCallout));
    // Push buttons in a dialog are auto-default in Qt, so Return could otherwise trigger the
    // cancel button.
    m_cancel->setAutoDefault(false);
    bar->addWidget(m_cancel);
    bar->addStretch(1);
    bar->addWidget(new KitLabel(m_options.title, Fonts::ui(ds::fontHeadline, QFont::DemiBold), DSColor::gray900));
    bar->addStretch(1);
    // Painted by the kit in the full indigo: a push button in the indigo of the palette came out
    // pale from the style, as if it were disabled.
    m_save = DSButton::primary(m_options.saveLabel, ControlSize::Small);
    m_save->setObjectName(QStringLiteral("saveButton"));
    bar->addWidget(m_save);
    // Ties the sheet's close and confirm actions to the same buttons the mouse uses, so both ways
    // run the handlers connected at the end.
    SheetKeyboard::setAction(m_cancel, SheetKeyboard::Action::Close);
    SheetKeyboard::setAction(m_save, SheetKeyboard::Action::Confirm);
    outer->addWidget(header);
    auto* rule = new Surface(DSColor::gray100, 0);
    rule->setFixedHeight(1);
    outer->addWidget(rule);
    // Sits between the header and the scroll area, so a message stays in view wherever the form is
    // scrolled. It takes no room until showError() has a text for it.
    m_error = new KitLabel(QString(), Fonts::ui(13), DSColor::expense);
    m_error->setObjectName(QStringLiteral("sheetError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setContentsMargins(20, 8, 20, 0);
    m_error->hide();
    outer->addWidget(m_error);

    auto* scroll = scrollingPage();
    // The stretch gives the form all height left over by the header, which does not scroll.
    outer->addWidget(scroll, 1);
    auto* content = new QWidget;
    scroll->setWidget(content);
    auto* column = new QVBoxLayout(content);
    const int side = m_compact ? ds::spacingLarge : ds::spacingSection;
    column->setContentsMargins(side, ds::spacingColumn, side, ds::spacingSection);
    column->setSpacing(ds::spacingColumn);

    // Hero.
    m_hero = new Surface(SystemColor::controlBackground, ds::radiusCard, true);
    m_hero->setObjectName(QStringLiteral("hero"));
    auto* hero = new QVBoxLayout(m_hero);
    // The surface paints its body smaller than the widget to fit the shadow, so the padding grows
    // by the card's shadow margins.
    hero->setContentsMargins(ds::margins(ds::spacingSection) + Card::kShadowMargins);
    hero->setSpacing(ds::spacingSmall);
    QFont amountFont = Fonts::figures(42, QFont::Bold);
    amountFont.setLetterSpacing(QFont::AbsoluteSpacing, -1);
    m_heroAmount = new KitLabel(QString(), amountFont, DSColor::gray900);
    m_heroAmount->setObjectName(QStringLiteral("heroAmount"));
    hero->addWidget(m_heroAmount);
    m_heroDescription = new KitLabel(QString(), Fonts::ui(ds::fontCallout), DSColor::gray700);
    m_heroDescription->setWordWrap(true);
    m_heroDescription->setObjectName(QStringLiteral("heroDescription"));
    hero->addWidget(m_heroDescription);
    // A widget of its own for the tags, as rebuildHero() empties and refills its row on each
    // refresh.
    m_heroTags = new QWidget;
    auto* tags = new QHBoxLayout(m_heroTags);
    tags->setContentsMargins(0, 0, 0, 0);
    tags->setSpacing(ds::spacing);
    hero->addWidget(m_heroTags);
    column->addWidget(m_hero);

    // Amount and currency.
    auto* amountSection = new Section_DS(QStringLiteral("金额"));
    auto* amountRow = new QWidget;
    auto* amountLayout = new QHBoxLayout(amountRow);
    amountLayout->setContentsMargins(0, 0, 0, 0);
    amountLayout->setSpacing(ds::spacing);
    auto* amountBox = new Surface(DSColor::gray50, ds::radiusField);
    auto* box = new QHBoxLayout(amountBox);
    box->setContentsMargins(ds::marginBar);
    box->setSpacing(ds::spacingTight);
    m_amountSymbol = new KitLabel(QString(), Fonts::ui(ds::fontSymbol, QFont::DemiBold), DSColor::gray500);
    box->addWidget(m_amountSymbol);
    m_amount = new QLineEdit;
    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setFrame(false);
    m_amount->setPlaceholderText(QStringLiteral("0.00"));
    m_amount->setAccessibleName(QStringLiteral("金额"));
    m_amount->setFont(Fonts::figures(ds::fontTitle, QFont::DemiBold));
    {
        QPalette p = m_amount->palette();
        // Lets the rounded grey surface behind the field show through in place of the palette's
        // own background.
        p.setColor(QPalette::Base, Qt::transparent);
        m_amount->setPalette(p);
    }
    box->addWidget(m_amount, 1);
    amountLayout->addWidget(amountBox, 1);
    m_currency = new QToolButton;
    m_currency->setObjectName(QStringLiteral("currencyMenu"));
    m_currency->setPopupMode(QToolButton::InstantPopup);
    m_currency->setFixedWidth(120);
    m_currency->setFont(Fonts::ui(ds::fontCallout, QFont::Medium));
    m_currency->setAccessibleName(QStringLiteral("币种"));
    auto* menu = new QMenu(m_currency);
    // The first text is what the menu shows, the second is the code handed to the model.
    for (const auto& [text, code] : {std::pair{QStringLiteral("¥ CNY"), QStringLiteral("CNY")},
                                     std::pair{QStringLiteral("A$ AUD"), QStringLiteral("AUD")},
                                     std::pair{QStringLiteral("$ USD"), QStringLiteral("USD")}}) {
        const QString c = code;
        // Only the model is told; the text on the button follows in refresh(). The handler keeps a
        // copy of the code because the pair it came from is gone after the loop.
        menu->addAction(text, this, [this, c] { m_model->setCurrency(c); });
    }
    m_currency->setMenu(menu);
    amountLayout->addWidget(m_currency);
    amountSection->addContent(amountRow);
    column->addWidget(amountSection);

    // Spender.
    auto* spenderSection = new Section_DS(QStringLiteral("归属人"));
    auto* pills = new QWidget;
    auto* pillRow = new QHBoxLayout(pills);
    pillRow->setContentsMargins(0, 0, 0, 0);
    pillRow->setSpacing(ds::spacingSmall);
    // The value is what the draft stores and what selection is compared with; the label is only
    // shown. They differ for the shared case, "split" against "拆分".
    for (const auto& [value, label] : {std::pair{QStringLiteral("Arvel"), QStringLiteral("Arvel")},
                                       std::pair{QStringLiteral("Selka"), QStringLiteral("Selka")},
                                       std::pair{QStringLiteral("split"), QStringLiteral("拆分")}}) {
        auto* pill = new SpenderPill(value, label);
        const QString v = value;
        connect(pill, &QAbstractButton::clicked, this, [this, v] { m_model->setSpender(v); });
        pillRow->addWidget(pill, 1);
        // Kept with its value so that refresh() and spenderPill() can find the pill again.
        m_pills.emplace_back(value, pill);
    }
    spenderSection->addContent(pills);
    m_splitNote =
        new KitLabel(QStringLiteral("Selka 50% · Arvel 50%（默认等分）"), Fonts::ui(ds::fontCaption), DSColor::gray400);
    m_splitNote->setObjectName(QStringLiteral("splitNote"));
    spenderSection->addContent(m_splitNote);
    column->addWidget(spenderSection);

    // Category chips, in the list's order.
    auto* categorySection = new Section_DS(QStringLiteral("类别"));
    // Chips are made once from the model's categories, and a refresh only changes which one is
    // selected. The builder also records each chip in m_chips for that purpose.
    auto* chips = new ChipWrap(m_model->categories(), [this](const FinanceCategory& c) {
        auto* chip = new ChipButton(c.name, chipColor(c), false);
        // The handler keeps the name itself, so it does not depend on the category reference
        // staying valid.
        const QString name = c.name;
        connect(chip, &QAbstractButton::clicked, this, [this, name] { m_model->setCategory(name); });
        m_chips.append(chip);
        return chip;
    });
    categorySection->addContent(chips);
    column->addWidget(categorySection);

    // Day.
    auto* dateSection = new Section_DS(QStringLiteral("日期"));
    auto* dateBox = new Surface(DSColor::gray50, ds::radiusField);
    auto* dateRow = new QHBoxLayout(dateBox);
    dateRow->setContentsMargins(ds::marginBar);
    m_date = new QDateEdit(m_model->dateValue());
    m_date->setObjectName(QStringLiteral("dateField"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    useChineseDates(*m_date);
    m_date->setAccessibleName(QStringLiteral("日期"));
    // A QDateEdit stops at 14 September 1752 by default. An earlier date in the draft would be
    // raised to that limit and then differ from the model at each refresh.
    m_date->setMinimumDate(QDate(100, 1, 1));
    dateRow->addWidget(m_date);
    dateRow->addStretch(1);
    dateSection->addContent(dateBox);
    column->addWidget(dateSection);

    // Description: two to five lines.
    auto* descriptionSection = new Section_DS(QStringLiteral("描述"));
    auto* descriptionBox = new Surface(DSColor::gray50, ds::radiusField);
    auto* descriptionRow = new QVBoxLayout(descriptionBox);
    descriptionRow->setContentsMargins(ds::marginBar);
    m_description = new QPlainTextEdit(m_model->draft().description.value_or(QString()));
    m_description->setObjectName(QStringLiteral("descriptionField"));
    m_description->setPlaceholderText(QStringLiteral("例：午饭、网购衣服…"));
    m_description->setAccessibleName(QStringLiteral("描述"));
    m_description->setFrameShape(QFrame::NoFrame);
    m_description->setFont(Fonts::ui(ds::fontCallout));
    {
        QPalette p = m_description->palette();
        p.setColor(QPalette::Base, Qt::transparent);
        m_description->setPalette(p);
    }
    const int line = QFontMetrics(Fonts::ui(ds::fontCallout)).lineSpacing();
    // Two to five lines plus 8 px: with a line spacing of 20 px the field is between 48 and 108 px
    // high, and longer text scrolls inside it.
    m_description->setMinimumHeight(2 * line + 8);
    m_description->setMaximumHeight(5 * line + 8);
    descriptionRow->addWidget(m_description);
    descriptionSection->addContent(descriptionBox);
    column->addWidget(descriptionSection);

    // Always created, even without items; rebuildItems() decides on each refresh whether it is
    // filled or hidden.
    m_items = new Section_DS(QStringLiteral("细分项"));
    m_items->setObjectName(QStringLiteral("itemsSection"));
    column->addWidget(m_items);

    if (m_options.hasDelete) {
        column->addWidget(new Hairline(nullptr, DSColor::gray200, ds::spacingTight));
        m_delete = new DeleteButton;
        m_delete->setObjectName(QStringLiteral("deleteButton"));
        // Only passes the click on. Skipping the row and closing the sheet are left to the
        // listener.
        connect(m_delete, &QAbstractButton::clicked, this, &TransactionEditSheet::deleteRequested);
        column->addWidget(m_delete);
    }
    column->addStretch(1);

    // The signal goes out before reject(), so a listener must not delete the sheet outright:
    // reject() still runs on it. ReviewEditSheet closes it from within this signal, but deletes it
    // with deleteLater().
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        emit cancelled();
        reject();
    });
    // The input connections come after the widgets have their first values, so building the form
    // does not call the setters.
    connect(m_save, &QAbstractButton::clicked, m_model, &TransactionEditSheetModel::save);
    connect(m_model, &TransactionEditSheetModel::saveRequested, this, &TransactionEditSheet::saved);
    // textEdited reports typing only, so the setText() in refresh() does not come back as user
    // input.
    connect(m_amount, &QLineEdit::textEdited, m_model, &TransactionEditSheetModel::setAmountText);
    connect(m_date, &QDateEdit::dateChanged, m_model, &TransactionEditSheetModel::setDateValue);
    // QPlainTextEdit has no signal for typing alone. This one also fires when the text is set from
    // code, which is why refresh() blocks it.
    connect(m_description, &QPlainTextEdit::textChanged, this,
            [this] { m_model->setDescription(m_description->toPlainText()); });
    connect(m_model, &TransactionEditSheetModel::changed, this, &TransactionEditSheet::refresh);
    // The save fill and the hero's pills carry colours of the appearance they were made in.
    connect(&Theme::shared(), &Theme::changed, this, &TransactionEditSheet::refresh);
    // Fills the parts left blank above, such as the hero, the currency, the selected pill and the
    // save button's state.
    refresh();
}

QLabel* TransactionEditSheet::heroAmount() const
{
    return m_heroAmount;
}

// Looks up by the stored value, such as "split", not by the label; an unknown value gives null.
QAbstractButton* TransactionEditSheet::spenderPill(const QString& value) const
{
    for (const auto& [v, pill] : m_pills)
        if (v == value)
            return pill;
    return nullptr;
}

// An empty message clears the error and hides its line, so the form moves back up.
void TransactionEditSheet::showError(const QString& message)
{
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

// Called at each show, so a sheet that is hidden and shown again goes through both steps once
// more.
void TransactionEditSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_model->syncInitial();
    m_model->loadItemsIfNeeded();
}

// Writes the whole draft into the widgets, whichever field has changed. It also runs while the
// user is typing, so text and date fields are written only if they differ from the model.
void TransactionEditSheet::refresh()
{
    const FinanceDraft& d = m_model->draft();
    rebuildHero();
    m_amountSymbol->setText(DSFormat::symbol(d.currency));
    // Setting the text moves the cursor to the end. When the model holds just what was typed, the
    // field is left alone and the cursor stays put.
    if (m_amount->text() != m_model->amountText()) {
        const QSignalBlocker block(m_amount);
        m_amount->setText(m_model->amountText());
    }
    m_currency->setText(TransactionEditSheetModel::currencyLabel(d.currency));
    // The cast holds because the constructor puts nothing but SpenderPill objects into m_pills;
    // the same goes for ChipButton and m_chips.
    for (const auto& [value, pill] : m_pills)
        static_cast<SpenderPill*>(pill)->setSelected(TransactionEditSheetModel::spenderSelected(d.spender, value));
    m_splitNote->setVisible(m_model->showsSplitNote());
    // A chip is matched by its text, which is the category's name. A draft without a category, or
    // with one not in the list, leaves all chips unselected.
    for (QAbstractButton* chip : m_chips)
        static_cast<ChipButton*>(chip)->setSelected(d.category && *d.category == chip->text());
    if (m_date->date() != m_model->dateValue()) {
        // Without the blocker setDate() would emit dateChanged, call the model's setter and start
        // another refresh from inside this one.
        const QSignalBlocker block(m_date);
        m_date->setDate(m_model->dateValue());
    }
    const QString description = d.description.value_or(QString());
    // An absent description and an empty field compare as equal. Writing needlessly would cost the
    // cursor position and the undo history.
    if (m_description->toPlainText() != description) {
        const QSignalBlocker block(m_description);
        m_description->setPlainText(description);
    }
    const bool canSave = m_model->canSave();
    m_save->setEnabled(canSave);
    rebuildItems();
}

// Rewrites the amount and description in place but makes the tags anew, since which of them exist
// depends on the draft.
void TransactionEditSheet::rebuildHero()
{
    const FinanceDraft& d = m_model->draft();
    m_heroAmount->setText(m_model->heroAmountString());
    m_heroAmount->setColor(m_model->heroAmountIsIncome() ? DSColor::income : DSColor::gray900);
    // An empty description is treated like a missing one: both give the placeholder in a lighter
    // grey.
    const bool described = d.description && !d.description->isEmpty();
    m_heroDescription->setText(described ? *d.description : QStringLiteral("尚未填写描述"));
    m_heroDescription->setColor(described ? DSColor::gray700 : DSColor::gray400);
    auto* tags = static_cast<QHBoxLayout*>(m_heroTags->layout());
    clearLayout(tags);
    if (d.date) {
        QFont font = Fonts::ui(13);
        // One label holds an icon glyph and ordinary text, so the font names both families and Qt
        // takes each character from the one that has it.
        font.setFamilies({QString::fromLatin1(Fonts::kTextFamily), QString::fromLatin1(Fonts::kIconFamily)});
        auto* date = new KitLabel(Symbols::glyph(u"calendar") + u' ' + TransactionEditSheetModel::prettyDate(*d.date), font,
                                  DSColor::gray500);
        date->setObjectName(QStringLiteral("heroDate"));
        tags->addWidget(date);
    }
    if (d.spender)
        tags->addWidget(new SpenderTag(*d.spender, false));
    // The colour is looked up by name in the model's categories; a name without a match there gets
    // the grey of chipColor().
    if (d.category && !d.category->isEmpty())
        tags->addWidget(new CategoryChip(*d.category, chipColor(m_model->category(d.category)), false, CategoryChip::Size::Compact));
    if (d.confidence) {
        // Confidence is a fraction and is rounded to whole percent: 0.876 shows as "88%". The
        // doubled sign in the format prints a single one.
        auto* pill = new QLabel(Symbols::glyph(u"sparkles") + u' ' + QString::asprintf("%.0f%%", *d.confidence * 100));
        QFont font = Fonts::figures(11, QFont::Medium);
        font.setFamilies({QString::fromLatin1(Fonts::kTextFamily), QString::fromLatin1(Fonts::kIconFamily)});
        pill->setFont(font);
        pill->setObjectName(QStringLiteral("confidencePill"));
        pill->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 9px; padding: 3px 8px; }")
                                .arg(DSColor::indigo().name(), DSColor::indigoSoft().name()));
        tags->addWidget(pill);
    }
    // clearLayout() took the old stretch away as well. Without a new one the tags would spread
    // over the full width.
    tags->addStretch(1);
}

// Shows the first case that applies: loading, items, error, or nothing at all. Each visible case
// sets the title and calls show(), because an earlier refresh may have left the section hidden or
// titled with a count.
void TransactionEditSheet::rebuildItems()
{
    QVBoxLayout* layout = m_items->contentLayout();
    // Keep the title (the first item); drop the rest.
    clearLayout(layout, {.keepFirst = 1});
    const FinanceDraft& d = m_model->draft();
    const std::vector<DisplayItem> items = m_model->displayItems();
    // Comes first, so items or an error already held by the model stay out of sight until loading
    // ends.
    if (m_model->itemsLoading()) {
        m_items->setTitle(QStringLiteral("细分项"));
        auto* row = new QWidget;
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(8);
        h->addWidget(new Spinner(14));
        h->addWidget(new KitLabel(QStringLiteral("加载中…"), Fonts::ui(13), DSColor::gray500));
        h->addStretch(1);
        m_items->addContent(row);
        m_items->show();
        return;
    }
    if (!items.empty()) {
        // The title carries the count, so three items read "细分项 · 3".
        m_items->setTitle(QStringLiteral("细分项 · %1").arg(items.size()));
        for (const DisplayItem& item : items) {
            auto* row = new QWidget;
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(12);
            auto* dot = new KitLabel(QStringLiteral("●"), Fonts::ui(6), DSColor::indigoSoft);
            h->addWidget(dot);
            auto* name = new KitLabel(item.name, Fonts::ui(15), DSColor::gray900);
            h->addWidget(name, 1);
            h->addWidget(new KitLabel(DSFormat::amount(item.amount, d.currency), Fonts::figures(14, QFont::Medium), DSColor::gray700));
            m_items->addContent(row);
        }
        // Compares the items with the amount in the draft, so the verdict follows edits of the
        // amount field. Without a result the list ends after its last item, with no line or total.
        if (const std::optional<ItemsTotal> total = TransactionEditSheetModel::itemsTotal(d.amount, items)) {
            m_items->addContent(new Hairline);
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("itemsTotal"));
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(new KitLabel(QStringLiteral("合计"), Fonts::ui(11), DSColor::gray500));
            h->addStretch(1);
            // The sum turns to the warning colour when the total is flagged as over; otherwise it
            // stays grey.
            auto* sum = new KitLabel(DSFormat::amount(total->sum, d.currency), Fonts::figures(12, QFont::DemiBold),
                                     total->over ? DSColor::warning : DSColor::gray500);
            sum->setObjectName(QStringLiteral("itemsSum"));
            h->addWidget(sum);
            auto* verdict = new KitLabel(total->verdict(), Fonts::ui(12, QFont::Medium), DSColor::gray400);
            verdict->setObjectName(QStringLiteral("itemsVerdict"));
            h->addWidget(verdict);
            m_items->addContent(row);
        }
        m_items->show();
        return;
    }
    // Reached only with no items to show, so an error never displaces a list that is there.
    if (m_model->itemsError()) {
        m_items->setTitle(QStringLiteral("细分项"));
        auto* error = new KitLabel(*m_model->itemsError(), Fonts::ui(13), DSColor::warning);
        error->setObjectName(QStringLiteral("itemsError"));
        error->setWordWrap(true);
        m_items->addContent(error);
        m_items->show();
        return;
    }
    // Hides the title too, so a transaction without items shows no empty section.
    m_items->hide();
}

} // namespace kovalt
