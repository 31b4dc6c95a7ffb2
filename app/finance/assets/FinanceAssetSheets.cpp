// SPDX-License-Identifier: MIT
#include "app/finance/assets/FinanceAssetSheets.h"

#include "app/finance/assets/FinanceAssetPhotos.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/editors/DeleteQuestion.h"
#include "app/kit/text/ViewModifiers.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "core/store/Detach.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kovalt {
namespace {

// Builds the two asset forms and ties their widgets to an edit model. A user's change is written
// straight into a model field; where it can affect the symbols, the visible rows or the confirm
// button, refresh() then derives these again from the model. The confirm button starts save() as a
// detached coroutine, after which the model's changed signal leads back to refresh() and its done
// signal to accept(). Widgets get their first values before their signals are connected, because
// refresh() uses members that exist only at the end of construction.
KitLabel* assetSheetNote(const QString& text)
{
    auto* label = new KitLabel(text, Fonts::ui(ds::fontCaption), DSColor::gray500);
    label->setWordWrap(true);
    return label;
}

//! A picker of codes shown as themselves; a value outside the list selects nothing and stays.
QComboBox* assetCodePicker(const QString& name, const QString& value)
{
    auto* box = new QComboBox;
    box->setAccessibleName(name);
    box->setFont(Fonts::ui(ds::fontBody));
    for (const QString& code : assetCurrencyOptions())
        box->addItem(code, code);
    // findData gives -1 for an unknown code, which clears the selection. The callers write to the
    // model only on activated, that is, on a user's choice, so an asset stored in USD opens with
    // no code selected and still saves as USD if the picker is left alone.
    box->setCurrentIndex(box->findData(value));
    return box;
}

// Adding `field` to the layout makes the row its parent. PhysicalAssetEditSheet::refresh() depends
// on that: it hides a date field together with its label through parentWidget().
QWidget* assetLabelledRow(const QString& label, QWidget* field)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ds::spacing);
    layout->addWidget(new KitLabel(label, Fonts::ui(ds::fontBody), DSColor::gray900));
    layout->addStretch(1);
    layout->addWidget(field);
    return row;
}

QDateEdit* assetDateField(const QString& name, const QDate& day, const char* objectName)
{
    auto* edit = new QDateEdit(day);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edit->setAccessibleName(name);
    edit->setFont(Fonts::ui(ds::fontBody));
    return edit;
}

} // namespace

// ---- PhysicalAssetEditSheet ---------------------------------------------------------------------

