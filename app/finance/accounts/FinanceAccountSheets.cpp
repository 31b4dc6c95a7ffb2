// SPDX-License-Identifier: MIT
#include "app/finance/accounts/FinanceAccountSheets.h"

#include "app/kit/editors/ColorPresetRow.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/page/SheetTitleBar.h"
#include "app/kit/text/ViewModifiers.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"
#include "app/kit/theme/Theme.h"
#include "core/store/Detach.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kovalt {
namespace {

//! A grouped-form section: rounded control-background panel.
class SectionPanel : public QWidget {
public:
    // Implements two modal forms, one that adds or edits an account and one that reports a
    // balance, on a shared dialog frame. The frame supplies the title bar, a scrolling column of
    // sections and an error panel; a form adds its sections first and then calls setErrorText(),
    // which puts the panel below them. What the user enters is written to the form's model at
    // once, and refresh() reads back from the model whether saving is possible and which error to
    // show. Confirming starts a detached save, and the sheet stays open until the model signals
    // the result.
    SectionPanel() { followTheme(this); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(roundedPath(QRectF(rect()), ds::radiusField), SystemColor::controlBackground());
        strokeInside(p, QRectF(rect()), ds::radiusField, DSColor::gray200(), 1);
    }
};

KitLabel* footnote(const QString& text)
{
    auto* label = new KitLabel(text, Fonts::ui(11), DSColor::gray500);
    label->setWordWrap(true);
    return label;
}

// The stored value travels as item data and the label is for display, so the handlers read
// itemData() and do not depend on the wording.
QComboBox* picker(const QString& name, const std::vector<PickerOption>& options, const QString& value)
{
    auto* box = new QComboBox;
    box->setAccessibleName(name);
    box->setFont(Fonts::ui(14));
    for (const PickerOption& o : options)
        box->addItem(o.label, o.value);
    // A value in none of the rows shows no choice and is kept as it is.
    box->setCurrentIndex(box->findData(value));
    return box;
}

QWidget* labelled(const QString& label, QWidget* field)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* text = new KitLabel(label, Fonts::ui(14), DSColor::gray900);
    // A common minimum width lines up the left edges of the fields, as long as no label is wider
    // than this.
    text->setMinimumWidth(72);
    layout->addWidget(text);
    layout->addWidget(field, 1);
    return row;
}

} // namespace

// Sizes a sheet against the window it belongs to and returns whether it had to use the compact
// form. Width alone decides. For a regular size of 460 by 520, a window of 400 by 700 gives a
// sheet of 400 by 700 that may shrink to 400 by 520, while a window of 800 by 400 gets the fixed
// regular size. Without a parent the regular size is used.
bool applySheetFrame(QDialog* sheet, QSize regular)
{
    QWidget* host = sheet->parentWidget() ? sheet->parentWidget()->window() : nullptr;
    const bool compact = host && host->width() < regular.width();
    if (compact) {
        // The minimum is capped by the window, since a larger one would override the resize below
        // and make the sheet stick out.
        sheet->setMinimumSize(std::min(regular.width(), host->width()), std::min(regular.height(), host->height()));
        sheet->resize(host->size());
    } else {
        sheet->setFixedSize(regular);
    }
    return compact;
}

