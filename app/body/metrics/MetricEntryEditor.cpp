// SPDX-License-Identifier: MIT
#include "app/body/metrics/MetricEntryEditor.h"

#include "app/kit/cards/Cards.h"
#include "app/kit/page/SheetTitleBar.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"
#include "core/Clock.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kovalt {

namespace {

// Builds the form for entering one metric value by hand and passes the result to the store. Each
// control writes its change into m_model, and sync() reads the model back to set the unit, the
// message and whether saving is possible. Controls are filled from the model before their signals
// are connected, so a reopened draft and a fresh form take the same path. save() asks the model
// for a request, hands it to the store together with a copy of the typed form, and closes the
// sheet.
constexpr int kEntrySheetWidth = 440;
constexpr int kEntrySheetHeight = 560;
constexpr int kEntryTypeIcon = 16;
constexpr int kEntryNotesMinLines = 2;
constexpr int kEntryNotesMaxLines = 4;

//! A symbol as an icon for the type menu, in the type's colour.
QIcon entryTypeIcon(const MetricType& type)
{
    QPixmap pixmap(kEntryTypeIcon, kEntryTypeIcon);
    // A new pixmap has undefined content, so it is cleared before the symbol is painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const RgbColor rgb = type.color();
    Symbols::paint(p, QRectF(pixmap.rect()), type.systemImage, kEntryTypeIcon, QColor(rgb.red, rgb.green, rgb.blue));
    return QIcon(pixmap);
}

//! A section of the form: its title over a card with the controls.
QVBoxLayout* entrySection(QVBoxLayout* form, KitLabel* title)
{
    auto* block = new QVBoxLayout;
    block->setSpacing(ds::spacingSmall);
    block->addWidget(title);
    auto* card = new Card(ds::spacing, ds::radiusButton);
    block->addWidget(card);
    form->addLayout(block);
    // The caller adds its rows to this layout, inside the card and below the title.
    return card->contentLayout();
}

//! Today where the page's device is.
QDate dayOf(const BodyScreenContext& context)
{
    // Uses the context's clock if it has one, else the system clock. The zone is applied before
    // the date is taken: 23:30 UTC on 1 May is already 2 May in a zone eight hours ahead.
    return (context.clock ? *context.clock : Clock::system()).now().toTimeZone(context.zone).date();
}

KitLabel* entrySectionTitle(const QString& text)
{
    return new KitLabel(text, Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray500);
}

} // namespace

// A fresh form is a model dated today, passed to the other constructor, so both ways in share one
// setup.
MetricEntryEditor::MetricEntryEditor(BodyStore& store, const BodyScreenContext& context, QWidget* parent)
    : MetricEntryEditor(store, MetricEntryModel(dayOf(context)), parent)
{
}

