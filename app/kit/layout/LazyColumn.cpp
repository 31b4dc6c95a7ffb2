// SPDX-License-Identifier: MIT
#include "app/kit/layout/LazyColumn.h"

#include "app/kit/theme/Paint.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace kovalt {

namespace {

//! A widget coming on screen posts the update that will paint it. Posted after the update that the
//! change replacing other widgets asked for, it would come once the page was painted and paint it
//! again: asked now, the one paint shows the new widgets.
void askPaintOfShown()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
}

//! A change of height reaches the scroll area over a pass for each layout it goes through.
constexpr int kLazyColumnLayoutPasses = 3;

//! Set while a widget is shown with the rows of its columns, which are built after the show.
bool g_showingWithRows = false;

} // namespace

LazyColumn::LazyColumn(std::size_t count, int spacing, int estimate, Build build, QWidget* parent)
    : QWidget(parent), m_rows(count, nullptr), m_spacing(spacing), m_estimate(estimate), m_build(std::move(build))
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

std::size_t LazyColumn::builtCount() const
{
    return std::size_t(std::count_if(m_rows.begin(), m_rows.end(), [](QWidget* row) { return row != nullptr; }));
}

void LazyColumn::setCount(std::size_t count)
{
    for (std::size_t i = count; i < m_rows.size(); ++i) {
        if (m_rows[i]) {
            m_rows[i]->hide();
            m_rows[i]->deleteLater();
        }
    }
    m_rows.resize(count, nullptr);
    m_heights.clear();
    arrange();
    updateGeometry();
    scheduleBuild();
}

void LazyColumn::setDivider(const DynamicColor& color, int margin)
{
    if (!m_divider)
        followTheme(this);
    m_divider = color;
    m_dividerMargin = margin;
    m_spacing = 1 + 2 * margin;
    m_heights.clear();
    arrange();
    updateGeometry();
    update();
}

void LazyColumn::paintEvent(QPaintEvent* event)
{
    if (!m_divider)
        return;
    QPainter painter(this);
    const QColor color = (*m_divider)();
    const QRect dirty = event->rect();
    const int w = width();
    int y = 0;
    for (std::size_t i = 0; i < m_rows.size() && y <= dirty.bottom(); ++i) {
        y += rowHeight(i, w);
        if (i + 1 < m_rows.size()) {
            const QRect line(0, y + m_dividerMargin, w, 1);
            if (dirty.intersects(line))
                painter.fillRect(line, color);
        }
        y += m_spacing;
    }
}

void LazyColumn::setBuildsOnlyInSight(bool only)
{
    if (only == m_onlyInSight)
        return;
    m_onlyInSight = only;
    if (!only)
        scheduleBuild();
}

int LazyColumn::rowHeight(std::size_t index, int width) const
{
    QWidget* row = m_rows[index];
    if (!row)
        return m_estimate;
    return row->hasHeightForWidth() ? row->heightForWidth(width) : row->sizeHint().height();
}

int LazyColumn::heightForWidth(int width) const
{
    // Asked again, at a few widths, by every layout above at each pass, while most columns of a
    // page are unchanged.
    return m_heights.height(width, [&] {
        int height = 0;
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            height += rowHeight(i, width) + (i > 0 ? m_spacing : 0);
        return height;
    });
}

QSize LazyColumn::sizeHint() const
{
    int width = 0;
    for (QWidget* row : m_rows)
        if (row)
            width = std::max(width, row->sizeHint().width());
    return {width, heightForWidth(width)};
}

QSize LazyColumn::minimumSizeHint() const
{
    int width = 0;
    for (QWidget* row : m_rows)
        if (row)
            width = std::max(width, row->minimumSizeHint().width());
    return {width, 0};
}

void LazyColumn::arrange()
{
    int y = 0;
    const int w = width();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const int height = rowHeight(i, w);
        if (m_rows[i])
            m_rows[i]->setGeometry(0, y, w, height);
        y += height + m_spacing;
    }
}

void LazyColumn::buildNearView()
{
    buildNearView({this});
}

void LazyColumn::buildNearView(const QList<LazyColumn*>& columns)
{
    QList<LazyColumn*> shown;
    for (LazyColumn* column : columns) {
        column->m_scheduled = false;
        if (column->isVisible())
            shown.push_back(column);
    }
    // Until the rows near the view are all there: each built row's real height moves the rows
    // below it. Settled now, the page is painted once with them, not again after each pass.
    bool built = false;
    for (;;) {
        // The layouts asked for run first (a column's new count, the rows above, a card added
        // above): before they have placed it, a column seems to be at the top, as tall as its
        // built rows, and would build the rows where it seems the view is.
        for (int pass = 0; pass < kLazyColumnLayoutPasses; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        bool builtNow = false;
        for (LazyColumn* column : shown)
            builtNow = column->buildPass() || builtNow;
        if (!builtNow)
            break;
        built = true;
        askPaintOfShown();
    }
    // The layouts may take more passes than were run: look again once they have settled.
    if (built)
        for (LazyColumn* column : shown)
            column->scheduleBuild();
}

void LazyColumn::showWithRows(QWidget* widget)
{
    {
        const QScopedValueRollback<bool> together(g_showingWithRows, true);
        widget->show();
    }
    buildNearView(widget->findChildren<LazyColumn*>());
    askPaintOfShown();
}

bool LazyColumn::buildPass()
{
    // The scroll area's view, in this column's coordinates and widened by its height both ways
    // (unless only the rows in sight are built); without a scroll area every row is near.
    QRect near(0, 0, width(), std::numeric_limits<int>::max() / 2);
    if (m_viewport) {
        const QRect view(mapFrom(m_viewport, QPoint(0, 0)), m_viewport->size());
        const int around = m_onlyInSight ? 0 : view.height();
        near = view.adjusted(0, -around, 0, around);
    }
    bool built = false;
    int y = 0;
    const int w = width();
    for (std::size_t i = 0; i < m_rows.size() && y <= near.bottom(); ++i) {
        if (!m_rows[i] && (m_inOrder || y + m_estimate >= near.top())) {
            QWidget* row = m_build(i);
            row->setParent(this);
            m_rows[i] = row;
            row->show();
            built = true;
        }
        y += rowHeight(i, w) + m_spacing;
    }
    if (built) {
        m_heights.clear();
        arrange();
        updateGeometry();
        emit rowsBuilt();
    }
    return built;
}

void LazyColumn::scheduleBuild()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] { buildNearView(); });
}

bool LazyColumn::event(QEvent* event)
{
    // A row asked for another size.
    if (event->type() == QEvent::LayoutRequest) {
        m_heights.clear();
        arrange();
        updateGeometry();
    }
    return QWidget::event(event);
}

void LazyColumn::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Hidden, the rows' changes of size were not told.
    m_heights.clear();
    if (!m_viewport) {
        for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
            if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
                m_viewport = area->viewport();
                connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyColumn::scheduleBuild);
                break;
            }
        }
    }
    // The rows in sight come with the column, not a paint and a turn of the event loop after it
    // (with the other columns shown with it, when it is shown with its rows).
    if (!g_showingWithRows)
        buildNearView();
}

void LazyColumn::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
    scheduleBuild();
}

void LazyColumn::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    scheduleBuild();
}

} // namespace kovalt