// Sets up the frame and leaves the form without sections. The confirm button is not connected
// here, because what saving means differs; each derived sheet connects it.
FormSheet::FormSheet(const QString& title, const QString& confirmLabel, QSize regular, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    m_compact = applySheetFrame(this, regular);
    fillWithWindowBackground(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const SheetTitleBar bar = sheetTitleBar(title, confirmLabel);
    m_cancel = bar.cancel;
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    bar.title->setObjectName(QStringLiteral("sheetTitle"));
    m_confirm = bar.confirm;
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    // As the default button it is also triggered by Return in a text field, unless refresh() has
    // disabled it.
    m_confirm->setDefault(true);
    outer->addLayout(bar.layout);

    auto* scroll = scrollingPage();
    m_scroll = scroll;
    auto* content = new QWidget;
    m_form = new QVBoxLayout(content);
    m_form->setContentsMargins(20, 8, 20, 20);
    m_form->setSpacing(16);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // The error panel is created now but not yet placed in the form, because the derived class has
    // still to add the sections that belong above it. The first setErrorText() places it.
    m_errorSection = new SectionPanel;
    auto* errorLayout = new QHBoxLayout(m_errorSection);
    errorLayout->setContentsMargins(12, 10, 12, 10);
    errorLayout->setSpacing(8);
    auto* icon = new KitLabel(Symbols::glyph(u"exclamationmark.triangle.fill"), Fonts::icon(14), DSColor::warning);
    errorLayout->addWidget(icon, 0, Qt::AlignTop);
    m_error = new KitLabel(QString(), Fonts::ui(13), DSColor::warning);
    m_error->setObjectName(QStringLiteral("errorText"));
    m_error->setWordWrap(true);
    errorLayout->addWidget(m_error, 1);
    // Hidden explicitly, so that it does not appear together with the form and so that isHidden()
    // is true when the first message arrives.
    m_errorSection->hide();
}

// Returns the layout inside the panel, into which the caller puts its rows; the caption stays
// outside, above the panel. Call it before the first setErrorText(), or the section ends up below
// the error panel and the stretch.
QVBoxLayout* FormSheet::addSection(const QString& title)
{
    auto* section = new QVBoxLayout;
    section->setSpacing(6);
    auto* caption = new KitLabel(title, Fonts::ui(12, QFont::Medium), DSColor::gray500);
    section->addWidget(caption);
    auto* panel = new SectionPanel;
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(12, 10, 12, 10);
    rows->setSpacing(10);
    section->addWidget(panel);
    m_form->addLayout(section);
    return rows;
}

void FormSheet::setErrorText(const std::optional<QString>& text)
{
    // On the first call the panel goes to the end of the form, followed by a stretch that keeps
    // the sections at the top. Later calls find it in place.
    if (m_form->indexOf(m_errorSection) < 0) {
        m_form->addWidget(m_errorSection);
        m_form->addStretch(1);
    }
    // True when a message appears or its text changes, and worked out before the label is updated.
    // refresh() runs on each keystroke in several fields, so scrolling for an unchanged message
    // would pull the form away from the user. isHidden() looks at the panel's own flag, so it
    // gives the right answer even before the sheet is on screen.
    const bool fresh = text && (m_errorSection->isHidden() || m_error->text() != *text);
    m_error->setText(text.value_or(QString()));
    m_errorSection->setVisible(text.has_value());
    // The message follows the form: under a long one it came up below the fold. Queued, so that
    // the form has taken in the shown section first.
    if (fresh)
        QMetaObject::invokeMethod(this, [this] { m_scroll->ensureWidgetVisible(m_errorSection); }, Qt::QueuedConnection);
}

// ---- AccountEditSheet ---------------------------------------------------------------------------

AccountEditSheet::AccountEditSheet(FinanceStore& store, AccountEditModel::Mode mode, QWidget* parent)
    : FormSheet(mode ? QStringLiteral("编辑账户") : QStringLiteral("加账户"), mode ? QStringLiteral("保存") : QStringLiteral("添加"),
                QSize(460, 520), parent)
    , m_model(new AccountEditModel(store, std::move(mode), this))
{
    // A mode that holds an account means editing and an empty one means adding. The base class is
    // initialised first, so the titles are chosen before the mode is moved into the model.
    QVBoxLayout* account = addSection(QStringLiteral("账户"));
    m_name = new QLineEdit(m_model->name);
    m_name->setObjectName(QStringLiteral("nameField"));
    m_name->setPlaceholderText(QStringLiteral("名称"));
    m_name->setAccessibleName(QStringLiteral("名称"));
    m_name->setFont(Fonts::ui(14));
    // textEdited reports typing and not setText(), so filling the field from code would bypass the
    // model.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_model->name = t;
        refresh();
    });
    account->addWidget(m_name);
    m_kind = picker(QStringLiteral("类型"), AccountEditModel::kindOptions(), m_model->kind);
    account->addWidget(labelled(QStringLiteral("类型"), m_kind));
    m_currency = picker(QStringLiteral("本位币"), AccountEditModel::currencyOptions(), m_model->currency);
    account->addWidget(labelled(QStringLiteral("本位币"), m_currency));
    m_owner = new QComboBox;
    m_owner->setAccessibleName(QStringLiteral("归属"));
    m_owner->setFont(Fonts::ui(14));
    fillOwners();
    account->addWidget(labelled(QStringLiteral("归属"), m_owner));
    // activated fires when the user picks a row and not when code sets the index. A stored value
    // that matches no row therefore stays in the model until the user chooses another.
    connect(m_kind, &QComboBox::activated, this, [this](int i) { m_model->kind = m_kind->itemData(i).toString(); });
    connect(m_currency, &QComboBox::activated, this, [this](int i) { m_model->currency = m_currency->itemData(i).toString(); });
    // The list of owners is asked for again after each choice, as the model builds it. Refilling
    // the box inside its own handler does not loop, because activated is not emitted for changes
    // made by code.
    connect(m_owner, &QComboBox::activated, this, [this](int i) {
        m_model->owner = m_owner->itemData(i).toString();
        fillOwners();
    });

    QVBoxLayout* looks = addSection(QStringLiteral("外观"));
    auto* iconRow = new QHBoxLayout;
    m_icon = new QLineEdit(m_model->icon);
    m_icon->setObjectName(QStringLiteral("iconField"));
    m_icon->setPlaceholderText(QStringLiteral("图标 emoji（可选）"));
    m_icon->setAccessibleName(QStringLiteral("图标"));
    m_icon->setFont(Fonts::ui(14));
    iconRow->addWidget(m_icon, 1);
    m_iconPreview = new KitLabel(m_model->icon, Fonts::ui(20), DSColor::gray900);
    iconRow->addWidget(m_iconPreview);
    looks->addLayout(iconRow);
    connect(m_icon, &QLineEdit::textEdited, this, [this](const QString& t) {
        m_model->icon = t;
        refresh();
    });
    m_colors = new ColorPresetRow(m_model->color);
    // Stores the text that the colour row reports and leaves judging it to the model; refresh()
    // then updates the warning and the confirm button.
    connect(m_colors, &ColorPresetRow::hexChanged, this, [this](const QString& hex) {
        m_model->color = hex;
        refresh();
    });
    looks->addWidget(m_colors);
    m_colorWarning = new KitLabel(QStringLiteral("颜色需是 #RRGGBB 格式（如 #6366F1）"), Fonts::ui(11), DSColor::warning);
    m_colorWarning->setObjectName(QStringLiteral("colorWarning"));
    looks->addWidget(m_colorWarning);

    QVBoxLayout* capture = addSection(QStringLiteral("捕获方式"));
    m_capture = picker(QStringLiteral("怎么入账"), AccountEditModel::captureOptions(), m_model->captureHint);
    capture->addWidget(labelled(QStringLiteral("怎么入账"), m_capture));
    connect(m_capture, &QComboBox::activated, this, [this](int i) { m_model->captureHint = m_capture->itemData(i).toString(); });
    capture->addWidget(footnote(
        QStringLiteral("仅 UI 文案标记，不影响功能。「短信自动入账」表示这账户的交易靠短信转发记，不必手动。")));

    // Comes after the last section, because this call fixes the place of the error panel at the
    // foot of the form.
    setErrorText(std::nullopt);
    // canSave() is asked again because the button's state dates from the last refresh(), and the
    // pickers change the model without calling it.
    connect(confirmButton(), &QPushButton::clicked, this, [this] {
        if (m_model->canSave())
            detach(m_model->save(), "[AccountEditSheet] save");
    });
    connect(m_model, &AccountEditModel::changed, this, &AccountEditSheet::refresh);
    // The signal goes out before accept(), so listeners run while the sheet is still open; with
    // delete-on-close set, closing is the start of its destruction.
    connect(m_model, &AccountEditModel::saved, this, [this] {
        emit saved();
        accept();
    });
    refresh();
}