PhysicalAssetEditSheet::PhysicalAssetEditSheet(FinanceStore& store, PhysicalAssetEditModel::Mode mode,
                                               RemoteImageLoader* loader, QWidget* parent)
    : FormSheet(mode ? QStringLiteral("编辑物品") : QStringLiteral("加物品"), mode ? QStringLiteral("保存") : QStringLiteral("添加"),
                QSize(460, 720), parent)
    , m_model(new PhysicalAssetEditModel(store, std::move(mode), DSDate::localDay(store.clock().now()), this))
{
    // The `mode` argument has been moved into the model by now, so the code below asks
    // m_model->isEdit() and does not read the argument again.
    QVBoxLayout* item = addSection(QStringLiteral("物品"));
    m_name = textField(QStringLiteral("名称"), m_model->name, "nameField", &PhysicalAssetEditModel::name);
    item->addWidget(m_name);
    item->addWidget(textField(QStringLiteral("类别（笔记本 / 手机 / 耳机…）"), m_model->category, "categoryField",
                              &PhysicalAssetEditModel::category));
    item->addWidget(textField(QStringLiteral("位置（墨尔本 / 青岛…）"), m_model->location, "locationField",
                              &PhysicalAssetEditModel::location));
    m_status = new QComboBox;
    m_status->setObjectName(QStringLiteral("statusPicker"));
    m_status->setAccessibleName(QStringLiteral("状态"));
    m_status->setFont(Fonts::ui(ds::fontBody));
    // The label is what the user sees and the code travels as item data. Lookup and write-back
    // both use the data, so labels can be reworded without touching stored values.
    for (const PickerOption& o : assetStatusOptions())
        m_status->addItem(o.label, o.value);
    m_status->setCurrentIndex(m_status->findData(m_model->status));
    // No refresh() here: neither canSave() nor anything else that refresh() shows depends on the
    // status. The currency handler below needs it for the two symbols.
    connect(m_status, &QComboBox::activated, this, [this](int i) { m_model->status = m_status->itemData(i).toString(); });
    item->addWidget(assetLabelledRow(QStringLiteral("状态"), m_status));

    QVBoxLayout* value = addSection(QStringLiteral("价值"));
    m_currency = assetCodePicker(QStringLiteral("币种"), m_model->currency);
    m_currency->setObjectName(QStringLiteral("currencyPicker"));
    connect(m_currency, &QComboBox::activated, this, [this](int i) {
        m_model->currency = m_currency->itemData(i).toString();
        refresh();
    });
    value->addWidget(assetLabelledRow(QStringLiteral("币种"), m_currency));
    // amountRow() fills the two member pointers passed to it, so m_purchase and m_purchaseSymbol
    // are null before this call.
    value->addWidget(amountRow(QStringLiteral("买入价"), m_purchase, m_purchaseSymbol, &PhysicalAssetEditModel::purchaseText,
                               "purchaseField"));
    value->addWidget(amountRow(QStringLiteral("当前估值"), m_valuation, m_valuationSymbol,
                               &PhysicalAssetEditModel::valuationText, "valuationField"));
    value->addWidget(assetSheetNote(QStringLiteral("买入价 + 当前估值都记。净资产用「当前估值」聚合。")));

    QVBoxLayout* purchase = addSection(QStringLiteral("购买信息"));
    m_url = textField(QStringLiteral("购买链接（可选）"), m_model->purchaseURL, "urlField", &PhysicalAssetEditModel::purchaseURL);
    purchase->addWidget(m_url);
    m_platform = textField(QStringLiteral("购买平台（京东 / Apple / 闲鱼…）"), m_model->purchasePlatform, "platformField",
                           &PhysicalAssetEditModel::purchasePlatform);
    purchase->addWidget(m_platform);
    m_purchaseDateOn = new QCheckBox(QStringLiteral("记录购买日期"));
    m_purchaseDateOn->setObjectName(QStringLiteral("purchaseDateSwitch"));
    m_purchaseDateOn->setFont(Fonts::ui(ds::fontBody));
    // Set before toggled is connected. Unlike a combo box's activated, toggled also fires for
    // changes made in code, and would call refresh() while m_purchaseDate and m_acquired are still
    // null.
    m_purchaseDateOn->setChecked(m_model->includePurchaseDate);
    purchase->addWidget(m_purchaseDateOn);
    m_purchaseDate = assetDateField(QStringLiteral("购买日期"), m_model->purchaseDate, "purchaseDateField");
    purchase->addWidget(assetLabelledRow(QStringLiteral("购买日期"), m_purchaseDate));
    connect(m_purchaseDateOn, &QCheckBox::toggled, this, [this](bool on) {
        m_model->includePurchaseDate = on;
        refresh();
    });
    // The day is kept in the model even while its switch is off. Turning the switch off and on
    // again brings the same day back, and the request leaves it out in between.
    connect(m_purchaseDate, &QDateEdit::dateChanged, this, [this](const QDate& d) { m_model->purchaseDate = d; });

    QVBoxLayout* other = addSection(QStringLiteral("其他"));
    m_acquiredOn = new QCheckBox(QStringLiteral("记录购入日期（启用日期）"));
    m_acquiredOn->setObjectName(QStringLiteral("acquiredSwitch"));
    m_acquiredOn->setFont(Fonts::ui(ds::fontBody));
    m_acquiredOn->setChecked(m_model->includeAcquired);
    other->addWidget(m_acquiredOn);
    m_acquired = assetDateField(QStringLiteral("启用日期"), m_model->acquiredDate, "acquiredField");
    other->addWidget(assetLabelledRow(QStringLiteral("启用日期"), m_acquired));
    connect(m_acquiredOn, &QCheckBox::toggled, this, [this](bool on) {
        m_model->includeAcquired = on;
        refresh();
    });
    connect(m_acquired, &QDateEdit::dateChanged, this, [this](const QDate& d) { m_model->acquiredDate = d; });
    other->addWidget(textField(QStringLiteral("备注（可选）"), m_model->note, "noteField", &PhysicalAssetEditModel::note));

    QVBoxLayout* photos = addSection(QStringLiteral("图片"));
    // The section works on the sheet's own model, so the changed signal of an upload or delete
    // reaches both the section's refresh() and the sheet's. When a new asset is being added, the
    // section shows just a hint.
    m_photos = new AssetPhotoSection(*m_model, loader);
    photos->addWidget(m_photos);

    // For a new asset m_archive stays null, so users of archiveButton() have to allow for that.
    if (m_model->isEdit()) {
        auto* archive = new QVBoxLayout;
        m_archive = DSButton::ghost(QStringLiteral("归档这件物品"), DSColor::expense);
        m_archive->setObjectName(QStringLiteral("archiveButton"));
        m_archive->setSymbol(QStringLiteral("archivebox"));
        connect(m_archive, &QAbstractButton::clicked, this, &PhysicalAssetEditSheet::askArchive);
        archive->addWidget(m_archive, 0, Qt::AlignLeft);
        formLayout()->addLayout(archive);
    }

    setErrorText(std::nullopt);
    // canSave() is asked again at the click because save() dereferences requests that exist only
    // when both amounts can be read.
    connect(confirmButton(), &QPushButton::clicked, this, [this] {
        if (m_model->canSave())
            detach(m_model->save(), "[PhysicalAssetEditSheet] save");
    });
    connect(m_model, &PhysicalAssetEditModel::changed, this, &PhysicalAssetEditSheet::refresh);
    connect(m_model, &PhysicalAssetEditModel::done, this, &QDialog::accept);
    // Must stay last: it fills the currency symbols, hides the rows of dates that are switched off
    // and sets the confirm button, and it needs every widget built above.
    refresh();
}