// The model is taken over before any control is made, since the controls read their first content
// from it.
MetricEntryEditor::MetricEntryEditor(BodyStore& store, MetricEntryModel typed, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_model(std::move(typed))
{
    setObjectName(QStringLiteral("metricEntryEditor"));
    setWindowTitle(QStringLiteral("手动补录"));
    setWindowModality(Qt::WindowModal);
    resize(kEntrySheetWidth, kEntrySheetHeight);
    fillWithWindowBackground(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(ds::spacingNone);

    const SheetTitleBar bar = sheetTitleBar(QStringLiteral("手动补录"), QStringLiteral("保存"));
    m_cancel = bar.cancel;
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save = bar.confirm;
    m_save->setObjectName(QStringLiteral("saveButton"));
    // Enter in the value field then saves, but only while the button is enabled, as a dialog does
    // not click a disabled default button.
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &MetricEntryEditor::save);
    outer->addLayout(bar.layout);

    auto* form = new QVBoxLayout;
    form->setContentsMargins(ds::marginSheet);
    form->setSpacing(ds::spacingColumn);
    outer->addLayout(form);

    QVBoxLayout* typeBox = entrySection(form, entrySectionTitle(QStringLiteral("指标类型")));
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(new KitLabel(QStringLiteral("类型"), Fonts::ui(ds::fontBody), DSColor::gray700));
    typeRow->addStretch(1);
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("typeBox"));
    m_type->setAccessibleName(QStringLiteral("类型"));
    for (const MetricType& type : m_model.types())
        m_type->addItem(entryTypeIcon(type), type.displayName, type.key);
    // findData() gives -1 for a key not in the list; max() turns that into 0, the first type.
    m_type->setCurrentIndex(std::max(0, m_type->findData(m_model.selectedType().key)));
    // Connected only after the index is set: the handler runs sync(), which uses labels and a
    // button state that need the controls created further down.
    connect(m_type, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The box reports -1 when nothing is selected, which must not be used as an index. Items
        // were added in the order of types(), so positions match.
        if (index >= 0 && std::size_t(index) < m_model.types().size())
            m_model.setSelectedType(m_model.types()[std::size_t(index)]);
        sync();
    });
    typeRow->addWidget(m_type);
    typeBox->addLayout(typeRow);

    m_valueTitle = entrySectionTitle(m_model.valueSectionTitle());
    m_valueTitle->setObjectName(QStringLiteral("valueSectionTitle"));
    QVBoxLayout* valueBox = entrySection(form, m_valueTitle);
    auto* valueRow = new QHBoxLayout;
    m_value = new QLineEdit(m_model.valueText());
    m_value->setObjectName(QStringLiteral("valueField"));
    m_value->setPlaceholderText(QStringLiteral("数值"));
    m_value->setAccessibleName(QStringLiteral("数值"));
    m_value->setFrame(false);
    m_value->setFont(Fonts::figures(ds::fontCallout));
    // textChanged fires for each edit, so the message and the save button follow while typing.
    connect(m_value, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_model.setValueText(text);
        sync();
    });
    valueRow->addWidget(m_value, 1, Qt::AlignVCenter);
    m_unit = new KitLabel(m_model.selectedType().unit, Fonts::ui(ds::fontSmall), DSColor::gray400);
    m_unit->setObjectName(QStringLiteral("unitLabel"));
    valueRow->addWidget(m_unit, 0, Qt::AlignVCenter);
    valueBox->addLayout(valueRow);
    m_message = new KitLabel(QString(), Fonts::ui(ds::fontCaption), DSColor::expense);
    m_message->setObjectName(QStringLiteral("valueMessage"));
    valueBox->addWidget(m_message);

    QVBoxLayout* dateBox = entrySection(form, entrySectionTitle(QStringLiteral("日期")));
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(new KitLabel(QStringLiteral("日期"), Fonts::ui(ds::fontBody), DSColor::gray700));
    dateRow->addStretch(1);
    m_date = new QDateEdit(m_model.date());
    m_date->setObjectName(QStringLiteral("dateField"));
    m_date->setAccessibleName(QStringLiteral("日期"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Past and future days alike: the widest range the editor knows.
    m_date->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    // Connected after the range is set, so changes made during setup are not written to the model
    // as if the user had picked a date.
    connect(m_date, &QDateEdit::dateChanged, this, [this](QDate date) { m_model.setDate(date); });
    dateRow->addWidget(m_date);
    dateBox->addLayout(dateRow);

    QVBoxLayout* notesBox = entrySection(form, entrySectionTitle(QStringLiteral("备注（可选）")));
    m_notes = new QPlainTextEdit(m_model.notes());
    m_notes->setObjectName(QStringLiteral("notesField"));
    m_notes->setPlaceholderText(QStringLiteral("备注"));
    m_notes->setAccessibleName(QStringLiteral("备注"));
    m_notes->setFrameShape(QFrame::NoFrame);
    m_notes->setFont(Fonts::ui(ds::fontBody));
    // The signal carries no text, so the notes are read from the field; the height is then fitted
    // to them.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        m_model.setNotes(m_notes->toPlainText());
        fitNotes();
    });
    notesBox->addWidget(m_notes);
    form->addStretch(1);

    // The notes were filled before their signal was connected, so the first fit has to be made
    // here.
    fitNotes();
    // Hides the empty message and sets the save button for the initial content; needs all controls
    // to exist.
    sync();
}

void MetricEntryEditor::sync()
{
    const QString unit = m_model.selectedType().unit;
    m_valueTitle->setText(m_model.valueSectionTitle());
    m_unit->setText(unit);
    // A metric without a unit hides the label, so it takes no room beside the value.
    m_unit->setVisible(!unit.isEmpty());
    // No value means there is nothing to complain about, and the line under the field disappears.
    const std::optional<QString> message = m_model.valueMessage();
    m_message->setText(message.value_or(QString()));
    m_message->setVisible(message.has_value());
    m_save->setEnabled(m_model.canSave());
}

void MetricEntryEditor::fitNotes()
{
    // From two lines up to four as the text grows; then it scrolls.
    const int line = QFontMetrics(m_notes->font()).lineSpacing();
    // For a plain text edit the document's height counts lines, not pixels. One line gives 2,
    // three give 3 and seven give 4.
    const int lines = std::clamp(int(m_notes->document()->size().height()), kEntryNotesMinLines, kEntryNotesMaxLines);
    // Margin and frame count twice, above and below the text. With a margin of 4, no frame and a
    // line spacing of 16, three lines make 3 * 16 + 8 = 56 pixels.
    const int frame = int(m_notes->document()->documentMargin() * 2) + m_notes->frameWidth() * 2;
    m_notes->setFixedHeight(lines * line + frame);
}

void MetricEntryEditor::save()
{
    // Copied before the model's save() runs, so the draft holds the form as it was typed, whatever
    // that call changes in the model.
    const MetricEntryModel typed = m_model;
    const std::optional<CreateMetricRequest> request = m_model.save();
    // Without a request nothing reaches the store and the sheet stays open with its content.
    if (!request)
        return;
    sync();
    // The draft must be a MetricEntryModel, because BodyMetricsView::openUnsaved() looks for
    // exactly that type and refuses others.
    m_store.addMetric(*request, UnsavedEntry{kUnsavedMetric, typed.entryName(), typed});
    // Closes without waiting for the write; a refused value comes back through the draft, not
    // through this sheet.
    accept();
}

} // namespace kovalt
