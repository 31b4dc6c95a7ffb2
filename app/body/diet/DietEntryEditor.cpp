// SPDX-License-Identifier: MIT
#include "app/body/diet/DietEntryEditor.h"

#include "app/body/diet/DietEditorParts.h"
#include "app/kit/buttons/Buttons.h"
#include "app/kit/layout/TimeActionGrid.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/page/SheetKeyboard.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Paint.h"
#include "core/body/BodyStore.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kovalt {
namespace {

using NumberField = DietEntryEditorModel::NumberField;

// Builds the diet entry sheet once and from then on copies model state into it. Typing and clicks
// go into the model's setters; the model answers with its changed signal, and refresh writes the
// state back to the widgets. All builders must have run before the first refresh, which
// dereferences the pointers they store. The first show fills the sheet from its mode, and a draft,
// when one is given, is then laid over that. Saving, cancelling and Escape all end in done, which
// informs the model before the dialog closes.
constexpr int kInitialHeight = 680;
constexpr int kTitleGap = 3;
constexpr int kCloseSide = 30;
constexpr int kCloseSymbol = 12;
constexpr int kChipMinWidth = 118;
constexpr int kInputMinWidth = 210;
constexpr int kEstimateSpinner = 12;

// The fixed description of one nutrition input. The texts are plain UTF-16 pointers so that the
// table can be a compile-time constant. `required` only adds the label beside the name; the rule
// itself is enforced by the model when saving.
struct NumberCell {
    NumberField field;
    const char16_t* label;
    const char16_t* unit;
    const char16_t* placeholder;
    BodyRole accent;
    bool required;
};

// The order here is the order on screen, while the widget arrays are indexed by the enum's value.
// Each field therefore needs exactly one row: a missing one would leave null pointers that refresh
// dereferences.
constexpr std::array<NumberCell, 4> kNumberCells{{
    {NumberField::Calories, u"热量", u"kcal", u"必填", BodyRole::Intake, true},
    {NumberField::Protein, u"蛋白质", u"g", u"可选", BodyRole::Protein, false},
    {NumberField::Carb, u"碳水", u"g", u"可选", BodyRole::Carb, false},
    {NumberField::Fat, u"脂肪", u"g", u"可选", BodyRole::Fat, false},
}};

} // namespace

