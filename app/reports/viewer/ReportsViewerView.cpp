// SPDX-License-Identifier: MIT
#include "app/reports/viewer/ReportsViewerView.h"

#include "app/kit/AccountWidgets.h"
#include "app/kit/BasicWidgets.h"
#include "app/kit/Buttons.h"
#include "app/kit/ChineseDates.h"
#include "app/kit/Fonts.h"
#include "app/kit/HtmlView.h"
#include "app/kit/Paint.h"
#include "app/kit/RangePill.h"
#include "app/kit/SectionStatus.h"
#include "app/kit/Tags.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kovalt {

namespace {

constexpr int kPeriodPickerMaxWidth = 320;
constexpr int kErrorSymbolSize = 32;
constexpr int kLargeSpinnerSide = 32;

//! A column centred in its area.
QVBoxLayout* centredColumn(QWidget* area, int spacing)
{
    auto* column = new QVBoxLayout(area);
    column->setContentsMargins(ds::marginEmpty);
    column->setSpacing(spacing);
    column->addStretch(1);
    return column;
}

QDateEdit* dayPicker(const QString& name, const QString& accessibleName)
{
    auto* picker = new QDateEdit;
    picker->setObjectName(name);
    picker->setAccessibleName(accessibleName);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Any day, past or future, far ones included.
    picker->setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
    useChineseDates(*picker);
    return picker;
}

} // namespace

ReportsViewerView::ReportsViewerView(ReportsStore& store, const QString& initialPeriod, const Clock& clock,
                                     const QTimeZone& zone, QWidget* parent)
    : QWidget(parent), m_model(store, initialPeriod, clock, zone)
{
    setObjectName(QStringLiteral("reportsViewerView"));
    fillWithWindowBackground(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ds::spacingNone);
    layout->addWidget(makeHeader());

    m_content = new QStackedWidget;
    m_content->setObjectName(QStringLiteral("reportsContent"));
    m_html = new HtmlView;
    m_html->setObjectName(QStringLiteral("reportsHtmlView"));
    m_content->addWidget(m_html);
    m_content->addWidget(makeErrorView());
    m_cold = new QWidget;
    m_cold->setObjectName(QStringLiteral("reportsColdSpinner"));
    {
        QVBoxLayout* column = centredColumn(m_cold, ds::spacing);
        column->addWidget(new Spinner(kLargeSpinnerSide), 0, Qt::AlignHCenter);
        column->addStretch(1);
    }
    m_content->addWidget(m_cold);
    m_idle = new QWidget;
    m_idle->setObjectName(QStringLiteral("reportsIdleView"));
    {
        QVBoxLayout* column = centredColumn(m_idle, ds::spacing);
        column->addWidget(new KitLabel(QStringLiteral("…"), Fonts::ui(ds::fontBody), DSColor::gray900), 0,
                          Qt::AlignHCenter);
        column->addStretch(1);
    }
    m_content->addWidget(m_idle);
    layout->addWidget(m_content, 1);

    connect(&m_model, &ReportsViewerModel::changed, this, &ReportsViewerView::sync);
    sync();
}