// `field` is a pointer to a model member, so one handler serves each text field: typing stores the
// raw text there and refreshes the sheet. Trimming and number parsing are left to the model, which
// keeps the cursor and half-typed input undisturbed.
QLineEdit* PhysicalAssetEditSheet::textField(const QString& placeholder, const QString& text, const char* objectName,
                                             QString PhysicalAssetEditModel::*field)
{
    // The starting text goes in through the constructor, before textChanged is connected, so
    // building a field does not trigger refresh().
    auto* edit = new QLineEdit(text);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setPlaceholderText(placeholder);
    edit->setAccessibleName(placeholder);
    edit->setFont(Fonts::ui(ds::fontBody));
    connect(edit, &QLineEdit::textChanged, this, [this, field](const QString& t) {
        m_model->*field = t;
        refresh();
    });
    return edit;
}

// Returns the row and hands back its two inner widgets through the reference parameters, since the
// sheet needs them later. The symbol starts empty and gets its text from refresh().
QWidget* PhysicalAssetEditSheet::amountRow(const QString& label, QLineEdit*& field, KitLabel*& symbol,
                                           QString PhysicalAssetEditModel::*text, const char* objectName)
{
    symbol = new KitLabel(QString(), Fonts::ui(ds::fontBody), DSColor::gray500);
    field = textField(QStringLiteral("0"), m_model->*text, objectName, text);
    // textField() has used the placeholder as the accessible name, which would be "0" for both
    // amounts; the label tells them apart.
    field->setAccessibleName(label);
    field->setFixedWidth(110);
    field->setAlignment(Qt::AlignRight);
    field->setFont(Fonts::figures(ds::fontBody));
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ds::spacingSmall);
    layout->addWidget(new KitLabel(label, Fonts::ui(ds::fontBody), DSColor::gray900));
    layout->addStretch(1);
    layout->addWidget(symbol);
    layout->addWidget(field);
    return row;
}