// The model is created before any widget because the builders read its texts and connect to it. As
// a child of the dialog it is destroyed with it.
DietEntryEditor::DietEntryEditor(BodyStore& store, DietEditorMode mode, BodyScreenContext context, QWidget* parent)
    : QDialog(parent), m_model(new DietEntryEditorModel(store, std::move(mode), std::move(context), this))
{
    setObjectName(QStringLiteral("dietEntryEditor"));
    setWindowTitle(m_model->title());
    setWindowModality(Qt::WindowModal);
    setFixedWidth(kWidth);
    setMinimumHeight(kMinimumHeight);
    // The width is fixed, so only the height can change: the sheet opens at 680 and can be dragged
    // down to 560.
    resize(kWidth, kInitialHeight);
    fillWithWindowBackground(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(ds::spacingNone);
    outer->addWidget(buildHeader());
    outer->addWidget(new Hairline(this));

    auto* scroll = scrollingPage();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(ds::marginPage);
    column->setSpacing(ds::spacingLarge);
    column->addWidget(
        new dieteditor::EditorSectionCard(QStringLiteral("食物"), QStringLiteral("fork.knife"), buildFoodCard()));
    column->addWidget(new dieteditor::EditorSectionCard(QStringLiteral("营养信息"), QStringLiteral("chart.bar.xaxis"),
                                                        buildNutritionCard()));
    column->addWidget(
        new dieteditor::EditorSectionCard(QStringLiteral("餐次"), QStringLiteral("clock"), buildMealCard()));
    // Takes up the spare height, so the cards keep their own heights at the top when the window is
    // taller than they are.
    column->addStretch(1);
    scroll->setWidget(content);
    // The stretch factor gives the scroll area the height that header and footer leave over; both
    // bars stay in place while the cards scroll.
    outer->addWidget(scroll, 1);

    outer->addWidget(new Hairline(this));
    outer->addWidget(buildFooter());

    connect(m_model, &DietEntryEditorModel::changed, this, &DietEntryEditor::refresh);
    // The model decides when the sheet closes: a save that fails validation does not emit
    // finished, so the sheet stays open with its message.
    connect(m_model, &DietEntryEditorModel::finished, this, &QDialog::accept);
    // Puts the widgets into their starting state before the first show. The dialog is not visible
    // yet, so nothing animates.
    refresh();
}

DietEntryEditor* DietEntryEditor::present(BodyStore& store, DietEditorMode mode, QWidget* parent,
                                          BodyScreenContext context)
{
    auto* editor = new DietEntryEditor(store, std::move(mode), std::move(context), parent);
    // The returned pointer is valid only until the sheet closes. A caller that keeps it longer
    // needs a guarded one such as QPointer.
    editor->setAttribute(Qt::WA_DeleteOnClose);
    // Shows the sheet and returns without waiting for it to close. The show event is handled
    // inside this call, so the sheet is already populated when present returns.
    editor->open();
    return editor;
}

DietEntryEditor* DietEntryEditor::present(BodyStore& store, const DietEditorDraft& draft, QWidget* parent,
                                          BodyScreenContext context)
{
    DietEntryEditor* editor = present(store, draft.mode, parent, std::move(context));
    // The sheet has been shown by now and filled from the draft's mode. Restoring has to come
    // after that, so that the draft's texts replace the stored entry's and not the other way
    // round.
    editor->model().restore(draft);
    return editor;
}

QWidget* DietEntryEditor::buildHeader()
{
    auto* bar = new dieteditor::Bar;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(ds::margins(ds::spacingSection, ds::spacingLarge));
    row->setSpacing(ds::spacingLarge);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(kTitleGap);
    m_title = new KitLabel(m_model->title(), Fonts::ui(ds::fontHeadline, QFont::DemiBold), DSColor::gray900);
    m_title->setObjectName(QStringLiteral("editorTitle"));
    // Empty for now: the subtitle contains the selected meal, so refresh sets it each time.
    m_subtitle = new KitLabel(QString(), Fonts::ui(ds::fontSmall), DSColor::gray500);
    m_subtitle->setObjectName(QStringLiteral("editorSubtitle"));
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    row->addLayout(titles);
    row->addStretch(1);
    m_close = DSButton::icon(QStringLiteral("xmark"), kCloseSide);
    m_close->setSymbolSize(kCloseSymbol);
    m_close->setObjectName(QStringLiteral("closeButton"));
    m_close->setAccessibleName(QStringLiteral("关闭"));
    connect(m_close, &QAbstractButton::clicked, this, &QDialog::reject);
    row->addWidget(m_close);
    return bar;
}

QLineEdit* DietEntryEditor::textField(const QString& placeholder, const QString& accessibleName)
{
    auto* field = new QLineEdit;
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(accessibleName);
    field->setFont(Fonts::ui(ds::fontCallout));
    return field;
}

QWidget* DietEntryEditor::buildFoodCard()
{
    auto* card = new QWidget;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ds::spacing);
    // Stacks a caption over its boxed field and appends the pair to the card. The FieldBox becomes
    // the field's parent, which textField leaves unset.
    const auto labelled = [&](const QString& label, QLineEdit* field) {
        auto* block = new QVBoxLayout;
        block->setSpacing(ds::spacingTight);
        block->addWidget(new KitLabel(label, Fonts::ui(ds::fontCaption), DSColor::gray400));
        block->addWidget(new dieteditor::FieldBox(field, DSColor::gray50));
        column->addLayout(block);
    };
    m_name = textField(QStringLiteral("白米饭、牛肉面"), QStringLiteral("名称"));
    m_name->setObjectName(QStringLiteral("nameField"));
    // textEdited fires for the user's edits only, unlike textChanged. The setText calls in refresh
    // therefore do not come back to the model as new input.
    connect(m_name, &QLineEdit::textEdited, m_model, &DietEntryEditorModel::setFoodName);
    labelled(QStringLiteral("名称"), m_name);
    m_quantity = textField(QStringLiteral("一碗、200g"), QStringLiteral("份量"));
    m_quantity->setObjectName(QStringLiteral("quantityField"));
    connect(m_quantity, &QLineEdit::textEdited, m_model, &DietEntryEditorModel::setQuantityDesc);
    labelled(QStringLiteral("份量"), m_quantity);
    return card;
}