// Rebuilds the list and then selects the model's owner. An owner that is in none of the rows gives
// index -1, which shows no choice and leaves the model untouched.
void AccountEditSheet::fillOwners()
{
    m_owner->clear();
    for (const PickerOption& o : m_model->ownerOptions())
        m_owner->addItem(o.label, o.value);
    m_owner->setCurrentIndex(m_owner->findData(m_model->owner));
}

// Takes everything from the model and does not write to the input fields, so it can run on each
// keystroke without moving the cursor.
void AccountEditSheet::refresh()
{
    m_iconPreview->setText(m_model->icon);
    m_iconPreview->setVisible(!m_model->icon.isEmpty());
    m_colorWarning->setVisible(m_model->showsColorWarning());
    confirmButton()->setEnabled(m_model->canSave());
    setErrorText(m_model->errorText());
}

// ---- ReportBalanceSheet -------------------------------------------------------------------------

ReportBalanceSheet::ReportBalanceSheet(FinanceStore& store, const Account& account, QWidget* parent)
    : FormSheet(QStringLiteral("报新余额"), QStringLiteral("保存"), QSize(440, 440), parent)
    , m_model(new ReportBalanceModel(store, account, DSDate::localDay(store.clock().now()), this))
{
    // The model starts with the local day of the store's clock as the balance date, and the date
    // field below takes its first value from there.
    QVBoxLayout* report = addSection(QStringLiteral("报余额"));
    auto* name = new KitLabel(account.name, Fonts::ui(14), DSColor::gray500);
    name->setObjectName(QStringLiteral("accountName"));
    report->addWidget(labelled(QStringLiteral("账户"), name));
    auto* balanceRow = new QHBoxLayout;
    balanceRow->setSpacing(8);
    balanceRow->addWidget(new KitLabel(DSFormat::symbol(account.currency), Fonts::ui(15), DSColor::gray500));
    m_balance = new QLineEdit;
    m_balance->setObjectName(QStringLiteral("balanceField"));
    m_balance->setPlaceholderText(QStringLiteral("此刻的真实余额"));
    m_balance->setAccessibleName(QStringLiteral("此刻的真实余额"));
    m_balance->setFont(Fonts::figures(15));
    balanceRow->addWidget(m_balance, 1);
    report->addLayout(balanceRow);
    m_date = new QDateEdit(m_model->asOfDate);
    m_date->setObjectName(QStringLiteral("dateField"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setAccessibleName(QStringLiteral("余额日期"));
    report->addWidget(labelled(QStringLiteral("余额日期"), m_date));
    m_note = new QLineEdit;
    m_note->setObjectName(QStringLiteral("noteField"));
    m_note->setPlaceholderText(QStringLiteral("备注（可选）"));
    m_note->setAccessibleName(QStringLiteral("备注"));
    m_note->setFont(Fonts::ui(14));
    report->addWidget(m_note);
    // The text goes to the model unparsed, and refresh() follows because the model decides from it
    // whether saving is possible. The date and note handlers below store their value without a
    // refresh.
    connect(m_balance, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_model->balanceText = t;
        refresh();
    });
    connect(m_date, &QDateEdit::dateChanged, this, [this](const QDate& d) { m_model->asOfDate = d; });
    connect(m_note, &QLineEdit::textChanged, this, [this](const QString& t) { m_model->note = t; });

    auto* foot = new SectionPanel;
    auto* footLayout = new QVBoxLayout(foot);
    footLayout->setContentsMargins(12, 10, 12, 10);
    footLayout->addWidget(footnote(QStringLiteral("系统会把这个数当新基准 —— 基准日当天的交易算已含在内，之后记的流水从这天起往上叠加算系统账面。旧基准不删，留作对账审计。")));
    // Added straight to the form, since it has no caption, and before setErrorText(), so that an
    // error appears below this explanation.
    formLayout()->addWidget(foot);

    setErrorText(std::nullopt);
    connect(confirmButton(), &QPushButton::clicked, this, [this] {
        if (m_model->canSave())
            detach(m_model->save(), "[ReportBalanceSheet] save");
    });
    connect(m_model, &ReportBalanceModel::changed, this, &ReportBalanceSheet::refresh);
    // done takes the place of a plain saved signal because it can carry a warning about the gap,
    // which decides how the sheet closes.
    connect(m_model, &ReportBalanceModel::done, this, &ReportBalanceSheet::finish);
    refresh();
}

void ReportBalanceSheet::refresh()
{
    confirmButton()->setEnabled(m_model->canSave());
    setErrorText(m_model->errorText());
}

// Ends the sheet in one of two ways: at once when there is no warning, or after the user has
// dismissed it. reported() is emitted first in both cases, so listeners do not have to wait for
// the message box.
void ReportBalanceSheet::finish(const std::optional<QString>& gapAlert)
{
    emit reported();
    if (!gapAlert) {
        accept();
        return;
    }
    m_alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("余额差额较大"), *gapAlert, QMessageBox::NoButton, this);
    // Without this QMessageBox guesses the format, and a message that looks like markup would be
    // rendered instead of shown literally.
    m_alert->setTextFormat(Qt::PlainText);
    m_alert->addButton(QStringLiteral("知道了"), QMessageBox::AcceptRole);
    // finished is emitted however the box is closed, by the button or by Escape, so the sheet
    // closes in either case. The warning is a notice and offers no way back to the form.
    connect(m_alert, &QMessageBox::finished, this, [this] { accept(); });
    // open() does not block: finish() returns while the box is showing. The box is a child of the
    // sheet and is deleted with it at the latest.
    m_alert->open();
}

} // namespace kovalt