QWidget* ReportsViewerView::makeHeader()
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("reportsHeader"));
    auto* rows = new QVBoxLayout(header);
    rows->setContentsMargins(ds::spacingLarge, ds::spacing, ds::spacingLarge, ds::spacingSmall);
    rows->setSpacing(ds::spacingSmall);

    auto* first = new QHBoxLayout;
    first->setSpacing(ds::spacing);
    m_periods = new SegmentedPill({{QStringLiteral("日"), ReportPeriod::daily},
                                   {QStringLiteral("周"), ReportPeriod::weekly},
                                   {QStringLiteral("月"), ReportPeriod::monthly},
                                   {QStringLiteral("自定义"), ReportPeriod::custom}},
                                  ReportPeriod::daily);
    m_periods->setObjectName(QStringLiteral("reportsPeriodPicker"));
    m_periods->setAccessibleName(QStringLiteral("周期"));
    m_periods->setMaximumWidth(kPeriodPickerMaxWidth);
    connect(m_periods, &SegmentedPill::selectionChanged, this,
            [this](const QVariant& value) { m_model.setPeriod(value.toString()); });
    first->addWidget(m_periods, 1);
    first->addStretch(1);
    m_refreshing = new QWidget;
    m_refreshing->setObjectName(QStringLiteral("reportsRefreshSpinner"));
    {
        auto* box = new QHBoxLayout(m_refreshing);
        box->setContentsMargins(0, 0, ds::spacingTight, 0);
        box->addWidget(new Spinner);
    }
    first->addWidget(m_refreshing);
    m_regenerate = new login::SymbolButton(QStringLiteral("arrow.clockwise"), ds::fontFootnote, DSColor::indigo);
    m_regenerate->setObjectName(QStringLiteral("reportsRegenerateButton"));
    m_regenerate->setToolTip(QStringLiteral("强制重新生成"));
    m_regenerate->setAccessibleName(QStringLiteral("强制重新生成"));
    m_regenerate->setFocusPolicy(Qt::StrongFocus);
    connect(m_regenerate, &QAbstractButton::clicked, this, [this] { m_model.regenerate(); });
    first->addWidget(m_regenerate);
    rows->addLayout(first);

    // The range row of a custom period: three chips, then the two days.
    m_customRow = new QWidget;
    m_customRow->setObjectName(QStringLiteral("reportsCustomRow"));
    auto* custom = new QHBoxLayout(m_customRow);
    custom->setContentsMargins(0, 0, 0, 0);
    custom->setSpacing(ds::spacingCompact);
    for (const int days : ReportsViewerModel::presets) {
        auto* chip = new RangePill(QStringLiteral("近 %1 天").arg(days), false, RangePill::Look::chip());
        chip->setObjectName(QStringLiteral("reportsChip%1").arg(days));
        connect(chip, &QAbstractButton::clicked, this, [this, days] { m_model.choosePreset(days); });
        m_chips.push_back(chip);
        custom->addWidget(chip);
    }
    custom->addSpacing(ds::spacingSmall);
    auto* days = new QHBoxLayout;
    days->setSpacing(ds::spacingTight);
    m_start = dayPicker(QStringLiteral("reportsCustomStart"), QStringLiteral("开始"));
    m_end = dayPicker(QStringLiteral("reportsCustomEnd"), QStringLiteral("结束"));
    connect(m_start, &QDateEdit::dateChanged, this, [this](const QDate& day) { m_model.setCustomStart(day); });
    connect(m_end, &QDateEdit::dateChanged, this, [this](const QDate& day) { m_model.setCustomEnd(day); });
    days->addWidget(m_start);
    days->addWidget(new KitLabel(QStringLiteral("→"), Fonts::ui(ds::fontBody), DSColor::gray500));
    days->addWidget(m_end);
    custom->addLayout(days);

    auto* second = new QHBoxLayout;
    second->setSpacing(ds::spacingSmall);
    second->addWidget(m_customRow);
    second->addStretch(1);
    rows->addLayout(second);
    return header;
}

QWidget* ReportsViewerView::makeErrorView()
{
    m_error = new QWidget;
    m_error->setObjectName(QStringLiteral("reportsErrorView"));
    QVBoxLayout* column = centredColumn(m_error, ds::spacing);
    column->addWidget(new SymbolLabel(QStringLiteral("exclamationmark.triangle"), kErrorSymbolSize,
                                      DynamicColor(withAlpha(DSColor::expense.light(), 0.7),
                                                   withAlpha(DSColor::expense.dark(), 0.7))),
                      0, Qt::AlignHCenter);
    column->addWidget(new KitLabel(QStringLiteral("加载报告失败"), Fonts::ui(ds::fontCallout, QFont::Medium),
                                   DSColor::gray900),
                      0, Qt::AlignHCenter);
    m_errorMessage = new KitLabel(QString(), Fonts::ui(ds::fontSmall), DSColor::gray500);
    m_errorMessage->setObjectName(QStringLiteral("reportsErrorMessage"));
    m_errorMessage->setAlignment(Qt::AlignHCenter);
    m_errorMessage->setWordWrap(true);
    column->addWidget(m_errorMessage);
    m_retry = DSButton::primary(QStringLiteral("重试"));
    m_retry->setObjectName(QStringLiteral("reportsRetryButton"));
    connect(m_retry, &QAbstractButton::clicked, this, [this] { m_model.retry(); });
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return m_error;
}

QWidget* ReportsViewerView::content() const
{
    return m_content->currentWidget();
}

void ReportsViewerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model.appear();
}

void ReportsViewerView::sync()
{
    {
        const QSignalBlocker blocker(m_periods);
        m_periods->setSelection(m_model.period());
    }
    m_refreshing->setVisible(m_model.refreshing());
    m_customRow->setVisible(m_model.period() == ReportPeriod::custom);
    for (std::size_t i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setLit(m_model.customPreset() == ReportsViewerModel::presets[i]);
    for (auto [picker, day] : {std::pair{m_start, m_model.customStart()}, std::pair{m_end, m_model.customEnd()}}) {
        const QSignalBlocker blocker(picker);
        picker->setDate(day);
    }
    switch (m_model.content()) {
    case ReportsViewerModel::Content::Report:
        m_html->setHtml(*m_model.html());
        m_content->setCurrentWidget(m_html);
        break;
    case ReportsViewerModel::Content::Error:
        m_errorMessage->setText(*m_model.loadError());
        m_content->setCurrentWidget(m_error);
        break;
    case ReportsViewerModel::Content::ColdLoading:
        m_content->setCurrentWidget(m_cold);
        break;
    case ReportsViewerModel::Content::Idle:
        m_content->setCurrentWidget(m_idle);
        break;
    }
}

} // namespace kovalt