QWidget* DietEntryEditor::buildNutritionCard()
{
    auto* card = new QWidget;
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ds::spacing);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(ds::spacingSmall);
    m_spinner = new Spinner(kEstimateSpinner);
    m_spinner->setObjectName(QStringLiteral("estimateSpinner"));
    actions->addWidget(m_spinner);
    m_estimate = DSButton::ghost(QStringLiteral("AI 估算"), DSColor::indigo);
    m_estimate->setObjectName(QStringLiteral("estimateButton"));
    connect(m_estimate, &QAbstractButton::clicked, m_model, &DietEntryEditorModel::startEstimate);
    actions->addWidget(m_estimate);
    m_manual = DSButton::ghost(QStringLiteral("手动填写"), DSColor::gray500);
    m_manual->setObjectName(QStringLiteral("manualButton"));
    m_manual->setSymbol(QStringLiteral("pencil"));
    connect(m_manual, &QAbstractButton::clicked, m_model, &DietEntryEditorModel::expandManual);
    actions->addWidget(m_manual);
    actions->addStretch(1);
    column->addLayout(actions);

    // Warning, hint and input grid are all built here, whatever the starting state. Their Reveals
    // fold them in and out later, so typed text survives while the grid is folded.
    m_warning = new QWidget;
    m_warning->setObjectName(QStringLiteral("estimateWarning"));
    auto* warning = new QHBoxLayout(m_warning);
    warning->setContentsMargins(0, 0, 0, 0);
    warning->setSpacing(ds::spacingCompact);
    warning->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle"), ds::fontSmall, DSColor::warning));
    auto* warningText = new KitLabel(DietEntryEditorModel::estimateUnavailableText(), Fonts::ui(ds::fontSmall),
                                     DSColor::warning);
    warningText->setWordWrap(true);
    warning->addWidget(warningText, 1);
    column->addWidget(m_warning);

    m_hint = new KitLabel(DietEntryEditorModel::hintText(), Fonts::ui(ds::fontSmall), DSColor::gray500);
    m_hint->setObjectName(QStringLiteral("estimateHint"));
    m_hint->setWordWrap(true);
    column->addWidget(m_hint);

    m_grid = new QWidget;
    m_grid->setObjectName(QStringLiteral("nutritionGrid"));
    auto* grid = new TimeActionGrid(kInputMinWidth, ds::spacing, m_grid);
    for (const NumberCell& cell : kNumberCells) {
        const auto index = std::size_t(cell.field);
        auto* surface = new dieteditor::CellSurface;
        auto* inner = new QVBoxLayout(surface);
        inner->setContentsMargins(ds::marginCard);
        inner->setSpacing(ds::spacingSmall);
        auto* header = new QHBoxLayout;
        header->setSpacing(ds::spacingSmall);
        header->addWidget(new dieteditor::Dot(cell.accent));
        const QString label = QString::fromUtf16(cell.label);
        header->addWidget(new KitLabel(label, Fonts::ui(ds::fontSmall, QFont::DemiBold), DSColor::gray700));
        if (cell.required)
            header->addWidget(new KitLabel(QStringLiteral("必填"), Fonts::ui(ds::fontCaption), DSColor::warning));
        header->addStretch(1);
        header->addWidget(new KitLabel(QString::fromUtf16(cell.unit), Fonts::ui(ds::fontCaption), DSColor::gray400));
        inner->addLayout(header);

        auto* field = new QLineEdit;
        field->setObjectName(QStringLiteral("numberField"));
        field->setPlaceholderText(QString::fromUtf16(cell.placeholder));
        field->setAccessibleName(label);
        field->setFont(Fonts::figures(ds::fontLarge, QFont::DemiBold));
        field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // One setter serves all four inputs, so the lambda copies the field's key. Passing the
        // model as the context object ends the connection when the model is destroyed.
        connect(field, &QLineEdit::textEdited, m_model,
                [model = m_model, which = cell.field](const QString& text) { model->setText(which, text); });
        m_numbers[index] = field;
        m_fieldBoxes[index] = new dieteditor::FieldBox(field, SystemColor::controlBackground);
        inner->addWidget(m_fieldBoxes[index]);

        // Each input has its own refusal label with a fixed text; refresh only switches its
        // visibility.
        m_refusals[index] = new KitLabel(invalidNumberText(), Fonts::ui(ds::fontCaption),
                                         DSColor::expense);
        m_refusals[index]->setObjectName(QStringLiteral("refusalLabel"));
        inner->addWidget(m_refusals[index]);
        grid->addWidget(surface);
    }
    column->addWidget(m_grid);
    // The inputs open, and the warning comes, over 0.2 s: each of their changes is animated.
    m_warningReveal = new Reveal(m_warning);
    m_hintReveal = new Reveal(m_hint);
    m_gridReveal = new Reveal(m_grid);
    return card;
}

