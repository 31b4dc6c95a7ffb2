// SPDX-License-Identifier: MIT
#include "app/time/editor/TimeEntryEditor.h"

#include "app/kit/buttons/Buttons.h"
#include "app/kit/editors/AdaptiveHMPicker.h"
#include "app/kit/editors/DeleteQuestion.h"
#include "app/kit/layout/ClearLayout.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/page/SheetTitleBar.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/time/TimeColor.h"
#include "core/Clock.h"
#include "core/time/TimeStore.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kovalt {
namespace {

// Builds the form for one time entry and keeps its widgets in step with TimeEntryEditorModel.
// Widget signals go straight to the model's setters; the model answers with changed(), and
// refresh() then copies its state back into the widgets. The constructor builds every widget
// before it connects changed(), because refresh() uses them without null checks, apart from the
// delete button. Showing the dialog prefills the model, and the model's finished() runs the
// caller's callback and closes the dialog.
constexpr int kChipMinWidth = 88;
constexpr int kFormSectionPadding = 12;

//! One section of the grouped form: a caption over a rounded surface holding the rows.
class TimeEditorSection : public QWidget {
public:
    // An empty caption adds no label at all, so the section is the bare surface; the delete
    // button's section uses this.
    explicit TimeEditorSection(const QString& caption)
    {
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(ds::spacingCompact);
        if (!caption.isEmpty()) {
            auto* label = new KitLabel(caption, Fonts::ui(ds::fontFootnote, QFont::Medium), DSColor::gray500);
            label->setObjectName(QStringLiteral("sectionCaption"));
            outer->addWidget(label);
        }
        m_surface = new Surface;
        // The layout belongs to the surface, not to the section, so widgets added through rows()
        // become children of the card that is painted behind them.
        m_rows = new QVBoxLayout(m_surface);
        m_rows->setContentsMargins(ds::margins(kFormSectionPadding));
        m_rows->setSpacing(ds::spacingMedium);
        outer->addWidget(m_surface);
    }
    QVBoxLayout* rows() const { return m_rows; }

private:
    class Surface : public QWidget {
    protected:
        void paintEvent(QPaintEvent*) override
        {
            QPainter p(this);
            paintShellCard(p, QRectF(rect()));
        }
    };
    QWidget* m_surface;
    QVBoxLayout* m_rows;
};

//! A category chip that can be clicked; "categoryId" is empty for "无分类".
class TimeChipButton : public PlainRowButton {
public:
    // The class has no Q_OBJECT, so findChildren() cannot look for it by type. The chips are found
    // as QAbstractButton with the object name set here, and refresh() casts back on the strength
    // of that name.
    TimeChipButton(std::optional<std::int64_t> id, const QString& name, const QColor& color)
        : m_chip(new CategoryChip(name, color, false, CategoryChip::Size::Regular, this))
    {
        setObjectName(QStringLiteral("categoryChip"));
        // An invalid QVariant stands for no category, which keeps it apart from every real id, 0
        // included.
        setProperty("categoryId", id ? QVariant(qint64(*id)) : QVariant());
        setAccessibleName(name);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_chip);
    }
    void setSelected(bool selected) { m_chip->setSelected(selected); }
    bool isSelected() const { return m_chip->isSelected(); }

private:
    CategoryChip* m_chip;
};

// The returned row has no parent until the caller adds it to a layout. The label's text also
// becomes the control's accessible name, since the visible label is a separate widget.
QWidget* labelledRow(const QString& label, QWidget* control)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new KitLabel(label, Fonts::ui(ds::fontBody), DSColor::gray900));
    layout->addStretch(1);
    layout->addWidget(control);
    control->setAccessibleName(label);
    return row;
}

} // namespace

