// SPDX-License-Identifier: MIT
// A section's load-status row (the error with "重试", else "加载中…", else hidden), the tinted
// frame it is drawn on, and the grey empty box of a list.
#pragma once
#include "app/kit/BasicWidgets.h"
#include "app/kit/Theme.h"
#include "app/kit/TimeStatusBannerModel.h"

#include <QWidget>
#include <optional>

namespace kovalt {

class DSButton;
class KitLabel;
class Spinner;

//! A rounded tinted surface: `fill` at `fillOpacity`, and an optional hairline of `fill` at
//! `borderOpacity` (none when 0).
class TimeBannerFrame : public QWidget {
    Q_OBJECT
public:
    explicit TimeBannerFrame(QWidget* parent = nullptr);
    void setSurface(const DynamicColor& fill, double fillOpacity, double borderOpacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DynamicColor m_fill = DSColor::gray100;
    double m_fillOpacity = 1;
    double m_borderOpacity = 0;
};

//! A grey box with a title and a wrapped line: the empty state of a review list.
TimeBannerFrame* timeEmptyBox(const QString& title, const QString& line, const char* objectName);

//! The load-status row: the error with "重试", else "加载中…", else nothing (hidden).
class TimeStatusBanner : public TimeBannerFrame {
    Q_OBJECT
public:
    explicit TimeStatusBanner(QWidget* parent = nullptr);
    void setState(bool isLoading, const std::optional<QString>& error);
    TimeStatusForm form() const { return m_form; }

signals:
    void retry();

private:
    TimeStatusForm m_form = TimeStatusForm::None;
    SymbolLabel* m_icon;
    Spinner* m_spinner;
    KitLabel* m_text;
    DSButton* m_retry;
};

} // namespace kovalt
