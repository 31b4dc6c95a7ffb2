// SPDX-License-Identifier: MIT
#include "app/mail/workbench/MailReportView.h"

#include "app/kit/theme/Theme.h"
#include "app/mail/MailStates.h"
#include "app/mail/detail/MailDetailPane.h"
#include "app/mail/workbench/MailListPane.h"
#include "app/mail/workbench/MailWorkbenchModel.h"

#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kovalt {

namespace {

// Builds a splitter with the mail list beside a stacked detail column, both driven by one model. A
// selection change in the model runs showSelection, which passes the new id to the detail pane and
// picks which of the two stacked pages is visible. The outer view only hosts the splitter and asks
// the model to refresh when it is shown.
constexpr int kListMinWidth = 280;
constexpr int kListIdealWidth = 340;
constexpr int kListMaxWidth = 420;

} // namespace

MailWorkbenchMac::MailWorkbenchMac(MailStore& store, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), m_model(new mail::MailWorkbenchModel(store, this))
{
    setObjectName(QStringLiteral("mailWorkbench"));
    setChildrenCollapsible(false);
    setHandleWidth(1);
    fillWithWindowBackground(this);

    m_list = new MailListPane(*m_model);
    m_list->setMinimumWidth(kListMinWidth);
    m_list->setMaximumWidth(kListMaxWidth);
    addWidget(m_list);

    m_detail = new QStackedWidget;
    m_detail->setObjectName(QStringLiteral("mailDetailColumn"));
    m_emptyDetail = new MailEmptyDetail;
    m_detail->addWidget(m_emptyDetail);
    m_detailPane = new MailDetailPane(store);
    m_detail->addWidget(m_detailPane);
    addWidget(m_detail);
    // Extra width goes to the detail column, so the list keeps its width as the window grows.
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    setSizes({kListIdealWidth, kListIdealWidth});

    connect(m_model, &mail::MailWorkbenchModel::selectionChanged, this, &MailWorkbenchMac::showSelection);
    // The connection reports only later changes, so the first page is chosen here, once both pages
    // exist.
    showSelection();
}

void MailWorkbenchMac::showSelection()
{
    const std::optional<std::int64_t>& selected = m_model->selectedId();
    m_detailPane->setMailId(selected);
    m_detail->setCurrentWidget(selected ? static_cast<QWidget*>(m_detailPane) : m_emptyDetail);
}

MailReportView::MailReportView(MailStore& store, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mailReportView"));
    fillWithWindowBackground(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_workbench = new MailWorkbenchMac(store);
    column->addWidget(m_workbench);
}

void MailReportView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore from minimized, and
    // do not refresh.
    if (!event->spontaneous())
        m_workbench->model().refresh();
}

} // namespace kovalt
