// SPDX-License-Identifier: MIT
#include "app/finance/dashboard/FinanceWidget.h"

#include "app/kit/buttons/Buttons.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/PlainToolTip.h"
#include "app/kit/theme/Symbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace kovalt {
namespace {

//! A one-pixel rule in gray200.
class Rule : public QWidget {
public:
    // Only the height is fixed; the layout decides the width.
    explicit Rule(QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The colour is looked up at paint time, so a repaint after a theme change picks up the
        // new one.
        p.fillRect(rect(), DSColor::gray200());
    }
};

//! The warning symbol; its tooltip carries the message.
class ErrorMark : public QWidget {
public:
    explicit ErrorMark(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(14, 14); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        Symbols::paint(p, QRectF(rect()), u"exclamationmark.circle.fill", 10, withAlpha(DSColor::expense(), 0.7));
    }
};

//! Seven bars, the last (today) highlighted, with their day labels.
class WeekBars : public QWidget {
public:
    // Keeps its own copy of the points and has no setter: new figures get a new widget from
    // FinanceWidget::rebuild. Painting works for other counts than seven, but takes the last point
    // as today.
    WeekBars(std::vector<FinanceWidgetModel::TrendPoint> bars, QWidget* parent = nullptr)
        : QWidget(parent), m_bars(std::move(bars))
    {
        setFixedHeight(40);
        followTheme(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int n = int(m_bars.size());
        // Without points there is nothing to draw, and the bar width below would divide by zero.
        if (n == 0)
            return;
        double top = 0;
        for (const auto& b : m_bars)
            top = std::max(top, b.value);
        const double spacing = 4;
        // There is one gap fewer than there are bars. At 276 pixels and seven bars, the gaps take
        // 24 and each bar is 36 wide; the last starts at 240 and ends flush at 276.
        const double w = (width() - spacing * (n - 1)) / n;
        const QFont font = Fonts::ui(8);
        p.setFont(font);
        const double labelH = 11;
        // The bars stand on this line, 2 pixels above the labels. With the fixed height of 40 it
        // is y = 27, so the tallest bar, 24 high, begins at y = 3.
        const double base = height() - labelH - 2;
        for (int i = 0; i < n; ++i) {
            const bool last = i == n - 1;
            // Scaled to the highest day, with a floor of 2 pixels so that a day without spending
            // still leaves a mark. With a top of 100, a value of 50 gives 12 and a value of 5
            // gives 1.2, raised to 2. The test of top avoids dividing by zero when all days are 0.
            const double h = top > 0 ? std::max(2.0, m_bars[i].value / top * 24) : 2.0;
            const double x = i * (w + spacing);
            const QRectF bar(x, base - h, w, h);
            p.fillPath(roundedPath(bar, 2), last ? withAlpha(DSColor::expense(), 0.85) : withAlpha(DSColor::indigo(), 0.5));
            p.setPen(last ? DSColor::expense() : DSColor::gray400());
            // The label box reaches 4 pixels past the bar on both sides, so a label somewhat wider
            // than its bar stays centred under it.
            p.drawText(QRectF(x - 4, height() - labelH, w + 8, labelH), Qt::AlignCenter, m_bars[i].label);
        }
    }

private:
    std::vector<FinanceWidgetModel::TrendPoint> m_bars;
};

} // namespace

// Builds the header, which lasts as long as the card, and leaves the body to rebuild, which makes
// a new one for each change of the model. The card's activation is handed to the model, and the
// refresh button calls the model directly; neither touches the widgets, which change only when the
// model signals.
FinanceWidget::FinanceWidget(AppState& app, const Clock* clock, QWidget* parent)
    : DashboardCard(parent), m_model(new FinanceWidgetModel(app, clock, this))
{
    setObjectName(QStringLiteral("financeWidget"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(12, 12, 12, 12);
    m_layout->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new KitLabel(QStringLiteral("今日财务"), Fonts::ui(15, QFont::Medium), DSColor::gray900, this));
    header->addStretch(1);
    m_date = new KitLabel(QString(), Fonts::ui(12, QFont::Medium), DSColor::gray400, this);
    header->addWidget(m_date);
    m_errorMark = new ErrorMark(this);
    m_errorMark->setObjectName(QStringLiteral("financeWidgetError"));
    header->addWidget(m_errorMark);
    m_refresh = DSButton::icon(QStringLiteral("arrow.clockwise"), 22, this);
    m_refresh->setSymbolSize(11);
    m_refresh->setToolTip(QStringLiteral("刷新"));
    m_refresh->setAccessibleName(QStringLiteral("刷新"));
    connect(m_refresh, &QAbstractButton::clicked, m_model, &FinanceWidgetModel::refresh);
    header->addWidget(m_refresh);
    m_layout->addLayout(header);
    m_layout->addWidget(new Rule(this));

    connect(m_model, &FinanceWidgetModel::changed, this, &FinanceWidget::rebuild);
    setActivation([this](bool active) { m_model->setActive(active); });
    // Fills the card before the first signal. It needs the date label, error mark, refresh button
    // and layout from above, so it stays last.
    rebuild();
}

// Updates the header in place but replaces the whole body, so nothing kept in a body widget
// survives a change. The first call relies on m_content being null.
void FinanceWidget::rebuild()
{
    m_date->setText(m_model->todayDateString());
    m_errorMark->setVisible(m_model->error().has_value());
    m_errorMark->setToolTip(m_model->error() ? plainToolTip(QStringLiteral("最近一次刷新失败：") + *m_model->error()) : QString());
    m_refresh->setTint(m_model->loading() ? DSColor::indigo : DSColor::gray500);

    if (m_content) {
        m_layout->removeWidget(m_content);
        // Deleted at once, so the old and new bodies are not there together. The body holds only
        // labels, rules and bars; a control in it whose click led to rebuild would be destroyed
        // inside its own signal.
        delete m_content;
    }
    m_content = new QWidget(this);
    auto* box = new QVBoxLayout(m_content);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(6);
    const FinanceWidgetModel::Cache& f = m_model->figures();
    // Decides only between the note and today's figures. The week bars further down are added in
    // both cases, as a day without spending can still follow days with some.
    if (m_model->isEmpty()) {
        auto* none = new KitLabel(QStringLiteral("今日暂无消费"), Fonts::ui(12, QFont::Medium), DSColor::gray400, m_content);
        none->setContentsMargins(0, 4, 0, 4);
        box->addWidget(none);
    } else {
        QFont big = Fonts::figures(26, QFont::DemiBold);
        box->addWidget(new KitLabel(FinanceWidgetModel::formattedAUD(f.todayExpense), big, DSColor::expense, m_content));
        auto* stats = new QHBoxLayout;
        stats->setSpacing(14);
        stats->addWidget(new KitLabel(QString::number(f.txCount) + QStringLiteral("笔"), Fonts::figures(11, QFont::Medium),
                                      DSColor::gray500, m_content));
        // Income appears only when above zero; on other days the line has just the number of
        // transactions.
        if (f.todayIncome > 0)
            stats->addWidget(new KitLabel(QStringLiteral("入 ") + FinanceWidgetModel::formattedAUD(f.todayIncome),
                                          Fonts::figures(11, QFont::Medium), DSColor::income, m_content));
        stats->addStretch(1);
        box->addLayout(stats);
        // The rule belongs to the category list, so without categories it is left out together
        // with its spacing.
        if (!f.topCategories.empty()) {
            auto* rule = new Rule(m_content);
            box->addSpacing(2);
            box->addWidget(rule);
            box->addSpacing(2);
            // At most three rows, in the model's order, with no sorting here: five categories show
            // the first three, two show both. The explicit type is needed because std::min takes
            // two arguments of one type, and 3 is an int.
            for (std::size_t i = 0; i < std::min<std::size_t>(3, f.topCategories.size()); ++i) {
                auto* row = new QHBoxLayout;
                auto* name = new KitLabel(f.topCategories[i].name, Fonts::ui(12, QFont::Medium), DSColor::gray500, m_content);
                name->setObjectName(QStringLiteral("financeWidgetCategory"));
                row->addWidget(name);
                row->addStretch(1);
                row->addWidget(new KitLabel(FinanceWidgetModel::formattedAUD(f.topCategories[i].amount),
                                            Fonts::figures(12, QFont::Medium), DSColor::gray700, m_content));
                box->addLayout(row);
            }
        }
    }
    if (!f.weekBars.empty()) {
        box->addSpacing(4);
        box->addWidget(new WeekBars(f.weekBars, m_content));
    }
    m_layout->addWidget(m_content);
    // Shown and placed now, not on the layout's next turn: until then the card would paint as an
    // empty box.
    m_content->show();
    m_layout->activate();
    // The number of rows changes the card's size hint, and with a fixed vertical policy that hint
    // is its height, so the parent layout must be told to ask again.
    updateGeometry();
}

} // namespace kovalt
