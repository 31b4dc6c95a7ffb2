// SPDX-License-Identifier: MIT
#include "app/finance/search/FinanceSearchFilters.h"

#include "app/kit/text/ChineseDates.h"
#include "app/kit/text/Tags.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/theme/Paint.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QValidator>

namespace kovalt {

namespace {

//! Takes only what may become a bound: "nan" or "abc" never enters the field, so the header never
//! says a filter is set that sets nothing.
class AmountTyping final : public QValidator {
public:
    using QValidator::QValidator;
    // `Intermediate` is never returned, so a refused keystroke leaves the field as it was.
    // `isAmountTyping` therefore has to accept every step on the way to an amount, not just the
    // finished one: typing 12.5 passes through "1", "12" and "12.".
    State validate(QString& input, int&) const override
    {
        return search::isAmountTyping(input) ? Acceptable : Invalid;
    }
};

constexpr int kLabelWidth = 36; // the row labels line up their controls

// The fixed width is for labels that begin a row or a picker; the dash between the amounts and the
// date labels pass false and take their natural width.
KitLabel* searchFilterLabel(const QString& text, bool fixedWidth = true)
{
    auto* label = new KitLabel(text, Fonts::ui(ds::fontSmall), DSColor::gray500);
    if (fixedWidth)
        label->setFixedWidth(kLabelWidth);
    return label;
}

// "No choice" is stored as an invalid `QVariant`, while an empty string makes a valid one. This
// keeps a choice whose value is the empty text apart from the entry that filters nothing.
QVariant choiceData(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant();
}

// The inverse of `choiceData`, testing validity and not emptiness: an invalid variant gives
// `nullopt`, a stored "" comes back as "".
std::optional<QString> choiceValue(const QVariant& data)
{
    return data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt;
}

} // namespace

// Each control writes its change straight to the model, and `refresh` carries the model's state
// back into the controls. The two directions must not feed each other, so `refresh` blocks
// signals, or relies on ones that only user input sends. `buildDates` and `buildSort` have to run
// before the closing `refresh`, which touches the widgets they create. The model must outlive this
// panel.
FinanceSearchFilters::FinanceSearchFilters(FinanceSearchModel& model, QWidget* parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("searchFilters"));
    auto* column = new QVBoxLayout(this);
    // Desktop controls stand taller than the design's: closer rows keep the panel within its
    // 160-pixel limit while the date range is off.
    column->setContentsMargins(0, ds::spacingTight, 0, ds::spacingTight);
    column->setSpacing(ds::spacingMedium);

    // A plain `QBoxLayout`, because `refresh` turns its direction for the compact width.
    m_pickers = new QBoxLayout(QBoxLayout::LeftToRight);
    m_category = addPicker(m_pickers, QStringLiteral("类别"), "categoryPicker");
    m_spender = addPicker(m_pickers, QStringLiteral("归属"), "spenderPicker");
    m_currency = addPicker(m_pickers, QStringLiteral("币种"), "currencyPicker");
    // This signal also fires when code changes the index, and the three connections are made while
    // the pickers are still empty. It is the blocker in `fillPicker` that keeps the first filling
    // from overwriting the model's picks.
    connect(m_category, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_model.setPickedCategory(choiceValue(m_category->itemData(i))); });
    connect(m_spender, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_model.setPickedSpender(choiceValue(m_spender->itemData(i))); });
    connect(m_currency, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_model.setPickedCurrency(choiceValue(m_currency->itemData(i))); });
    column->addLayout(m_pickers);

    auto* amounts = new QHBoxLayout;
    amounts->setSpacing(ds::spacingSmall);
    amounts->addWidget(searchFilterLabel(QStringLiteral("金额")));
    const auto amountField = [this, amounts](const QString& placeholder, const char* name) {
        auto* field = new QLineEdit;
        field->setValidator(new AmountTyping(field));
        field->setObjectName(QString::fromLatin1(name));
        field->setPlaceholderText(placeholder);
        field->setAccessibleName(placeholder);
        field->setFont(Fonts::ui(ds::fontBody));
        amounts->addWidget(field, 1);
        return field;
    };
    // `amountField` appends to the row as it creates the field, so the order of these calls is the
    // order on screen: minimum, dash, maximum.
    m_min = amountField(QStringLiteral("最小"), "minAmountField");
    KitLabel* dash = searchFilterLabel(QStringLiteral("–"), false);
    dash->setColor(DSColor::gray400);
    amounts->addWidget(dash);
    m_max = amountField(QStringLiteral("最大"), "maxAmountField");
    // `textEdited` reports typing but not `setText`, so `refresh` can write these two fields
    // without a signal blocker.
    connect(m_min, &QLineEdit::textEdited, &m_model, &FinanceSearchModel::setMinAmount);
    connect(m_max, &QLineEdit::textEdited, &m_model, &FinanceSearchModel::setMaxAmount);
    column->addLayout(amounts);

    column->addWidget(buildDates());
    column->addWidget(buildSort());
    refresh();
}

