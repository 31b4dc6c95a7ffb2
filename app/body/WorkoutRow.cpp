// SPDX-License-Identifier: MIT
#include "app/body/WorkoutRow.h"

#include "app/body/BodyPalette.h"
#include "app/body/BodyWidgets.h"
#include "app/kit/Fonts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kovalt {
namespace {
constexpr int kWorkoutBadge = 36;
constexpr int kWorkoutIntensityDot = 7;
constexpr int kWorkoutTypeToDetail = 3;

const DynamicColor& intensityColor(WorkoutIntensity level)
{
    switch (level) {
    case WorkoutIntensity::Low: return DSColor::success;
    case WorkoutIntensity::Medium: return DSColor::warning;
    case WorkoutIntensity::High: return DSColor::expense;
    }
    return DSColor::warning;
}
} // namespace

WorkoutRow::WorkoutRow(const FitnessEntry& entry, std::function<void()> onTap, QWidget* parent)
    : PlainRowButton(parent)
{
    setObjectName(QStringLiteral("workoutRow"));
    setAccessibleName(entry.workout_type);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, ds::spacingCompact, 0, ds::spacingCompact);
    row->setSpacing(ds::spacing);
    m_icon = new TintBadge(kWorkoutBadge, -1, BodyPalette::exercise(), 0.14, icon(entry.workout_type), ds::fontCallout);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);

    auto* text = new QVBoxLayout;
    text->setSpacing(kWorkoutTypeToDetail);
    auto* type = new FittedText(entry.workout_type, ds::fontCallout, QFont::Normal, false, DSColor::gray900);
    type->setObjectName(QStringLiteral("workoutType"));
    text->addWidget(type);
    m_detail = new QWidget;
    auto* detail = new QHBoxLayout(m_detail);
    detail->setContentsMargins(0, 0, 0, 0);
    detail->setSpacing(ds::spacingSmall);
    for (const QString& part : workoutDetails(entry))
        detail->addWidget(new KitLabel(part, Fonts::figures(ds::fontCaption), DSColor::gray400));
    detail->addStretch(1);
    text->addWidget(m_detail);
    row->addLayout(text, 1);

    if (const std::optional<WorkoutIntensity> level = entry.intensityType()) {
        m_intensity = new QWidget;
        m_intensity->setObjectName(QStringLiteral("workoutIntensity"));
        auto* badge = new QHBoxLayout(m_intensity);
        badge->setContentsMargins(0, 0, 0, 0);
        badge->setSpacing(ds::spacingTight);
        m_dot = new TintBadge(kWorkoutIntensityDot, -1, intensityColor(*level), 1.0);
        m_intensityLabel = new KitLabel(displayName(*level), Fonts::ui(ds::fontCaption), DSColor::gray500);
        badge->addWidget(m_dot, 0, Qt::AlignVCenter);
        badge->addWidget(m_intensityLabel, 0, Qt::AlignVCenter);
        row->addWidget(m_intensity, 0, Qt::AlignVCenter);
    }
    if (onTap) {
        m_chevron = new SymbolLabel(QStringLiteral("chevron.right"), ds::fontCaption, DSColor::gray300);
        row->addWidget(m_chevron, 0, Qt::AlignVCenter);
        connect(this, &QAbstractButton::clicked, this, [run = std::move(onTap)] { run(); });
    } else {
        setCursor(Qt::ArrowCursor);
        setFocusPolicy(Qt::NoFocus);
    }
    // The whole row takes the presses, the space between its parts included.
    for (QWidget* child : findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
}

QStringList WorkoutRow::details() const
{
    QStringList parts;
    for (const KitLabel* label : m_detail->findChildren<KitLabel*>(Qt::FindDirectChildrenOnly))
        parts << label->text();
    return parts;
}

} // namespace kovalt
