// SPDX-License-Identifier: MIT
#include "app/body/fitness/FitnessEntryEditor.h"

#include "app/body/BodyPalette.h"
#include "app/kit/layout/FlowLayout.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/page/SheetTitleBar.h"
#include "app/kit/text/ChineseDates.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace kovalt {

namespace {

// Builds the workout form as a dialog whose widgets all read from and write to one
// FitnessEntryEditorModel, m_form. The constructor fills each widget from the form before
// connecting it, so building the window writes nothing back; after that, every edit goes straight
// into the form. Chip clicks change the form and then repaint all chips through showChips, while
// number edits pass through showRefusals, which sets the messages and the state of the save
// button. Saving asks the form for a request and either emits saved or opens a single alert. The
// dialog does not close itself on saved or cancelled.
constexpr QSize kEditorSize{480, 640};
constexpr int kQuickChipGap = 5;
constexpr int kFieldWidth = 80;
constexpr double kSelectedFill = 0.18;
constexpr double kSelectedOutline = 1.5;

//! A section's title over its rows.
QWidget* section(const QString& title, QWidget* body)
{
    // Created without a parent: the caller must put the result into a layout, which then takes
    // ownership. The body is reparented to this widget by addWidget below.
    auto* widget = new QWidget;
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ds::spacingCompact);
    column->addWidget(uiLabel(title, ds::fontFootnote, DSColor::gray500, widget, QFont::Medium));
    column->addWidget(body);
    return widget;
}

} // namespace

// The button is deliberately not checkable. A click only emits clicked, and the selected look
// changes when setSelected is called, so clicking a selected chip again cannot turn it off.
FitnessTypeChip::FitnessTypeChip(const QString& icon, const QString& label, bool custom, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_custom(custom)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    trackKeyboardFocus(this);
    followTheme(this);
}

// Selection changes colours and outline but not the size, so a repaint is enough and the flow
// layout need not run again.
void FitnessTypeChip::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

QColor FitnessTypeChip::contentColor() const
{
    // Selection is tested first, so a selected custom chip gets the same accent as a quick one;
    // the two greys apply to unselected chips only.
    if (m_selected)
        return BodyPalette::exercise()();
    return m_custom ? DSColor::gray500() : DSColor::gray600();
}

// The width is the side padding, a square icon of ds::fontFootnote, the gap and the text.
// paintEvent lays these out again by itself, so a change of font, gap or padding must be made in
// both places or the label is cut off.
QSize FitnessTypeChip::sizeHint() const
{
    const QFontMetrics m(Fonts::ui(ds::fontSmall, QFont::Medium));
    const int gap = m_custom ? ds::spacingTight : kQuickChipGap;
    return {2 * ds::spacing + ds::fontFootnote + gap + m.horizontalAdvance(text()),
            2 * ds::spacingList + std::max(m.height(), int(ds::fontFootnote))};
}

void FitnessTypeChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is centred on the capsule's edge, so half of it lies outside. The selected pen
    // of 1.5 reaches 0.75 outwards, which the inset of 1 keeps within the widget.
    const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
    const QPainterPath capsule = capsulePath(bounds);
    if (m_selected) {
        QColor fill = BodyPalette::exercise()();
        fill.setAlphaF(float(kSelectedFill));
        p.fillPath(capsule, fill);
        p.strokePath(capsule, QPen(BodyPalette::exercise()(), kSelectedOutline));
    } else {
        p.fillPath(capsule, DSColor::gray100());
        p.strokePath(capsule, QPen(DSColor::gray200(), 1));
    }
    paintFocusRing(p, this, QRectF(rect()), height() / 2.0);
    const QColor content = contentColor();
    const int gap = m_custom ? ds::spacingTight : kQuickChipGap;
    const QRectF icon(ds::spacing, 0, ds::fontFootnote, height());
    Symbols::paint(p, icon, m_icon, ds::fontFootnote, content);
    p.setFont(Fonts::ui(ds::fontSmall, QFont::Medium));
    p.setPen(content);
    // The text box is as wide as the whole chip and so runs past its right edge. This does no
    // harm, as the text is left-aligned and sizeHint has reserved its width.
    p.drawText(QRectF(icon.right() + gap, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// Delegates to the constructor below, so that a new workout, a stored one and a form kept from
// earlier all build the same window.
FitnessEntryEditor::FitnessEntryEditor(QDate today, std::optional<FitnessEntry> entry, QWidget* parent)
    : FitnessEntryEditor(FitnessEntryEditorModel(today, std::move(entry)), parent)
{
}

// The form is moved into m_form before any widget exists, because the widgets take their first
// values from it and the number rows keep references to its texts.
FitnessEntryEditor::FitnessEntryEditor(FitnessEntryEditorModel form, QWidget* parent)
    : QDialog(parent), m_form(std::move(form))
{
    setObjectName(QStringLiteral("fitnessEntryEditor"));
    setWindowTitle(m_form.title());
    setWindowModality(Qt::WindowModal);
    resize(kEditorSize);
    fillWithWindowBackground(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(ds::spacingNone);
    const SheetTitleBar bar = sheetTitleBar(m_form.title(), QStringLiteral("保存"));
    m_cancel = bar.cancel;
    m_cancel->setObjectName(QStringLiteral("fitnessEditorCancel"));
    connect(m_cancel, &QPushButton::clicked, this, &FitnessEntryEditor::cancelled);
    m_save = bar.confirm;
    m_save->setObjectName(QStringLiteral("fitnessEditorSave"));
    // A push button in a dialog is auto-default unless told otherwise, and Enter in one of the
    // line edits could then trigger a save.
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &FitnessEntryEditor::trySave);
    outer->addLayout(bar.layout);

    auto* scroll = scrollingPage();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(ds::marginSheet);
    column->setSpacing(ds::spacingSection);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // 训练类型: the chips wrap rather than scroll sideways, so each stays in reach of the mouse.
    auto* types = new QWidget;
    auto* typesColumn = new QVBoxLayout(types);
    typesColumn->setContentsMargins(0, 0, 0, 0);
    typesColumn->setSpacing(ds::spacingSmall);
    auto* chipBox = new QWidget;
    auto* flow = new FlowLayout(ds::spacingSmall, ds::spacingSmall, chipBox);
    for (const FitnessQuickType& type : FitnessEntryEditorModel::quickTypes()) {
        auto* chip = new FitnessTypeChip(type.icon, type.label, false);
        chip->setObjectName(QStringLiteral("fitnessQuickChip"));
        // The label is copied into the handler. The form changes first and showChips then reads
        // it, so the previously selected chip is cleared in the same pass.
        connect(chip, &QAbstractButton::clicked, this, [this, label = type.label] {
            m_form.pickQuick(label);
            showChips();
        });
        flow->addWidget(chip);
        // m_chips must keep the order of quickTypes(), with the custom chip last: showChips pairs
        // chips and types by index and takes the last one as custom.
        m_chips.push_back(chip);
    }
    auto* custom = new FitnessTypeChip(QStringLiteral("pencil"), QStringLiteral("自定义"), true);
    custom->setObjectName(QStringLiteral("fitnessCustomChip"));
    connect(custom, &QAbstractButton::clicked, this, [this] {
        m_form.pickCustom();
        showChips();
        // Comes after showChips, which makes the field visible; only then can it take the focus at
        // once.
        m_custom->setFocus();
    });
    flow->addWidget(custom);
    m_chips.push_back(custom);
    typesColumn->addWidget(chipBox);
    m_custom = new QLineEdit(m_form.customType);
    m_custom->setObjectName(QStringLiteral("fitnessCustomField"));
    m_custom->setPlaceholderText(QStringLiteral("输入训练名称（如：爬山、普拉提）"));
    m_custom->setAccessibleName(QStringLiteral("自定义训练名称"));
    m_custom->setFont(Fonts::ui(ds::fontCallout));
    // The text is stored as typed, and blanks are trimmed only when the form is evaluated. Picking
    // a quick chip hides this field but keeps its text, so it is there again when the custom chip
    // is clicked.
    connect(m_custom, &QLineEdit::textChanged, this, [this](const QString& text) { m_form.customType = text; });
    typesColumn->addWidget(m_custom);
    column->addWidget(section(QStringLiteral("训练类型"), types));

    // 训练数据
    auto* stats = new QWidget;
    auto* statsColumn = new QVBoxLayout(stats);
    statsColumn->setContentsMargins(0, 0, 0, 0);
    statsColumn->setSpacing(ds::spacingSmall);
    using Field = FitnessEntryEditorModel::NumberField;
    // Each row gets the address of the member that will hold its field and a reference to the form
    // text it edits.
    statsColumn->addWidget(numericRow(Field::Duration, QStringLiteral("clock"), QStringLiteral("时长"),
                                      QStringLiteral("分钟"), QStringLiteral("分钟"), &m_duration, m_form.durationText));
    statsColumn->addWidget(numericRow(Field::Calories, QStringLiteral("flame.fill"), QStringLiteral("卡路里"),
                                      QStringLiteral("可空"), QStringLiteral("kcal"), &m_calories, m_form.caloriesText));
    statsColumn->addWidget(numericRow(Field::Distance, QStringLiteral("location.fill"), QStringLiteral("距离"),
                                      QStringLiteral("可空"), QStringLiteral("km"), &m_distance, m_form.distanceText));
    // The units are as wide as the widest of them, so that the three fields start in one column.
    const QList<QLabel*> units = stats->findChildren<QLabel*>(QStringLiteral("fitnessNumberUnit"));
    int unitWidth = 0;
    for (const QLabel* unit : units)
        unitWidth = std::max(unitWidth, unit->sizeHint().width());
    for (QLabel* unit : units)
        unit->setFixedWidth(unitWidth);
    column->addWidget(section(QStringLiteral("训练数据"), stats));

    // 训练强度
    std::vector<SegmentedPill::Option> options;
    for (WorkoutIntensity intensity : FitnessEntryEditorModel::intensities)
        options.push_back({displayName(intensity), int(intensity)});
    m_intensity = new SegmentedPill(std::move(options), int(m_form.intensity));
    m_intensity->setObjectName(QStringLiteral("fitnessIntensity"));
    m_intensity->setAccessibleName(QStringLiteral("强度"));
    connect(m_intensity, &SegmentedPill::selectionChanged, this,
            [this](const QVariant& value) { m_form.intensity = WorkoutIntensity(value.toInt()); });
    column->addWidget(section(QStringLiteral("训练强度"), m_intensity));

    // 日期 / 备注
    auto* dayNotes = new QWidget;
    auto* dayColumn = new QVBoxLayout(dayNotes);
    dayColumn->setContentsMargins(0, 0, 0, 0);
    dayColumn->setSpacing(ds::spacingSmall);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(uiLabel(QStringLiteral("日期"), ds::fontBody, DSColor::gray700, nullptr));
    dateRow->addStretch(1);
    m_date = new QDateEdit(m_form.date);
    m_date->setObjectName(QStringLiteral("fitnessDateField"));
    m_date->setAccessibleName(QStringLiteral("日期"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy年M月d日"));
    useChineseDates(*m_date);
    connect(m_date, &QDateEdit::dateChanged, this, [this](QDate day) { m_form.date = day; });
    dateRow->addWidget(m_date);
    dayColumn->addLayout(dateRow);
    m_notes = new QLineEdit(m_form.notesText);
    m_notes->setObjectName(QStringLiteral("fitnessNotesField"));
    m_notes->setPlaceholderText(QStringLiteral("备注（可选）"));
    m_notes->setAccessibleName(QStringLiteral("备注"));
    connect(m_notes, &QLineEdit::textChanged, this, [this](const QString& text) { m_form.notesText = text; });
    dayColumn->addWidget(m_notes);
    column->addWidget(section(QStringLiteral("日期 / 备注"), dayNotes));
    // Takes up the spare height when the window is taller than the content, so the sections stay
    // together at the top.
    column->addStretch(1);

    // Both calls need the finished window: showChips uses all the chips and the custom field,
    // showRefusals the three message labels and the save button. Since the first values were set
    // before the connections, nothing has brought these into line with the form yet.
    showChips();
    showRefusals();
}

// Builds one number row with its message line beneath, stores the new line edit through field and
// the message label in m_messages, and ties the edit to bound. The returned box has no parent
// until the caller adds it to a layout.
QWidget* FitnessEntryEditor::numericRow(FitnessEntryEditorModel::NumberField which, const QString& icon,
                                        const QString& label, const QString& placeholder, const QString& unit,
                                        QLineEdit** field, QString& bound)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ds::spacingTight);
    auto* row = new QWidget(box);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ds::spacingSmall);
    layout->addWidget(new SymbolLabel(icon, ds::fontBody, DSColor::gray700, row));
    layout->addWidget(uiLabel(label, ds::fontBody, DSColor::gray700, row));
    layout->addStretch(1);
    *field = new QLineEdit(bound, row);
    (*field)->setPlaceholderText(placeholder);
    (*field)->setAccessibleName(label);
    (*field)->setAlignment(Qt::AlignRight);
    (*field)->setFixedWidth(kFieldWidth);
    // bound is captured by reference and used long after this method returns, so it must refer to
    // a text inside m_form, which lives as long as the dialog. A local string or a temporary copy
    // would dangle here.
    connect(*field, &QLineEdit::textChanged, this, [this, &bound](const QString& text) {
        bound = text;
        showRefusals();
    });
    layout->addWidget(*field);
    auto* unitLabel = uiLabel(unit, ds::fontSmall, DSColor::gray400, row);
    // The constructor finds the unit labels by this name to give them equal widths, so the name
    // must change in both places.
    unitLabel->setObjectName(QStringLiteral("fitnessNumberUnit"));
    layout->addWidget(unitLabel);
    column->addWidget(row);
    auto* message = new KitLabel(QString(), Fonts::ui(ds::fontCaption), DSColor::expense, box);
    message->setObjectName(QStringLiteral("fitnessNumberMessage"));
    message->setAlignment(Qt::AlignRight);
    column->addWidget(message);
    // The enum value is the index: Duration is 0, Calories 1 and Distance 2, which fills the array
    // of three. A further number field needs a larger array.
    m_messages[std::size_t(which)] = message;
    return box;
}

// Reads all three fields again whichever one was edited, since the save button depends on them
// together.
void FitnessEntryEditor::showRefusals()
{
    using Field = FitnessEntryEditorModel::NumberField;
    for (const Field field : {Field::Duration, Field::Calories, Field::Distance}) {
        QLabel* label = m_messages[std::size_t(field)];
        if (!label)
            continue; // a row not built yet
        const std::optional<QString> message = m_form.message(field);
        label->setText(message.value_or(QString()));
        label->setVisible(message.has_value());
    }
    // Enabled means only that no number is refused. A form without a workout type still passes and
    // is caught by the alert in trySave.
    m_save->setEnabled(m_form.canSave());
}

// Derives the whole chip row from the form, so at most one chip is selected: a quick type never
// counts as selected while useCustomType is set. The custom field is visible only in that case.
void FitnessEntryEditor::showChips()
{
    const auto& quick = FitnessEntryEditorModel::quickTypes();
    for (std::size_t i = 0; i < quick.size(); ++i)
        m_chips[i]->setSelected(m_form.isQuickSelected(quick[i].label));
    m_chips.back()->setSelected(m_form.useCustomType);
    m_custom->setVisible(m_form.useCustomType);
}

QMessageBox* FitnessEntryEditor::alert() const
{
    return m_alert;
}

void FitnessEntryEditor::trySave()
{
    // This method is public and can be called without the button, so the check is repeated. A
    // refused number already has its message under the field and must not open the alert too.
    if (!m_form.canSave())
        return;
    if (const std::optional<CreateFitnessRequest> request = m_form.trySave()) {
        emit saved(*request);
        return;
    }
    // The alert is already open, so a further failed save does not stack a second one.
    if (m_alert)
        return;
    // The alert names no field: the check covers the type and the duration together.
    m_alert = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("请填写训练类型和时长"),
                              QStringLiteral("请填写训练类型和时长"), QMessageBox::NoButton, this);
    m_alert->setObjectName(QStringLiteral("fitnessEditorAlert"));
    m_alert->addButton(QStringLiteral("好"), QMessageBox::AcceptRole);
    // The box is opened without blocking and nothing here waits for it, so it has to delete itself
    // once closed; otherwise each failed save would leave one more child on the dialog.
    m_alert->setAttribute(Qt::WA_DeleteOnClose);
    m_alert->setWindowModality(Qt::WindowModal);
    // Closed, it is gone for the form at once: the next failed save opens it again.
    connect(m_alert, &QDialog::finished, this, [this] { m_alert = nullptr; });
    m_alert->open();
}

} // namespace kovalt
