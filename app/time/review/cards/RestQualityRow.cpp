// SPDX-License-Identifier: MIT
#include "app/time/review/cards/RestQualityRow.h"

#include "app/kit/buttons/Buttons.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Theme.h"
#include "app/time/review/cards/RestQualityRowModel.h"
#include "app/time/review/cards/TimeCardButtons.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kovalt {

namespace {

// The answer's colour and its fill opacity.
std::pair<const DynamicColor*, double> restAnswerTint(const QString& value)
{
    // Shows a button for each rest-quality answer, a skip button, a spinner and an error line, all
    // driven by a RestQualityRowModel that the row refers to but does not own. Clicks go to the
    // model, and its changed signal comes back to refresh(), which sets the widgets from the
    // model's state. The constructor builds the widgets once and ends with a refresh() to apply
    // the starting state. The model has to stay alive as long as the row can still use it.
    if (value == QLatin1String("active"))
        return {&DSColor::success, 0.15};
    // Any value other than "active" gets this tint, not just "lost".
    return {&DSColor::expense, 0.12};
}

} // namespace

RestQualityRow::RestQualityRow(RestQualityRowModel& model, QWidget* parent)
    : QWidget(parent), m_model(model), m_spinner(new Spinner(16)),
      m_error(uiLabel(QString(), ds::fontCaption, DSColor::expense, this))
{
    setObjectName(QStringLiteral("restQualityRow"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(ds::spacingTight);
    column->addWidget(uiLabel(QStringLiteral("这段放松……"), ds::fontSmall, DSColor::gray400, this));

    auto* row = new QHBoxLayout;
    row->setSpacing(ds::spacingSmall);
    for (const RestQualityAnswer& answer : RestQualityAnswer::all()) {
        const auto tint = restAnswerTint(answer.value);
        // The face keeps the address of the colour and calls it on each evaluation, so it does not
        // freeze the value the colour had when the button was made.
        auto face = [color = tint.first, opacity = tint.second, symbol = answer.symbol] {
            return CapsuleFace{withAlpha((*color)(), opacity), (*color)(), std::nullopt, symbol};
        };
        auto* button = timeCapsule(answer.label, face, QSize(ds::spacing, ds::spacingCompact), this);
        button->setObjectName(QStringLiteral("restQuality_") + answer.value + QStringLiteral("Button"));
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The answer is captured by value, so the click handler does not depend on the loop's
        // reference.
        connect(button, &QAbstractButton::clicked, this, [this, answer] { m_model.answer(answer); });
        row->addWidget(button);
        m_answers.push_back(button);
    }
    // The skip button is not added to m_answers, so refresh() leaves it enabled while an answer is
    // out.
    auto* skip = DSButton::ghost(QStringLiteral("跳过"), DSColor::gray400, this);
    skip->setObjectName(QStringLiteral("restQualitySkipButton"));
    connect(skip, &QAbstractButton::clicked, this, [this] { m_model.skip(); });
    row->addWidget(skip);
    row->addWidget(m_spinner);
    row->addStretch(1);
    column->addLayout(row);

    m_error->setObjectName(QStringLiteral("restQualityErrorLabel"));
    m_error->setWordWrap(true);
    column->addWidget(m_error);
    // With the row as receiver, the connection ends when the row is destroyed, so a model that
    // lives longer does not call into it.
    connect(&m_model, &RestQualityRowModel::changed, this, &RestQualityRow::refresh);
    refresh();
}

void RestQualityRow::refresh()
{
    for (QAbstractButton* button : m_answers)
        button->setEnabled(!m_model.isWorking());
    m_spinner->setVisible(m_model.isWorking());
    m_error->setText(m_model.errorMessage().value_or(QString()));
    // A hidden label takes no room in the column, whereas an empty visible one could still leave a
    // gap.
    m_error->setVisible(m_model.errorMessage().has_value());
}

} // namespace kovalt