QWidget* DietEntryEditor::buildMealCard()
{
    auto* card = new QWidget;
    auto* grid = new TimeActionGrid(kChipMinWidth, ds::spacingSmall, card);
    // Exclusive: pressing the selected chip leaves it selected.
    auto* group = new QButtonGroup(card);
    // Creation order sets the order in the grid, but the array slot comes from sortOrder. The four
    // meals must map to distinct slots 0 to 3, since mealChip looks them up the same way.
    for (Meal meal : {Meal::Breakfast, Meal::Lunch, Meal::Dinner, Meal::Snack}) {
        auto* chip = new dieteditor::MealChip(meal);
        chip->setObjectName(QStringLiteral("mealChip"));
        chip->setFont(Fonts::ui(ds::fontSmall, QFont::DemiBold));
        // Listens to clicked and not toggled, because setPicked also toggles chips when the model
        // changes and must not be taken for a user's pick.
        connect(chip, &QAbstractButton::clicked, m_model, [model = m_model, meal] { model->setSelectedMeal(meal); });
        m_chips[std::size_t(sortOrder(meal))] = chip;
        group->addButton(chip);
        grid->addWidget(chip);
    }
    return card;
}

QWidget* DietEntryEditor::buildFooter()
{
    auto* bar = new dieteditor::Bar;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(ds::margins(ds::spacingSection, ds::spacingLarge));
    row->setSpacing(ds::spacing);

    m_errorRow = new QWidget;
    m_errorRow->setObjectName(QStringLiteral("validationRow"));
    auto* error = new QHBoxLayout(m_errorRow);
    error->setContentsMargins(0, 0, 0, 0);
    error->setSpacing(ds::spacingCompact);
    // Aligned to the top so that the symbol stays beside the first line when the message wraps.
    error->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.circle"), ds::fontSmall, DSColor::expense),
                     0, Qt::AlignTop);
    m_error = new KitLabel(QString(), Fonts::ui(ds::fontSmall), DSColor::expense);
    m_error->setObjectName(QStringLiteral("validationLabel"));
    m_error->setWordWrap(true);
    error->addWidget(m_error, 1);
    row->addWidget(m_errorRow, 1);
    // A hidden error row takes no room in the layout; this stretch then keeps the buttons at the
    // right edge.
    row->addStretch(1);

    m_cancel = DSButton::secondary(QStringLiteral("取消"), ControlSize::Small);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancel, &QAbstractButton::clicked, this, &QDialog::reject);
    row->addWidget(m_cancel);
    m_save = DSButton::primary(QStringLiteral("保存"), ControlSize::Small);
    m_save->setObjectName(QStringLiteral("saveButton"));
    connect(m_save, &QAbstractButton::clicked, m_model, &DietEntryEditorModel::save);
    SheetKeyboard::setAction(m_save, SheetKeyboard::Action::Confirm);
    SheetKeyboard::setAction(m_cancel, SheetKeyboard::Action::Close);
    SheetKeyboard::setAction(m_close, SheetKeyboard::Action::Close);
    row->addWidget(m_save);
    return bar;
}

