// SPDX-License-Identifier: MIT
#include "app/shell/GlobalActivityBar.h"

#include "app/kit/page/AccountWidgets.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/theme/Fonts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace kovalt {

namespace {

// Shows the activity model as one row of widgets that are built once in the constructor. After
// that refresh() runs on each changed() signal and shows, hides and recolours them for one of two
// cases, a running entry or the capture status. Clicks on stop and restart go to the model, and
// their outcome comes back through the same signal. The bar's own show and hide events start and
// stop the model, so it polls only for a bar that is shown.
const DynamicColor& token(const QString& name)
{
    if (name == QLatin1String("warning"))
        return DSColor::warning;
    if (name == QLatin1String("income"))
        return DSColor::income;
    if (name == QLatin1String("gray400"))
        return DSColor::gray400;
    // Also catches any name not listed above, so an unknown token still gives a colour.
    return DSColor::gray500;
}

//! The running entry's pulse: an indigo dot with a ring that grows and fades every 1.2 s.
class Pulse : public QWidget {
public:
    // Keeps a reference to the model, which therefore has to outlive the widget.
    Pulse(const GlobalActivityBarModel& model, QWidget* parent) : QWidget(parent), m_model(model) { setFixedSize(16, 16); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double seconds = static_cast<double>(m_model.tick().toMSecsSinceEpoch()) / 1000.0;
        // The phase p runs from 0 up to 1 in each 1.2 s of the model's tick. At 0.3 s into a cycle
        // p is 0.25, which gives the ring an opacity of 0.8 and a radius of 7.2.
        const double p = std::fmod(seconds, 1.2) / 1.2;
        const QPointF centre = QRectF(rect()).center();
        painter.setOpacity(1 - 0.8 * p);
        painter.setPen(QPen(withAlpha(DSColor::indigo(), 0.3), 4));
        const double r = 6 * (1 + 0.8 * p);
        painter.drawEllipse(centre, r, r);
        // Only the ring fades; without this reset the dot would fade with it.
        painter.setOpacity(1);
        painter.setPen(Qt::NoPen);
        painter.setBrush(DSColor::indigo());
        painter.drawEllipse(centre, 4, 4);
    }

private:
    const GlobalActivityBarModel& m_model;
};

} // namespace

GlobalActivityBar::GlobalActivityBar(GlobalActivityBarModel& model, bool showChat, std::function<void()> onChat,
                                     QWidget* parent)
    : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("globalActivityBar"));
    // 50 pixels for the row and one for the line that paintEvent() draws at the bottom; the bottom
    // margin of 1 below keeps the widgets off that line.
    setFixedHeight(51);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 1);
    row->setSpacing(10);
    m_pulse = new Pulse(model, this);
    row->addWidget(m_pulse);
    m_statusSymbol = new SymbolLabel(QString(), 12, DSColor::gray400, this);
    row->addWidget(m_statusSymbol);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = new KitLabel(QString(), Fonts::ui(15, QFont::Medium), DSColor::gray700, this);
    m_title->setObjectName(QStringLiteral("activityTitle"));
    m_subtitle = new KitLabel(QString(), Fonts::ui(12, QFont::Medium), DSColor::gray500, this);
    m_subtitle->setObjectName(QStringLiteral("activitySubtitle"));
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts);
    row->addStretch(1);
    m_trailing = new KitLabel(QString(), Fonts::figures(16, QFont::Medium), DSColor::indigo, this);
    m_trailing->setObjectName(QStringLiteral("activityElapsed"));
    row->addWidget(m_trailing);

    m_stop = new PlainRowButton(this);
    m_stop->setObjectName(QStringLiteral("activityStop"));
    m_stop->setAccessibleName(QStringLiteral("结束"));
    m_stop->setFill(DSColor::expense, -1);
    auto* stopLayout = new QHBoxLayout(m_stop);
    stopLayout->setContentsMargins(10, 5, 10, 5);
    stopLayout->setSpacing(3);
    stopLayout->addWidget(new SymbolLabel(QStringLiteral("stop.fill"), 9, DynamicColor(QColor(Qt::white)), m_stop));
    auto* stopText = new KitLabel(QStringLiteral("结束"), Fonts::ui(13, QFont::Medium), DynamicColor(QColor(Qt::white)), m_stop);
    // Lets a click on the text reach the button beneath it.
    stopText->setAttribute(Qt::WA_TransparentForMouseEvents);
    stopLayout->addWidget(stopText);
    connect(m_stop, &QAbstractButton::clicked, this, [this] { m_model.stopEntry(); });
    row->addWidget(m_stop);

    m_restart = new PlainRowButton(this);
    m_restart->setObjectName(QStringLiteral("activityRestartAgent"));
    m_restart->setToolTip(QStringLiteral("重启 Arvel Time Agent 并重新读取采集状态"));
    m_restart->setFixedSize(24, 24);
    auto* restartLayout = new QHBoxLayout(m_restart);
    restartLayout->setContentsMargins(0, 0, 0, 0);
    m_restartSymbol = new SymbolLabel(QStringLiteral("arrow.clockwise"), 12, DSColor::warning, m_restart);
    restartLayout->addWidget(m_restartSymbol, 0, Qt::AlignCenter);
    connect(m_restart, &QAbstractButton::clicked, this, [this] { m_model.restartAgent(); });
    row->addWidget(m_restart);

    if (showChat) {
        m_chat = new login::SymbolButton(QStringLiteral("bubble.left.fill"), 18, DSColor::indigo, this);
        m_chat->setObjectName(QStringLiteral("activityChat"));
        m_chat->setAccessibleName(QStringLiteral("快速对话"));
        // The callback is moved into the connection, so the parameter must not be used after this.
        // It may be empty, hence the test before the call.
        connect(m_chat, &QAbstractButton::clicked, this, [onChat = std::move(onChat)] {
            if (onChat)
                onChat();
        });
        row->addWidget(m_chat);
    }

    followTheme(this);
    connect(&m_model, &GlobalActivityBarModel::changed, this, &GlobalActivityBar::refresh);
    // Fills the empty labels now, as the model may not emit changed() until it is started.
    refresh();
}

