// SPDX-License-Identifier: MIT
// A section's load-status row (the error with "重试", else "加载中…", else hidden) and the grey
// empty box of a list.
#pragma once
#include "app/kit/cards/TintedPanel.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/page/TimeStatusBannerModel.h"
#include "app/kit/theme/Theme.h"

#include <QWidget>
#include <optional>

namespace kovalt {

//! A grey box with a title and a wrapped line: the empty state of a review list.
TintedPanel* timeEmptyBox(const QString& title, const QString& line, const char* objectName);

//! The time and body screens' load-status row: the section banner in their look, fed with a
//! loading flag and an error.
class TimeStatusBanner : public SectionStatusBanner {
    Q_OBJECT
public:
    explicit TimeStatusBanner(QWidget* parent = nullptr);
    void setState(bool isLoading, const std::optional<QString>& error);
    TimeStatusForm form() const;
};

} // namespace kovalt
