// SPDX-License-Identifier: MIT
#include "app/kit/page/TimeStatusBanner.h"

#include "app/kit/cards/Cards.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kovalt {

// Adapts the general section banner to callers that have just a loading flag and an optional
// error. setState() packs the two into a LoadState, the base class chooses the row from it, and
// form() translates that row back, so it reports what the base decided. The empty box is built
// separately and shares no state with the banner.
TimeStatusBanner::TimeStatusBanner(QWidget* parent)
    : SectionStatusBanner(parent, Clock::system(), SectionStatusLook::time())
{
}

void TimeStatusBanner::setState(bool isLoading, const std::optional<QString>& error)
{
    // Starts from a fresh LoadState on each call, so nothing of the previous state carries over.
    LoadState state;
    state.isLoading = isLoading;
    state.errorMessage = error;
    SectionStatusBanner::setState(state);
}

TimeStatusForm TimeStatusBanner::form() const
{
    switch (row()) {
    case SectionStatusRow::Error:
        return TimeStatusForm::Error;
    case SectionStatusRow::Loading:
        return TimeStatusForm::Loading;
    case SectionStatusRow::Stale: // never: the time screens give no refresh time
    case SectionStatusRow::None:
        break;
    }
    return TimeStatusForm::None;
}

TintedPanel* timeEmptyBox(const QString& title, const QString& line, const char* objectName)
{
    // Has no parent yet: the caller has to put it into a layout or otherwise own it.
    auto* box = new TintedPanel;
    box->setObjectName(QString::fromLatin1(objectName));
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(ds::marginCard);
    stack->setSpacing(ds::spacingTight);
    stack->addWidget(new KitLabel(title, Fonts::ui(ds::fontCallout, QFont::Medium), DSColor::gray700));
    auto* detail = new KitLabel(line, Fonts::ui(ds::fontSmall), DSColor::gray400);
    detail->setWordWrap(true);
    stack->addWidget(detail);
    return box;
}

} // namespace kovalt
