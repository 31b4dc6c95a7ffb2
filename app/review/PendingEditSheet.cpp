// SPDX-License-Identifier: MIT
#include "app/review/PendingEditSheet.h"

#include "app/kit/page/SheetKeyboard.h"
#include "app/review/DecisionCard.h"
#include "app/kit/editors/AdaptiveHMPicker.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/PlainToolTip.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/page/AccountWidgets.h"
#include "core/store/Detach.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kovalt {
namespace {

// Shown for as long as the model reports showsAccountHint(). The store counts archived accounts
// too, so a user whose accounts are all archived does not see it.
const QString kHintAccount = QStringLiteral("还没建账户 · 去「财务 → 账户」加一个");
const QString kHintSplit = QStringLiteral("一笔流水按比例拆给多人 · 内部颗粒细，对账时仍是 1 行");
const QString kHintTimeCategory = QStringLiteral("分类未加载 · 去「时间 → 分类」加一个，或稍候");

KitLabel* caption(const QString& text, QWidget* parent)
{
    return new KitLabel(text, Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray500, parent);
}

// Wraps, unlike caption(), because hints are whole sentences and the sheet can be narrowed to
// kMinWidth.
KitLabel* hintLabel(const QString& text, const DynamicColor& color, QWidget* parent)
{
    auto* label = new KitLabel(text, Fonts::ui(ds::fontFootnote, QFont::Medium), color, parent);
    label->setWordWrap(true);
    return label;
}

//! Entries of a menu: each shows `label(value)` and carries the value. Rebuilt only when the
//! values change, so an open menu is not disturbed by a redraw.
void setOptions(QComboBox* box, const QStringList& values, const std::function<QString(const QString&)>& label = {})
{
    QStringList current;
    for (int i = 0; i < box->count(); ++i)
        current.push_back(box->itemData(i).toString());
    if (current == values)
        return;
    // clear() and addItem() move the current index. Blocking the box keeps those moves from
    // looking like a choice to anyone listening to it.
    const QSignalBlocker block(box);
    box->clear();
    for (const QString& v : values)
        box->addItem(label ? label(v) : v, v);
}

// Makes the entry carrying `value` current. A value that is not among the entries gives findData()
// -1, which leaves the box blank rather than showing a wrong choice; the model keeps its own
// value, since nothing is written back from here.
void select(QComboBox* box, const QString& value)
{
    const QSignalBlocker block(box);
    box->setCurrentIndex(box->findData(value));
}

// setText() puts the cursor at the end and drops the undo history, so it runs only on a real
// difference. When "125" becomes "12.5" by typing a point in the middle and the model holds the
// same text, the refresh that follows leaves the cursor after the point.
void syncText(QLineEdit* edit, const QString& text)
{
    if (edit->text() != text)
        edit->setText(text);
}

} // namespace