// The model is a child of the dialog and is created in the initializer list, because the title,
// the time pickers and the edit-mode check below already read from it.
TimeEntryEditor::TimeEntryEditor(TimeStore& store, TimeEditorMode mode, std::function<void()> onDone,
                                 const Clock* clock, QWidget* parent)
    : QDialog(parent),
      m_model(new TimeEntryEditorModel(store, std::move(mode), clock ? *clock : Clock::system(), this)),
      m_onDone(std::move(onDone))
{
    setObjectName(QStringLiteral("timeEntryEditor"));
    setWindowTitle(m_model->title());
    setWindowModality(Qt::WindowModal);
    // The desktop always has the room of the regular form.
    setFixedSize(kWidth, kHeight);
    fillWithWindowBackground(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    const SheetTitleBar bar = sheetTitleBar(m_model->title(), QStringLiteral("保存"));
    m_cancel = bar.cancel;
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    // Cancelling goes directly to reject(), so neither the store nor the callback hears of it.
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    bar.title->setObjectName(QStringLiteral("sheetTitle"));
    m_save = bar.confirm;
    m_save->setObjectName(QStringLiteral("saveButton"));
    // Push buttons in a dialog are auto-default unless told otherwise, which lets Return in a
    // field press them; this takes the save button out of that.
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, m_model, &TimeEntryEditorModel::save);
    outer->addLayout(bar.layout);
    outer->addWidget(new Hairline(this));

    auto* scroll = scrollingPage();
    auto* content = new QWidget;
    content->setAutoFillBackground(false);
    auto* form = new QVBoxLayout(content);
    form->setContentsMargins(ds::marginSheet);
    form->setSpacing(ds::spacingColumn);

    auto* activity = new TimeEditorSection(QStringLiteral("活动"));
    m_activity = new QLineEdit;
    m_activity->setObjectName(QStringLiteral("activityField"));
    m_activity->setPlaceholderText(QStringLiteral("在干什么 — 例：写时间板块代码"));
    m_activity->setAccessibleName(QStringLiteral("活动"));
    m_activity->setFont(Fonts::ui(ds::fontBody));
    m_activity->setFrame(false);
    // textEdited fires for the user's typing but not for setText(), so the text written by
    // refresh() does not come back to the model as an edit.
    connect(m_activity, &QLineEdit::textEdited, m_model, &TimeEntryEditorModel::setActivity);
    activity->rows()->addWidget(m_activity);
    form->addWidget(activity);

    form->addWidget(buildTimeSection());

    auto* categories = new TimeEditorSection(QStringLiteral("分类"));
    m_chipBox = new QWidget;
    m_chips = new QGridLayout(m_chipBox);
    m_chips->setContentsMargins(0, 2, 0, 2);
    m_chips->setHorizontalSpacing(ds::spacingSmall);
    m_chips->setVerticalSpacing(ds::spacingSmall);
    categories->rows()->addWidget(m_chipBox);
    form->addWidget(categories);

    // The mode is read once, here. In create mode m_delete stays null, which is why refresh()
    // tests it.
    if (m_model->isEdit()) {
        auto* removal = new TimeEditorSection(QString());
        m_delete = DSButton::ghost(QStringLiteral("删除这条记录"), DSColor::expense);
        m_delete->setObjectName(QStringLiteral("deleteButton"));
        m_delete->setSymbol(QStringLiteral("trash"));
        m_delete->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(m_delete, &QAbstractButton::clicked, m_model, &TimeEntryEditorModel::requestDelete);
        removal->rows()->addWidget(m_delete);
        form->addWidget(removal);
    }
    form->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    // Connected only now that all widgets exist. The refresh() below shows the model's initial
    // values; the real ones arrive with prefill() when the dialog is shown.
    connect(m_model, &TimeEntryEditorModel::changed, this, &TimeEntryEditor::refresh);
    connect(m_model, &TimeEntryEditorModel::finished, this, &TimeEntryEditor::finish);
    refresh();
}

// open() shows the dialog, so showEvent() has already prefilled the model when this returns. The
// pointer dangles once the dialog has closed and been deleted, so a caller that keeps it needs a
// QPointer.
TimeEntryEditor* TimeEntryEditor::present(TimeStore& store, TimeEditorMode mode, std::function<void()> onDone,
                                          QWidget* parent, const Clock* clock)
{
    auto* editor = new TimeEntryEditor(store, std::move(mode), std::move(onDone), clock, parent);
    editor->setAttribute(Qt::WA_DeleteOnClose);
    editor->open();
    return editor;
}