QComboBox* FinanceSearchFilters::addPicker(QBoxLayout* row, const QString& label, const char* name)
{
    auto* line = new QHBoxLayout;
    line->setSpacing(ds::spacingCompact);
    line->addWidget(searchFilterLabel(label));
    auto* picker = new QComboBox;
    picker->setObjectName(QString::fromLatin1(name));
    picker->setAccessibleName(label);
    picker->setFont(Fonts::ui(ds::fontSmall));
    picker->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The width comes from the minimum length of four characters and not from the longest entry,
    // so a long category name cannot push the panel wider.
    picker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    picker->setMinimumContentsLength(4);
    line->addWidget(picker, 1);
    row->addLayout(line, 1);
    return picker;
}

QWidget* FinanceSearchFilters::buildDates()
{
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ds::spacingCompact);
    m_rangeToggle = new QCheckBox(QStringLiteral("日期范围"));
    m_rangeToggle->setObjectName(QStringLiteral("dateRangeToggle"));
    m_rangeToggle->setFont(Fonts::ui(ds::fontSmall));
    connect(m_rangeToggle, &QCheckBox::toggled, &m_model, [this](bool on) {
        // `change` lives until the end of the lambda and so spans the setter call. A `refresh`
        // that runs within that call finds the curve through `AnimatedChange::current()`; created
        // after the setter, it would come too late.
        const AnimatedChange change(MotionCurve::easeInOut(0.18));
        m_model.setDateRangeEnabled(on);
    });
    column->addWidget(m_rangeToggle);

    m_dates = new QWidget;
    // Must exist before `datePicker` runs, since each call adds its line to this row.
    m_dateRow = new QBoxLayout(QBoxLayout::LeftToRight, m_dates);
    m_dateRow->setContentsMargins(0, 0, 0, 0);
    const auto datePicker = [this](const QString& label, const char* name) {
        auto* line = new QHBoxLayout;
        line->setSpacing(ds::spacingCompact);
        line->addWidget(searchFilterLabel(label, false));
        auto* edit = new QDateEdit;
        edit->setObjectName(QString::fromLatin1(name));
        edit->setAccessibleName(label);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        useChineseDates(*edit);
        edit->setFont(Fonts::ui(ds::fontSmall));
        line->addWidget(edit);
        line->addStretch(1);
        m_dateRow->addLayout(line);
        return edit;
    };
    m_start = datePicker(QStringLiteral("开始"), "startDateEdit");
    m_end = datePicker(QStringLiteral("结束"), "endDateEdit");
    // `dateChanged` also fires on `setDate`. Until the first `refresh` the edits hold Qt's default
    // date, which never reaches the model because `refresh` replaces it with signals blocked.
    connect(m_start, &QDateEdit::dateChanged, &m_model, &FinanceSearchModel::setStartDate);
    connect(m_end, &QDateEdit::dateChanged, &m_model, &FinanceSearchModel::setEndDate);
    column->addWidget(m_dates);
    // The dates start out hidden; from then on `refresh` shows or hides them through
    // `m_datesReveal`.
    m_dates->hide();
    m_datesReveal = new Reveal(m_dates);
    return section;
}

// Builds two controls for one setting, segments for the wide layout and a menu for the compact
// one. Both take their entries from `kTxSortModes` with the mode's number as value, and `refresh`
// shows one of them at a time.
QWidget* FinanceSearchFilters::buildSort()
{
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(ds::spacingSmall);
    line->addWidget(searchFilterLabel(QStringLiteral("排序")));
    std::vector<SegmentedPill::Option> options;
    m_sortMenu = new QComboBox;
    m_sortMenu->setObjectName(QStringLiteral("sortMenu"));
    m_sortMenu->setAccessibleName(QStringLiteral("排序"));
    m_sortMenu->setFont(Fonts::ui(ds::fontSmall));
    for (const TxSortMode mode : kTxSortModes) {
        options.push_back({label(mode), int(mode)});
        m_sortMenu->addItem(label(mode), int(mode));
    }
    m_sortSegments = new SegmentedPill(std::move(options), int(m_model.sortMode()));
    m_sortSegments->setObjectName(QStringLiteral("sortPicker"));
    m_sortSegments->setAccessibleName(QStringLiteral("排序"));
    m_sortSegments->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_sortSegments, &SegmentedPill::selectionChanged, this,
            [this](const QVariant& value) { m_model.setSortMode(TxSortMode(value.toInt())); });
    // Connected only after the menu is filled. The first item added to an empty combo box becomes
    // current and emits this signal, which would replace the model's sort mode with the first one
    // in the list.
    connect(m_sortMenu, &QComboBox::currentIndexChanged, this,
            [this](int i) { m_model.setSortMode(TxSortMode(m_sortMenu->itemData(i).toInt())); });
    line->addWidget(m_sortSegments, 1);
    line->addWidget(m_sortMenu);
    line->addStretch(0); // takes the room only when the menu shows (compact), keeping it leading
    return row;
}