// Brings the widgets in line with the model. It runs for each changed signal, so also for each
// keystroke, and has to be harmless when little or nothing differs.
void DietEntryEditor::refresh()
{
    const DietEntryEditorModel& m = *m_model;
    m_subtitle->setText(m.subtitle());
    // QLineEdit::setText moves the cursor to the end and clears the undo history, so equal text is
    // left alone. Typing 5 after the 1 of "120" stores "1520" in the model; the field already
    // holds that, and the cursor stays behind the 5.
    const auto sync = [](QLineEdit* field, const QString& text) {
        if (field->text() != text)
            field->setText(text);
    };
    sync(m_name, m.foodName());
    sync(m_quantity, m.quantityDesc());

    m_estimate->setVisible(m.showsEstimateButton());
    // Both conditions are needed: the name can be cleared while an estimate is running, and then
    // the spinner has to go together with its button.
    m_spinner->setVisible(m.showsEstimateButton() && m.isEstimating());
    m_estimate->setEnabled(!m.isEstimating());
    const QString estimateText = m.isEstimating() ? QStringLiteral("AI 估算中…") : QStringLiteral("AI 估算");
    m_estimate->setText(estimateText);
    m_estimate->setAccessibleName(estimateText);
    m_estimate->setSymbol(m.isEstimating() ? QString() : QStringLiteral("sparkles"));
    m_estimate->setTint(m.isEstimating() ? DSColor::gray400 : DSColor::indigo);
    m_manual->setVisible(m.showsHint());
    // What the sheet shows when it opens is there at once.
    const bool moves = isVisible() && !m_populating;
    // 0.2 s once the sheet is open; the default curve is for the states set before it is shown or
    // while it is being populated.
    const MotionCurve fold = moves ? MotionCurve::easeInOut(0.2) : MotionCurve{};
    m_warningReveal->setShown(m.estimateUnavailable(), fold);
    // Hint and grid are strict opposites, so one folds away as the other opens. A new entry starts
    // with the hint; pressing the manual button swaps the two.
    m_hintReveal->setShown(m.showsHint(), fold);
    m_gridReveal->setShown(!m.showsHint(), fold);
    for (const NumberCell& cell : kNumberCells) {
        const auto index = std::size_t(cell.field);
        sync(m_numbers[index], m.text(cell.field));
        // Calories are marked here like the macros, although saving checks them by a rule of their
        // own.
        const bool refused = m.refused(cell.field);
        m_fieldBoxes[index]->setRefused(refused);
        m_refusals[index]->setVisible(refused);
    }
    // The chips share an exclusive group, in which Qt ignores unchecking the checked chip. Going
    // from breakfast to dinner, the first call leaves breakfast checked, and checking dinner later
    // in the loop releases it. The cast holds because buildMealCard stores nothing but MealChips.
    for (Meal meal : {Meal::Breakfast, Meal::Lunch, Meal::Dinner, Meal::Snack})
        static_cast<dieteditor::MealChip*>(mealChip(meal))
            ->setPicked(meal == m.selectedMeal(), moves ? MotionCurve::easeInOut(0.16) : MotionCurve{});

    m_errorRow->setVisible(m.validationError().has_value());
    // The row is hidden when there is no error, so the empty fallback text is not seen.
    m_error->setText(m.validationError().value_or(QString()));
    m_save->setEnabled(m.saveEnabled());
}

void DietEntryEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events can come again, for instance when a minimised window is restored. Populating a
    // second time would overwrite what the user has typed.
    if (!m_populated) {
        m_populated = true;
        // The dialog already counts as visible inside its show event. This flag is what keeps the
        // refresh triggered by populateIfEditing from animating, and it must be cleared right
        // after so that later changes do move.
        m_populating = true;
        m_model->populateIfEditing();
        m_populating = false;
    }
}

// accept, reject, Escape and the window's close button all pass through here, which makes it the
// one place to drop a running estimate. The model is told first, while the dialog is still open.
void DietEntryEditor::done(int result)
{
    m_model->dismiss();
    QDialog::done(result);
}

} // namespace kovalt