// Reuses the delete question with its own confirm label. The model is asked to archive only from
// the confirm callback, and the sheet then closes through done like after a save.
void PhysicalAssetEditSheet::askArchive()
{
    QMessageBox* alert = askToDelete(
        this, QStringLiteral("归档这件物品？"), QStringLiteral("归档后物品从台账消失、不再计入净资产，但记录保留。"),
        [this] { detach(m_model->archive(), "[PhysicalAssetEditSheet] archive"); }, {}, QStringLiteral("归档"));
    deleteQuestionConfirm(alert)->setObjectName(QStringLiteral("archiveConfirmButton"));
    m_alert = alert;
}

void PhysicalAssetEditSheet::refresh()
{
    // Both amounts share the asset's one currency, so a single symbol serves the two rows.
    const QString symbol = DSFormat::symbol(m_model->currency);
    m_purchaseSymbol->setText(symbol);
    m_valuationSymbol->setText(symbol);
    m_purchaseDate->parentWidget()->setVisible(m_model->includePurchaseDate);
    m_acquired->parentWidget()->setVisible(m_model->includeAcquired);
    // canSave() is false while a submit is running, so the button is also disabled between the
    // click and the reply.
    confirmButton()->setEnabled(m_model->canSave());
    setErrorText(m_model->errorText());
}

// ---- FinancialAssetsSheet -----------------------------------------------------------------------

FinancialAssetsSheet::FinancialAssetsSheet(FinanceStore& store, std::optional<FinancialAssets> current, QWidget* parent)
    : FormSheet(QStringLiteral("金融资产"), QStringLiteral("保存"), QSize(420, 380), parent)
    , m_model(new FinancialAssetsEditModel(store, std::move(current), this))
{
    QVBoxLayout* section = addSection(QStringLiteral("金融资产"));
    m_currency = assetCodePicker(QStringLiteral("币种"), m_model->currency);
    m_currency->setObjectName(QStringLiteral("currencyPicker"));
    connect(m_currency, &QComboBox::activated, this, [this](int i) {
        m_model->currency = m_currency->itemData(i).toString();
        refresh();
    });
    section->addWidget(assetLabelledRow(QStringLiteral("币种"), m_currency));
    m_symbol = new KitLabel(QString(), Fonts::ui(ds::fontBody), DSColor::gray500);
    // As in the other sheet, the text is set before the connection; refresh() would otherwise run
    // before the sheet is complete.
    m_value = new QLineEdit(m_model->valueText);
    m_value->setObjectName(QStringLiteral("valueField"));
    m_value->setPlaceholderText(QStringLiteral("0"));
    m_value->setAccessibleName(QStringLiteral("市值"));
    m_value->setFixedWidth(130);
    m_value->setAlignment(Qt::AlignRight);
    m_value->setFont(Fonts::figures(ds::fontBody));
    // The typed text is stored as it is, and refresh() then lets the model decide whether it can
    // be saved.
    connect(m_value, &QLineEdit::textChanged, this, [this](const QString& t) {
        m_model->valueText = t;
        refresh();
    });
    auto* row = new QHBoxLayout;
    row->setSpacing(ds::spacingSmall);
    row->addWidget(new KitLabel(QStringLiteral("市值"), Fonts::ui(ds::fontBody), DSColor::gray900));
    row->addStretch(1);
    row->addWidget(m_symbol);
    row->addWidget(m_value);
    section->addLayout(row);

    QVBoxLayout* note = addSection(QString());
    note->addWidget(assetSheetNote(
        QStringLiteral("股市持仓的当前总市值，手动维护 —— 不接行情、不做收益曲线。净资产里这块就用这个数。")));

    setErrorText(std::nullopt);
    connect(confirmButton(), &QPushButton::clicked, this, [this] {
        if (m_model->canSave())
            detach(m_model->save(), "[FinancialAssetsSheet] save");
    });
    connect(m_model, &FinancialAssetsEditModel::changed, this, &FinancialAssetsSheet::refresh);
    connect(m_model, &FinancialAssetsEditModel::done, this, &QDialog::accept);
    // Gives the symbol, the confirm button and the error line their first state, once the widgets
    // and the connections exist.
    refresh();
}

void FinancialAssetsSheet::refresh()
{
    m_symbol->setText(DSFormat::symbol(m_model->currency));
    confirmButton()->setEnabled(m_model->canSave());
    setErrorText(m_model->errorText());
}

} // namespace kovalt