// Rebuilds the items only when a label or a value differs, then selects the entry for `picked`. If
// `findData` finds no entry it returns -1, and max(0, -1) selects the first one.
void FinanceSearchFilters::fillPicker(QComboBox* picker, const std::vector<search::Choice>& choices,
                                      const std::optional<QString>& picked)
{
    // Clearing the picker makes its index -1, whose data is invalid. Unblocked, that would reach
    // the model as `nullopt` and drop the user's filter during a mere refill.
    const QSignalBlocker quiet(picker);
    bool same = picker->count() == int(choices.size());
    // The loop runs only while `same` holds, so a differing count skips it and `choices` is never
    // read past its end.
    for (int i = 0; same && i < picker->count(); ++i)
        same = picker->itemText(i) == choices[std::size_t(i)].label && choiceValue(picker->itemData(i)) == choices[std::size_t(i)].value;
    if (!same) {
        picker->clear();
        for (const search::Choice& c : choices)
            picker->addItem(c.label, choiceData(c.value));
    }
    // A picked value the list no longer offers shows as "全部" while it stays set.
    picker->setCurrentIndex(std::max(0, picker->findData(choiceData(picked))));
}

// Copies the model's whole state into the controls and can run at any time after construction. A
// control added here needs the same care as the others: its signal must be blocked or must not
// fire on changes made by code.
void FinanceSearchFilters::refresh()
{
    const bool compact = m_model.isCompact();
    m_pickers->setDirection(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_pickers->setSpacing(compact ? ds::spacingSmall : ds::spacing);
    m_dateRow->setDirection(compact ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    m_dateRow->setSpacing(compact ? ds::spacingTight : ds::spacing);
    m_sortSegments->setVisible(!compact);
    m_sortMenu->setVisible(compact);

    fillPicker(m_category, m_model.categoryChoices(), m_model.pickedCategory());
    fillPicker(m_spender, search::spenderChoices(), m_model.pickedSpender());
    fillPicker(m_currency, m_model.currencyChoices(), m_model.pickedCurrency());
    // `setText` moves the cursor to the end. Without the comparison, someone typing in the middle
    // of an amount would lose their place whenever the model already holds the same text.
    if (m_min->text() != m_model.minAmount())
        m_min->setText(m_model.minAmount());
    if (m_max->text() != m_model.maxAmount())
        m_max->setText(m_model.maxAmount());
    {
        // These three signals also fire on changes made by code. An unblocked `setChecked` would
        // run the toggle's handler and start an animated change that no user asked for.
        const QSignalBlocker quietToggle(m_rangeToggle);
        const QSignalBlocker quietStart(m_start);
        const QSignalBlocker quietEnd(m_end);
        m_rangeToggle->setChecked(m_model.dateRangeEnabled());
        m_start->setDate(m_model.startDate());
        m_end->setDate(m_model.endDate());
    }
    // Only the switch's own change moves; off screen nobody sees it.
    const MotionCurve* animated = isVisible() ? AnimatedChange::current() : nullptr;
    // A refresh outside any `AnimatedChange`, or on a panel that is not visible, has a null
    // pointer here and passes a default `MotionCurve`.
    m_datesReveal->setShown(m_model.dateRangeEnabled(), animated ? *animated : MotionCurve{});
    {
        const QSignalBlocker quietSegments(m_sortSegments);
        const QSignalBlocker quietMenu(m_sortMenu);
        // The hidden control is updated too, so a switch between the wide and the compact layout
        // shows the current mode at once.
        m_sortSegments->setSelection(int(m_model.sortMode()));
        m_sortMenu->setCurrentIndex(m_sortMenu->findData(int(m_model.sortMode())));
    }
}

} // namespace kovalt