TimeEntryEditor* TimeEntryEditor::present(TimeStore& store, TimeEditorDraft draft, std::function<void()> onDone,
                                          QWidget* parent, const Clock* clock)
{
    // The mode is copied out of the draft before the draft is moved on the next line. Opening
    // first prefills from the mode alone; restore() then replaces those values with the draft's.
    TimeEntryEditor* editor = present(store, draft.mode, std::move(onDone), parent, clock);
    editor->model().restore(std::move(draft));
    return editor;
}

QWidget* TimeEntryEditor::buildTimeSection()
{
    auto* section = new TimeEditorSection(QStringLiteral("时间"));
    m_date = new QDateEdit;
    m_date->setObjectName(QStringLiteral("dateField"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    m_date->setFont(Fonts::figures(ds::fontBody));
    // The field still holds QDateEdit's own default date at this point. The refresh() at the end
    // of the constructor puts in the model's date with signals blocked, so the default does not
    // reach the model.
    connect(m_date, &QDateEdit::dateChanged, m_model, &TimeEntryEditorModel::setDate);
    section->rows()->addWidget(labelledRow(QStringLiteral("日期"), m_date));

    m_start = new AdaptiveHMPicker(QStringLiteral("开始"), m_model->start());
    m_start->setObjectName(QStringLiteral("startPicker"));
    connect(m_start, &AdaptiveHMPicker::selectionChanged, m_model, &TimeEntryEditorModel::setStart);
    section->rows()->addWidget(m_start);
    m_end = new AdaptiveHMPicker(QStringLiteral("结束"), m_model->end());
    m_end->setObjectName(QStringLiteral("endPicker"));
    connect(m_end, &AdaptiveHMPicker::selectionChanged, m_model, &TimeEntryEditorModel::setEnd);
    section->rows()->addWidget(m_end);

    auto* duration = new QWidget;
    auto* row = new QHBoxLayout(duration);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(ds::spacingSmall);
    row->addWidget(new KitLabel(QStringLiteral("时长"), Fonts::ui(ds::fontSmall), DSColor::gray500));
    row->addStretch(1);
    m_duration = new KitLabel(QString(), Fonts::figures(ds::fontSmall), DSColor::gray700);
    m_duration->setObjectName(QStringLiteral("durationLabel"));
    row->addWidget(m_duration);
    m_overnight = new KitLabel(QStringLiteral("跨夜"), Fonts::ui(ds::fontCaption), DSColor::warning);
    m_overnight->setObjectName(QStringLiteral("overnightTag"));
    row->addWidget(m_overnight);
    section->rows()->addWidget(duration);
    return section;
}

// Without an id this looks for the chip whose property is invalid. The chip returned lives only
// until the next rebuildChips(), so it should be looked up afresh and not kept.
QAbstractButton* TimeEntryEditor::categoryChip(std::optional<std::int64_t> id) const
{
    for (auto* chip : m_chipBox->findChildren<QAbstractButton*>(QStringLiteral("categoryChip"))) {
        const QVariant value = chip->property("categoryId");
        if (id ? (value.isValid() && value.toLongLong() == *id) : !value.isValid())
            return chip;
    }
    return nullptr;
}

void TimeEntryEditor::rebuildChips()
{
    m_chipsBuilt = true;
    // This copy is what refresh() compares with the model's list to decide whether the chips must
    // be built again.
    m_chipCategories = m_model->categories();
    // The old chips have to go at once: refresh() searches the box by object name right afterwards
    // and would also find chips still waiting for a deferred deletion.
    clearLayout(m_chips, {WidgetDeletion::Now});
    std::vector<TimeChipButton*> chips;
    chips.push_back(new TimeChipButton(std::nullopt, QStringLiteral("无分类"), DSColor::gray300()));
    for (const TimeCategory& c : m_chipCategories)
        chips.push_back(new TimeChipButton(c.id, c.name, timeColor(c)));
    // As many columns of at least 88 as the form's width holds.
    const int room = kWidth - ds::marginSheet.left() - ds::marginSheet.right() - 2 * kFormSectionPadding;
    // n columns need n widths and n - 1 gaps, so one gap is added to the room before dividing.
    // With a room of 400 and a gap of 8, for example, 408 / 96 gives 4 columns, which take 376; a
    // fifth would need 472. The lower bound of 1 also keeps the division and remainder below from
    // dividing by zero.
    const int columns = std::max(1, (room + ds::spacingSmall) / (kChipMinWidth + ds::spacingSmall));
    for (int c = 0; c < columns; ++c)
        m_chips->setColumnMinimumWidth(c, kChipMinWidth);
    for (std::size_t i = 0; i < chips.size(); ++i) {
        TimeChipButton* chip = chips[i];
        // Fills row by row: with 4 columns, the chip at index 5 lands in row 1, column 1.
        m_chips->addWidget(chip, int(i) / columns, int(i) % columns, Qt::AlignLeft);
        const QVariant id = chip->property("categoryId");
        connect(chip, &QAbstractButton::clicked, m_model, [model = m_model, id] {
            model->setCategoryID(id.isValid() ? std::optional<std::int64_t>(id.toLongLong()) : std::nullopt);
        });
    }
}

// Runs on every changed() of the model, including those caused by the widgets themselves. Each
// input is therefore written only when it differs from the model; rewriting the activity text
// while the user types would move the cursor to the end.
void TimeEntryEditor::refresh()
{
    const TimeEntryEditorModel& m = *m_model;
    if (m_activity->text() != m.activity())
        m_activity->setText(m.activity());
    if (m_date->date() != m.date()) {
        // Unlike textEdited, dateChanged also fires for setDate() from code; the blocker stops the
        // date from being sent back to the model in the middle of this refresh.
        const QSignalBlocker block(m_date);
        m_date->setDate(m.date());
    }
    if (m_start->selection() != m.start())
        m_start->setSelection(m.start());
    if (m_end->selection() != m.end())
        m_end->setSelection(m.end());
    m_duration->setText(m.durationText());
    m_overnight->setVisible(m.crossesMidnight());

    // The flag covers a store without categories: both lists are then empty and equal, and the
    // chip for no category would otherwise not be built.
    if (!m_chipsBuilt || m_chipCategories != m.categories())
        rebuildChips();
    for (auto* chip : m_chipBox->findChildren<QAbstractButton*>(QStringLiteral("categoryChip"))) {
        const QVariant id = chip->property("categoryId");
        const std::optional<std::int64_t> chipID = id.isValid() ? std::optional<std::int64_t>(id.toLongLong()) : std::nullopt;
        // Comparing optionals lets the chip without an id match an entry without a category. If
        // the entry's category is not in the list, no chip is selected.
        static_cast<TimeChipButton*>(chip)->setSelected(chipID == m.categoryID());
    }

    m_save->setText(m.isSaving() ? QStringLiteral("保存中…") : QStringLiteral("保存"));
    m_save->setEnabled(m.canSave());
    if (m_delete)
        m_delete->setEnabled(!m.isSaving());
    // A question answered before may still wait for its deletion.
    if (m.isConfirmingDelete() && (!m_question || !m_question->isVisible()))
        showDeleteQuestion();
}

void TimeEntryEditor::showDeleteQuestion()
{
    // The callbacks hold a QPointer because the box may answer after the model has gone; the
    // answer is then dropped. Otherwise confirmDelete() leads through finished() to finish(),
    // which closes the editor.
    QPointer<TimeEntryEditorModel> model(m_model);
    QMessageBox* box = askToDelete(
        this, QStringLiteral("删除这条时间记录？"), QStringLiteral("删除这条时间记录？"),
        [model] {
            if (model)
                model->confirmDelete();
        },
        [model] {
            if (model)
                model->cancelDelete();
        });
    box->setObjectName(QStringLiteral("deleteQuestion"));
    m_question = box;
}

// The callback runs before accept(), while the dialog is still open. An editor made by present()
// is deleted as a result of the closing.
void TimeEntryEditor::finish()
{
    if (m_onDone)
        m_onDone();
    accept();
}

void TimeEntryEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as when a minimised window is
    // restored. Prefilling then would overwrite what the user has typed; a show from code does
    // prefill again.
    if (!event->spontaneous())
        m_model->prefill();
}

} // namespace kovalt