// A running entry takes precedence over the capture status. The model's title() and subtitle()
// make the same choice, so the two texts are set before the branch and only fonts, colours and
// visibility depend on it.
void GlobalActivityBar::refresh()
{
    const bool running = m_model.runningEntry().has_value();
    m_pulse->setVisible(running);
    m_statusSymbol->setVisible(!running);
    m_trailing->setVisible(running);
    m_stop->setVisible(running);
    m_title->setText(m_model.title());
    m_subtitle->setText(m_model.subtitle());
    if (running) {
        m_title->setFont(Fonts::ui(15, QFont::DemiBold));
        m_title->setColor(DSColor::gray900);
        m_trailing->setText(m_model.trailingText());
        // One label serves both the elapsed time and the stop error; the font and colour are set
        // each time, so that they return to normal once the error is gone.
        m_trailing->setFont(m_model.showsStopError() ? Fonts::ui(12, QFont::Medium) : Fonts::figures(16, QFont::Medium));
        m_trailing->setColor(m_model.showsStopError() ? DSColor::expense : DSColor::indigo);
        // Hidden even if the agent has an issue, since the status it belongs to is not on show.
        m_restart->setVisible(false);
        // The pulse reads the tick only while painting and has no timer, so each refresh has to
        // ask for a repaint.
        m_pulse->update();
        return;
    }
    const activitybar::CaptureStatus status = m_model.captureStatus();
    m_title->setFont(Fonts::ui(15, QFont::Medium));
    m_title->setColor(DSColor::gray700);
    m_statusSymbol->setSymbol(status.symbol);
    m_statusSymbol->setColor(token(status.colorToken));
    m_restart->setVisible(m_model.showsRestartButton());
    // During a restart the button is greyed out, which blocks a second click until the model has
    // finished.
    m_restart->setEnabled(!m_model.isRestartingAgent());
    m_restart->setAccessibleName(m_model.restartAccessibleName());
    m_restartSymbol->setColor(token(status.colorToken));
}

void GlobalActivityBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), SystemColor::controlBackground());
    painter.fillRect(QRect(0, height() - 1, width(), 1), DSColor::gray200());
}

void GlobalActivityBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The model ignores a start while it is running, so a repeated show event does no harm.
    m_model.start();
}

void GlobalActivityBar::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_model.stop();
}

} // namespace kovalt
