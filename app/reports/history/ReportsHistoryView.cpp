// SPDX-License-Identifier: MIT
#include "app/reports/history/ReportsHistoryView.h"

#include "app/kit/cards/Cards.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/page/ScrollingPage.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kovalt {

namespace {

// Builds the archive page once and then keeps it in step with its model. The constructor creates
// the fixed parts, and sync() copies the model's texts into them, shows the spinner, the rows or
// the empty card, and rebuilds the row widgets when the rows differ from m_shownRows. Coming on
// screen and F5 ask the model to refresh and draw nothing themselves; new state reaches the page
// through the model's changed signal. sync() uses all the parts, so it first runs at the end of
// the constructor.
constexpr int kPeriodSymbolFrame = 18;
constexpr int kHistorySpinnerSide = 32;
constexpr int kSpinnerTopPadding = 40;

//! One archived report: symbol, period, key and the day it was made, on a rounded surface.
class ReportsHistoryRowWidget : public QWidget {
public:
    explicit ReportsHistoryRowWidget(const ReportsHistoryRow& row)
    {
        setObjectName(QStringLiteral("reportsHistoryRow"));
        // The row reads as one name, such as "周报 2026-W50", instead of leaving a screen reader to
        // gather the labels.
        setAccessibleName(row.label + u' ' + row.key);
        followTheme(this);
        auto* line = new QHBoxLayout(this);
        line->setContentsMargins(ds::spacing, ds::spacingSmall, ds::spacing, ds::spacingSmall);
        line->setSpacing(ds::spacingSmall);
        auto* symbol = new SymbolLabel(row.symbol, ds::fontCallout, DSColor::indigo);
        symbol->setObjectName(QStringLiteral("historySymbol"));
        // One fixed width for the symbol lets the period labels of all rows start at the same x.
        symbol->setFixedWidth(kPeriodSymbolFrame);
        line->addWidget(symbol, 0, Qt::AlignVCenter);
        auto* period = new KitLabel(row.label, Fonts::ui(ds::fontSmall), DSColor::gray500);
        period->setObjectName(QStringLiteral("historyPeriod"));
        line->addWidget(period);
        auto* key = new KitLabel(row.key, Fonts::ui(ds::fontCallout), DSColor::gray900);
        key->setObjectName(QStringLiteral("historyKey"));
        // A key of any length stays on its one line and never widens the page.
        key->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // The stretch gives the key all the width the other labels leave, which pushes the date to
        // the right edge.
        line->addWidget(key, 1);
        auto* date = new KitLabel(row.date, Fonts::figures(ds::fontFootnote, QFont::Medium), DSColor::gray400);
        date->setObjectName(QStringLiteral("historyDate"));
        line->addWidget(date);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        p.fillPath(roundedPath(r, ds::radiusSmall), SystemColor::controlBackground());
        strokeInside(p, r, ds::radiusSmall, DSColor::gray100(), 1);
    }
};

} // namespace

ReportsHistoryView::ReportsHistoryView(ReportsStore& store, QWidget* parent) : QWidget(parent), m_model(store)
{
    setObjectName(QStringLiteral("reportsHistoryView"));
    // A plain QWidget takes no focus by click or Tab; without this, F5 would arrive here only from
    // a focused child.
    setFocusPolicy(Qt::StrongFocus);
    fillWithWindowBackground(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(ds::spacingNone);
    QScrollArea* scroll = scrollingPage();
    outer->addWidget(scroll);

    // Created without a parent: setWidget() below hands it, with everything in its layout, to the
    // scroll area.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(ds::marginPage);
    column->setSpacing(ds::spacingLarge);
    m_header = new PageHeader(QStringLiteral("历史报告"), PageHeader::Options{QString()});
    column->addWidget(m_header);
    m_error = new KitLabel(QString(), Fonts::ui(ds::fontSmall), DSColor::expense);
    m_error->setObjectName(QStringLiteral("reportsHistoryError"));
    m_error->setWordWrap(true);
    column->addWidget(m_error);

    m_spinner = new QWidget;
    m_spinner->setObjectName(QStringLiteral("reportsHistorySpinner"));
    {
        auto* box = new QVBoxLayout(m_spinner);
        box->setContentsMargins(0, kSpinnerTopPadding, 0, 0);
        box->addWidget(new Spinner(kHistorySpinnerSide), 0, Qt::AlignHCenter);
    }
    column->addWidget(m_spinner);
    m_rows = new QWidget;
    m_rows->setObjectName(QStringLiteral("reportsHistoryRows"));
    m_rowList = new QVBoxLayout(m_rows);
    m_rowList->setContentsMargins(0, 0, 0, 0);
    m_rowList->setSpacing(ds::spacingTight);
    column->addWidget(m_rows);
    m_empty = new EmptyStateCard(QStringLiteral("archivebox"), QStringLiteral("暂无封档"),
                                 QStringLiteral("凌晨 cron 跑过后会显示。点上面的‹报告›看实时数据。"));
    m_empty->setObjectName(QStringLiteral("reportsHistoryEmpty"));
    column->addWidget(m_empty);
    // Takes up the spare height, so that a short list stays at the top instead of spreading out.
    column->addStretch(1);
    scroll->setWidget(content);

    connect(&m_model, &ReportsHistoryModel::changed, this, &ReportsHistoryView::sync);
    sync();
}

QList<QWidget*> ReportsHistoryView::rowWidgets() const
{
    QList<QWidget*> rows;
    for (int i = 0; i < m_rowList->count(); ++i) {
        // A layout item that holds no widget gives null here and is skipped.
        if (QWidget* row = m_rowList->itemAt(i)->widget())
            rows.append(row);
    }
    return rows;
}

void ReportsHistoryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_model.refresh();
}

void ReportsHistoryView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        m_model.refresh();
        return;
    }
    // QWidget ignores keys it has no use for, which lets them travel on to the parent.
    QWidget::keyPressEvent(event);
}

void ReportsHistoryView::sync()
{
    m_header->subtitleLabel()->setText(m_model.subtitle());
    const std::optional<QString>& error = m_model.errorMessage();
    m_error->setText(error.value_or(QString()));
    // Without a failure the label is hidden as well as emptied, since a visible empty label would
    // still take a line and its spacing.
    m_error->setVisible(error.has_value());

    const ReportsHistoryModel::Content content = m_model.content();
    // The three tests read one value, so one part shows at a time; the hidden ones take no room in
    // the column.
    m_spinner->setVisible(content == ReportsHistoryModel::Content::Spinner);
    m_rows->setVisible(content == ReportsHistoryModel::Content::Rows);
    m_empty->setVisible(content == ReportsHistoryModel::Content::Empty);

    // Rebuilt only when the rows changed: the store also changes for every report load.
    std::vector<ReportsHistoryRow> rows = m_model.rows();
    // Compared by value and in order, so the same reports in another order count as a change. On
    // the first call with an empty history both lists are empty and nothing is built.
    if (rows == m_shownRows)
        return;
    // rowWidgets() returns a list of its own, so the layout can shrink while the loop runs.
    // Deleting at once, not later, leaves no old row on screen beside the new ones.
    for (QWidget* row : rowWidgets()) {
        m_rowList->removeWidget(row);
        delete row;
    }
    for (const ReportsHistoryRow& row : rows)
        m_rowList->addWidget(new ReportsHistoryRowWidget(row));
    // Moved after the loop above has read the rows. m_shownRows has to match the widgets in the
    // layout, or the next comparison would skip a rebuild that is due.
    m_shownRows = std::move(rows);
}

} // namespace kovalt