// Builds the widgets once, for either the time or the finance form, and then keeps them in step
// with the model. Edits go one way: a user signal calls a model setter, the model emits changed(),
// and refresh() writes the model's state back into the widgets. The sheet stores no field values
// of its own, so the model has to outlive it.
PendingEditSheet::PendingEditSheet(PendingEditModel* model, QWidget* parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("pendingEditSheet"));
    setWindowTitle(m_model->title());
    setWindowModality(Qt::WindowModal);
    // The dialog deletes itself on closing, so it must be created with new and not be touched
    // after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(kMinWidth);
    resize(kWidth, m_model->isTime() ? 620 : 680);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    // Title row: the title, and the quoted source on one line.
    auto* header = new QHBoxLayout;
    header->addWidget(new KitLabel(m_model->title(), Fonts::ui(ds::fontHeadline, QFont::DemiBold), DSColor::gray900, this));
    header->addStretch(1);
    if (const auto source = m_model->quotedSource()) {
        auto* quote = new KitLabel(*source, Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray500, this);
        quote->setObjectName(QStringLiteral("sourceQuote"));
        quote->setMaximumWidth(260);
        // The text is cut after construction because the measuring uses the label's own font. The
        // limit equals the maximum width set above, and the tooltip still holds the whole source.
        quote->setText(quote->fontMetrics().elidedText(*source, Qt::ElideRight, 260));
        quote->setToolTip(plainToolTip(*source));
        header->addWidget(quote);
    }
    layout->addLayout(header);
    layout->addWidget(login::divider(0, this));

    auto* scroll = scrollingPage(this, Qt::ScrollBarAlwaysOn);
    // Set before buildTime() or buildFinance() runs, because the field helpers use it as the
    // parent of what they create.
    m_fieldsHost = new QWidget(scroll);
    auto* column = new QVBoxLayout(m_fieldsHost);
    column->setContentsMargins(0, 8, 8, 8);
    column->setSpacing(12);
    // Only one of the two forms is built. The controls of the other stay null or absent from the
    // maps, and refresh() and the accessors rely on that to tell the forms apart.
    if (m_model->isTime())
        buildTime(column);
    else
        buildFinance(column);
    column->addStretch(1);
    scroll->setWidget(m_fieldsHost);
    layout->addWidget(scroll, 1);

    m_error = new KitLabel(QString(), Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::expense, this);
    m_error->setObjectName(QStringLiteral("errorMessage"));
    m_error->setWordWrap(true);
    layout->addWidget(m_error);
    layout->addWidget(login::divider(0, this));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_cancel = DSButton::ghost(QStringLiteral("取消"), DSColor::gray700, this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    SheetKeyboard::setAction(m_cancel, SheetKeyboard::Action::Close);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    m_spinner = new Spinner(12, this);
    buttons->addWidget(m_spinner);
    m_save = new CapsuleButton(QString(), QStringLiteral("保存修改"), DSColor::gray100, DSColor::gray900, this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    connect(m_save, &QAbstractButton::clicked, this, [this] { startSave(false); });
    SheetKeyboard::setAction(m_save, SheetKeyboard::Action::Confirm);
    buttons->addWidget(m_save);
    // m_saveAndConfirm is created only on this path, so every later use has to check it for null.
    if (m_model->offersSaveAndConfirm()) {
        m_saveAndConfirm = new CapsuleButton(QStringLiteral("checkmark.circle.fill"), QStringLiteral("保存并确认"),
                                             DSColor::success, DynamicColor(Qt::white), this);
        m_saveAndConfirm->setObjectName(QStringLiteral("saveAndConfirmButton"));
        connect(m_saveAndConfirm, &QAbstractButton::clicked, this, [this] { startSave(true); });
        SheetKeyboard::setAction(m_saveAndConfirm, SheetKeyboard::Action::Confirm);
        buttons->addWidget(m_saveAndConfirm);
    }
    layout->addLayout(buttons);

    // Populating comes before the connection, so signals from it do not reach refresh() half way.
    // The explicit refresh() afterwards is what first fills the fields, and it needs all the
    // widgets above to exist.
    m_model->populate();
    connect(m_model, &PendingEditModel::changed, this, &PendingEditSheet::refresh);
    refresh();
}

// Stacks a caption, the control and an optional hint. `trailing` sits at the right end of the
// caption line. When `hint` is given, it receives a new empty label in the warning colour, and the
// caller supplies its text and visibility. Controls arrive as children of m_fieldsHost and are
// moved under the new box by the layouts.
QWidget* PendingEditSheet::labelled(const QString& text, QWidget* control, QWidget* trailing, KitLabel** hint)
{
    auto* box = new QWidget(m_fieldsHost);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    top->addWidget(caption(text, box));
    top->addStretch(1);
    if (trailing)
        top->addWidget(trailing);
    column->addLayout(top);
    if (control)
        column->addWidget(control);
    if (hint) {
        *hint = hintLabel(QString(), DSColor::warning, box);
        column->addWidget(*hint);
    }
    // The caption is a separate label, so the control needs the text as its own name for screen
    // readers.
    control->setAccessibleName(text);
    return box;
}

// `key` serves as the payload key, the suffix of the object name and the index in m_texts, through
// which refresh() and textField() find the edit.
void PendingEditSheet::addTextField(QVBoxLayout* column, const QString& text, const QString& key,
                                    const QString& placeholder)
{
    auto* edit = new QLineEdit(m_fieldsHost);
    edit->setObjectName(QStringLiteral("field-") + key);
    edit->setFont(Fonts::ui(ds::fontCallout));
    edit->setPlaceholderText(placeholder);
    // textEdited fires for typing but not for setText(), so a refresh cannot write back into the
    // model. The key is captured by value because the handler outlives this call.
    connect(edit, &QLineEdit::textEdited, this, [this, key](const QString& t) { m_model->setString(key, t); });
    m_texts[key] = edit;
    column->addWidget(labelled(text, edit));
}

// Adds an empty menu. Its entries are filled by refresh(), which looks up "currency" and
// "category" by name, so a picker with another key would need its own block there.
void PendingEditSheet::addPicker(QVBoxLayout* column, const QString& text, const QString& key)
{
    auto* box = new QComboBox(m_fieldsHost);
    box->setObjectName(QStringLiteral("picker-") + key);
    // activated comes only from the user, so filling or selecting in code writes nothing. The
    // entry's data is stored, not its visible label.
    connect(box, &QComboBox::activated, this,
            [this, box, key](int index) { m_model->setString(key, box->itemData(index).toString()); });
    m_pickers[key] = box;
    column->addWidget(labelled(text, box));
}

// The order of the calls is the order on screen. Account and payer are built by hand because they
// go through their own model setters instead of setString().
void PendingEditSheet::buildFinance(QVBoxLayout* column)
{
    addTextField(column, QStringLiteral("金额（流水总额）"), QStringLiteral("amount"), QString());
    addPicker(column, QStringLiteral("币种"), QStringLiteral("currency"));
    addPicker(column, QStringLiteral("类别"), QStringLiteral("category"));
    addTextField(column, QStringLiteral("描述"), QStringLiteral("description"), QString());

    m_account = new QComboBox(m_fieldsHost);
    m_account->setObjectName(QStringLiteral("picker-account"));
    // activated, not currentIndexChanged: picking the entry already shown still chooses it.
    connect(m_account, &QComboBox::activated, this,
            [this](int index) { m_model->setAccount(m_account->itemData(index).toString()); });
    column->addWidget(labelled(QStringLiteral("账户"), m_account, nullptr, &m_accountHint));

    auto* segments = new QWidget(m_fieldsHost);
    auto* row = new QHBoxLayout(segments);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The exclusive group keeps one button checked at a time. refresh() also uses the group as its
    // sign that the finance form exists, so the split editor must be built along with it.
    m_spenders = new QButtonGroup(this);
    m_spenders->setExclusive(true);
    for (const QString& value : PendingEditModel::spenders) {
        // The button shows the readable label, while its object name carries the raw value.
        // refresh() and spenderButton() find the button by that name, so the prefix must stay the
        // same in all three places.
        auto* button = new QPushButton(PendingEditModel::spenderLabel(value), segments);
        button->setObjectName(QStringLiteral("spender-") + value);
        button->setCheckable(true);
        button->setFont(Fonts::ui(ds::fontSmall));
        m_spenders->addButton(button);
        connect(button, &QAbstractButton::clicked, this, [this, value] { m_model->setSpender(value); });
        row->addWidget(button, 1);
    }
    column->addWidget(labelled(QStringLiteral("付款人"), segments, nullptr, &m_spenderHint));
    // Replaces the warning colour labelled() gives every hint, since this one explains splitting
    // and does not point to a problem. The text is fixed; refresh() only shows it while the payer
    // is a split.
    m_spenderHint->setColor(DSColor::gray500);
    m_spenderHint->setText(kHintSplit);

    buildSplitEditor(column);
    addTextField(column, QStringLiteral("备注"), QStringLiteral("note"), QString());
    addTextField(column, QStringLiteral("日期"), QStringLiteral("date"), QStringLiteral("YYYY-MM-DD 留空 = 今天"));
}

// Builds the frame, the add button and the warning line, but no rows. Those go into
// m_splitRowsLayout from refreshSplitRows(), which keeps them between the title and the warning.
void PendingEditSheet::buildSplitEditor(QVBoxLayout* column)
{
    m_splitBox = new RoundedBox(DSColor::gray50, 1.0, 6, m_fieldsHost);
    m_splitBox->setObjectName(QStringLiteral("splitEditor"));
    auto* box = new QVBoxLayout(m_splitBox);
    box->setContentsMargins(8, 8, 8, 8);
    box->setSpacing(6);
    auto* title = new QHBoxLayout;
    title->addWidget(caption(QStringLiteral("拆分明细"), m_splitBox));
    title->addStretch(1);
    m_addRow = DSButton::ghost(QStringLiteral("加一行"), DSColor::indigo, m_splitBox);
    m_addRow->setObjectName(QStringLiteral("addRowButton"));
    m_addRow->setSymbol(QStringLiteral("plus"));
    // Goes straight to the model. The new row appears when changed() leads to refreshSplitRows()
    // and the list of ids has grown.
    connect(m_addRow, &QAbstractButton::clicked, m_model, &PendingEditModel::addSplitRow);
    title->addWidget(m_addRow);
    box->addLayout(title);
    m_splitRowsLayout = new QVBoxLayout;
    m_splitRowsLayout->setSpacing(6);
    box->addLayout(m_splitRowsLayout);
    m_splitWarning = new KitLabel(QString(), Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray500, m_splitBox);
    m_splitWarning->setObjectName(QStringLiteral("splitWarning"));
    m_splitWarning->setWordWrap(true);
    box->addWidget(m_splitWarning);
    column->addWidget(m_splitBox);
}

// Creates both faces of a time field: a picker with a reset button for a set time, and a single
// button for an automatic one. refresh() shows one face according to hasTime(key). Pressing
// "automatic" calls setTimeToNow(), the reset calls setTimeAutomatic(), and the faces swap on the
// next refresh.
void PendingEditSheet::addTimeField(QVBoxLayout* column, const QString& text, const QString& key)
{
    TimeField field;
    auto* automaticReset = DSButton::ghost(QStringLiteral("设为自动"), DSColor::indigo, m_fieldsHost);
    automaticReset->setObjectName(QStringLiteral("setAutomatic-") + key);
    connect(automaticReset, &QAbstractButton::clicked, this, [this, key] { m_model->setTimeAutomatic(key); });
    field.setAutomatic = automaticReset;

    auto* stack = new QWidget(m_fieldsHost);
    auto* inner = new QVBoxLayout(stack);
    inner->setContentsMargins(0, 0, 0, 0);
    // The picker works on a full date and time, but the payload holds only "HH:mm". 2000-01-01 is
    // a fixed carrier day: 09:30 is shown as 2000-01-01 09:30, and the handler below passes on
    // just the time part.
    field.picker = new AdaptiveHMPicker(std::nullopt, QDateTime(QDate(2000, 1, 1), m_model->hhmm(key)), stack);
    field.picker->setObjectName(QStringLiteral("time-") + key);
    connect(field.picker, &AdaptiveHMPicker::selectionChanged, this,
            [this, key](const QDateTime& when) { m_model->setHHMM(key, when.time()); });
    inner->addWidget(field.picker);
    auto* automatic = DSButton::ghost(QStringLiteral("自动 · 点击指定时间"), DSColor::gray400, stack);
    automatic->setObjectName(QStringLiteral("automatic-") + key);
    automatic->setSymbol(QStringLiteral("clock"));
    connect(automatic, &QAbstractButton::clicked, this, [this, key] { m_model->setTimeToNow(key); });
    field.automatic = automatic;
    inner->addWidget(automatic, 0, Qt::AlignLeft);
    // The struct is copied into the map, so this has to follow the assignment of all three
    // pointers.
    m_timeFields[key] = field;
    column->addWidget(labelled(text, stack, automaticReset));
}

void PendingEditSheet::buildTime(QVBoxLayout* column)
{
    addTextField(column, QStringLiteral("活动"), QStringLiteral("activity"), QString());
    addTextField(column, QStringLiteral("时长(分钟)"), QStringLiteral("duration_min"), QString());

    // Kept in its own member and not in m_pickers, as its choice goes through setTimeCategory().
    // picker("category") has a special case for it.
    m_timeCategory = new QComboBox(m_fieldsHost);
    m_timeCategory->setObjectName(QStringLiteral("picker-category"));
    connect(m_timeCategory, &QComboBox::activated, this,
            [this](int index) { m_model->setTimeCategory(m_timeCategory->itemData(index).toString()); });
    column->addWidget(labelled(QStringLiteral("分类"), m_timeCategory, nullptr, &m_timeCategoryHint));
    m_timeCategoryHint->setText(kHintTimeCategory);

    addTimeField(column, QStringLiteral("开始时间"), QStringLiteral("start_time"));
    addTimeField(column, QStringLiteral("结束时间"), QStringLiteral("end_time"));

    m_date = new QDateEdit(m_fieldsHost);
    m_date->setObjectName(QStringLiteral("field-date"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // userDateChanged also fires when code sets the date, unlike the signals used for the other
    // fields. refresh() therefore has to block it.
    connect(m_date, &QDateEdit::userDateChanged, this,
            [this](QDate day) { m_model->setYMD(QStringLiteral("date"), day); });
    column->addWidget(labelled(QStringLiteral("日期"), m_date));

    addTextField(column, QStringLiteral("备注"), QStringLiteral("note"), QString());
}

// Writes the model's whole state into whichever form was built. It runs after every changed(),
// including the ones caused by typing, so each step must be harmless when nothing differs and must
// not report back to the model.
void PendingEditSheet::refresh()
{
    for (const auto& [key, edit] : m_texts)
        syncText(edit, m_model->string(key));
    if (auto it = m_pickers.find(QStringLiteral("currency")); it != m_pickers.end()) {
        // Options come first and the selection second, since the value can only be found among
        // entries that already exist. The same order holds for the other menus below.
        setOptions(it->second, PendingEditModel::currencies);
        select(it->second, m_model->string(QStringLiteral("currency")));
    }
    if (auto it = m_pickers.find(QStringLiteral("category")); it != m_pickers.end()) {
        setOptions(it->second, m_model->financeCategories());
        select(it->second, m_model->string(QStringLiteral("category")));
    }
    if (m_account) {
        // The options are asked for on each pass, so accounts added to the store while the sheet
        // is open turn up at the next refresh.
        setOptions(m_account, m_model->accountOptions());
        select(m_account, m_model->accountSelection());
        m_accountHint->setText(kHintAccount);
        m_accountHint->setVisible(m_model->showsAccountHint());
    }
    if (m_spenders) {
        const QString selected = m_model->spenderSelection();
        for (auto* button : m_spenders->buttons())
            if (button->objectName() == QStringLiteral("spender-") + selected)
                button->setChecked(true);
        m_spenderHint->setVisible(m_model->isSplit());
        m_splitBox->setVisible(m_model->isSplit());
        // Rows are brought up to date even while the box is hidden, so they are right as soon as
        // the payer changes to a split.
        refreshSplitRows();
    }
    if (m_timeCategory) {
        setOptions(m_timeCategory, m_model->timeCategoryOptions());
        select(m_timeCategory, m_model->timeCategorySelection());
        m_timeCategoryHint->setVisible(m_model->showsTimeCategoryHint());
    }
    for (const auto& [key, field] : m_timeFields) {
        const bool set = m_model->hasTime(key);
        field.setAutomatic->setVisible(set);
        field.picker->setVisible(set);
        field.automatic->setVisible(!set);
        // An automatic time leaves the hidden picker as it was, so the fallback from hhmm() is not
        // pushed into it.
        if (set)
            field.picker->setSelection(QDateTime(QDate(2000, 1, 1), m_model->hhmm(key)));
    }
    if (m_date) {
        // A date edit cannot be empty, so ymd() may supply a day just for display. Without the
        // block, setDate() would send that day to setYMD() and a date the user never chose would
        // enter the payload.
        const QSignalBlocker block(m_date);
        m_date->setDate(m_model->ymd(QStringLiteral("date")));
    }

    const auto& error = m_model->errorMessage();
    m_error->setText(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    const bool saving = m_model->saving();
    m_spinner->setVisible(saving);
    // Both save buttons are off while a save runs, so a second click cannot send the payload
    // twice. Cancel stays available.
    m_save->setEnabled(!saving);
    if (m_saveAndConfirm)
        m_saveAndConfirm->setEnabled(!saving);
}

// Rebuilds the row widgets only when the ids or their order change, then copies the texts in
// either case. Typing an amount leaves the ids alone, so the edit keeps its focus; removing the
// second of rows A, B, C turns the list into A, C and all the lines are made anew.
void PendingEditSheet::refreshSplitRows()
{
    const auto& items = m_model->items();
    std::vector<QUuid> ids;
    for (const auto& row : items)
        ids.push_back(row.id);
    if (ids != m_splitRowIds) {
        for (auto& controls : m_splitRows) {
            // The amount edit was created with the row's line as its parent, so this reaches the
            // widget that holds the whole row.
            QWidget* line = controls.amount->parentWidget();
            line->hide();
            // The click on a row's own remove button can lead here while that button is still
            // emitting, so deletion waits for the event loop. hide() takes the old line off the
            // screen meanwhile.
            line->deleteLater();
        }
        m_splitRows.clear();
        for (const auto& row : items) {
            auto* line = new QWidget(m_splitBox);
            auto* h = new QHBoxLayout(line);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(6);
            SplitRowControls c;
            // Handlers hold the row's id and not its position, so they still address the right row
            // after others are added or removed.
            const QUuid id = row.id;
            c.spender = new QComboBox(line);
            c.spender->setFixedWidth(90);
            c.spender->setAccessibleName(QStringLiteral("付款人"));
            setOptions(c.spender, PendingEditModel::itemSpenders, &PendingEditModel::spenderLabel);
            // The box pointer is captured on its own because `c` is a local that ends with this
            // pass of the loop.
            connect(c.spender, &QComboBox::activated, this, [this, id, box = c.spender](int index) {
                m_model->setRowField(id, PendingEditModel::RowField::Spender, box->itemData(index).toString());
            });
            c.amount = new QLineEdit(line);
            c.amount->setFixedWidth(80);
            c.amount->setPlaceholderText(QStringLiteral("金额"));
            c.amount->setAccessibleName(QStringLiteral("金额"));
            connect(c.amount, &QLineEdit::textEdited, this, [this, id](const QString& t) {
                m_model->setRowField(id, PendingEditModel::RowField::Amount, t);
            });
            c.label = new QLineEdit(line);
            c.label->setPlaceholderText(QStringLiteral("备注（可空）"));
            c.label->setAccessibleName(QStringLiteral("备注"));
            connect(c.label, &QLineEdit::textEdited, this, [this, id](const QString& t) {
                m_model->setRowField(id, PendingEditModel::RowField::Label, t);
            });
            auto* remove = DSButton::ghost(QString(), DSColor::gray400, line);
            remove->setSymbol(QStringLiteral("minus.circle"));
            remove->setAccessibleName(QStringLiteral("删除这一行"));
            connect(remove, &QAbstractButton::clicked, this, [this, id] { m_model->removeSplitRow(id); });
            c.remove = remove;
            h->addWidget(c.spender);
            h->addWidget(c.amount);
            h->addWidget(c.label, 1);
            h->addWidget(remove);
            m_splitRowsLayout->addWidget(line);
            m_splitRows.push_back(c);
        }
        // Recorded after the rebuild, so that m_splitRowIds describes the widgets now in
        // m_splitRows.
        m_splitRowIds = ids;
    }
    // Equal id lists mean that m_splitRows and items have the same length and order, which makes
    // the shared index valid. This pass also gives freshly built rows their first values.
    for (std::size_t i = 0; i < items.size(); ++i) {
        select(m_splitRows[i].spender, items[i].spender);
        syncText(m_splitRows[i].amount, items[i].amount);
        syncText(m_splitRows[i].label, items[i].label);
    }
    const auto warning = m_model->splitSumWarning();
    m_splitWarning->setText(warning.value_or(QString()));
    m_splitWarning->setVisible(warning.has_value());
    // The model decides whether a sum mismatch is alarming; the sheet only picks the colour.
    m_splitWarning->setColor(m_model->splitWarningIsAlarming() ? DSColor::expense : DSColor::gray500);
}

// A click handler cannot await, so the coroutine is detached. Its progress and any error come back
// through changed(), and refresh() turns them into the spinner, the disabled buttons and the
// message.
void PendingEditSheet::startSave(bool thenConfirm)
{
    detach(m_model->save(thenConfirm), "[PendingEditSheet] save");
}

// Null when the form that was built has no such text field, for example "amount" on a time item.
QLineEdit* PendingEditSheet::textField(const QString& key) const
{
    const auto it = m_texts.find(key);
    return it == m_texts.end() ? nullptr : it->second;
}

QComboBox* PendingEditSheet::picker(const QString& key) const
{
    // The time form's category menu is not in m_pickers; on a finance item m_timeCategory is null
    // and the map answers.
    if (key == u"category" && m_timeCategory)
        return m_timeCategory;
    const auto it = m_pickers.find(key);
    return it == m_pickers.end() ? nullptr : it->second;
}

QAbstractButton* PendingEditSheet::spenderButton(const QString& value) const
{
    // Searches by object name, so the result is null for an unknown value and on a time item,
    // where no payer buttons exist.
    return findChild<QAbstractButton*>(QStringLiteral("spender-") + value);
}

QAbstractButton* PendingEditSheet::addRowButton() const
{
    return m_addRow;
}

// The picker is returned even while it is hidden because the time is automatic; null means the
// form has no such time field.
AdaptiveHMPicker* PendingEditSheet::timePicker(const QString& key) const
{
    const auto it = m_timeFields.find(key);
    return it == m_timeFields.end() ? nullptr : it->second.picker;
}

QAbstractButton* PendingEditSheet::automaticTimeButton(const QString& key) const
{
    const auto it = m_timeFields.find(key);
    return it == m_timeFields.end() ? nullptr : static_cast<QAbstractButton*>(it->second.automatic);
}

QAbstractButton* PendingEditSheet::setAutomaticButton(const QString& key) const
{
    const auto it = m_timeFields.find(key);
    return it == m_timeFields.end() ? nullptr : static_cast<QAbstractButton*>(it->second.setAutomatic);
}

QAbstractButton* PendingEditSheet::cancelButton() const
{
    return m_cancel;
}

// Returns a copy of the row's pointers, or default controls when the index is out of range. The
// pointers are good only until the set of rows changes, as refreshSplitRows() then deletes every
// line.
PendingEditSheet::SplitRowControls PendingEditSheet::splitRow(int index) const
{
    if (index < 0 || std::size_t(index) >= m_splitRows.size())
        return {};
    return m_splitRows[std::size_t(index)];
}

} // namespace kovalt
