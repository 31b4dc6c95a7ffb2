// SPDX-License-Identifier: MIT
#include "app/kit/page/SectionStatus.h"

#include "app/kit/buttons/Buttons.h"
#include "app/kit/page/BasicWidgets.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kovalt {
namespace {

// Paints and lays out the feedback a data section gives: a spinner, a banner for error, loading or
// stale data, and a card for an empty section. The banner builds the widgets of all its rows once;
// setState() stores the load state, and showRow() asks sectionStatusRow() for the row, fills in
// its texts and switches visibility. paintEvent() then reads the same m_row to pick the fill.
// Showing or hiding the spinner also starts or stops its timer. Retry and refresh clicks both
// leave as the one retry() signal.
QLabel* symbolLabel(const QString& name, int px, const DynamicColor& color)
{
    auto* label = new KitLabel(Symbols::glyph(name), Fonts::icon(px), color);
    label->setFixedSize(px + 2, px + 2);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The button is made without a parent; the layout it is added to hands it to the widget that
// layout belongs to.
QPushButton* smallButton(const QString& text, bool borderless)
{
    auto* button = new QPushButton(text);
    button->setFont(Fonts::ui(ds::fontFootnote));
    button->setFlat(borderless);
    button->setAccessibleName(text);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

Spinner::Spinner(int side, QWidget* parent)
    : QWidget(parent)
    , m_side(side)
    , m_timer(new QTimer(this))
{
    setFixedSize(side, side);
    m_timer->setInterval(80);
    // Twelve steps of 30 degrees at 80 ms make one turn in 960 ms. The timer is not started here
    // but in showEvent().
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void Spinner::showEvent(QShowEvent* event)
{
    m_timer->start();
    QWidget::showEvent(event);
}

// A hidden spinner causes no timer wakeups; m_angle is kept, so the next show goes on from the
// same position.
void Spinner::hideEvent(QHideEvent* event)
{
    m_timer->stop();
    QWidget::hideEvent(event);
}

void Spinner::setTint(std::optional<DynamicColor> tint)
{
    m_tint = std::move(tint);
    update();
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset keeps the 2 px stroke, half of which lies outside the path, within the widget: a
    // side of 16 leaves a 12 by 12 circle.
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    const QColor color = m_tint ? (*m_tint)() : SystemColor::secondaryLabel();
    p.setPen(QPen(withAlpha(color, 0.3), 2));
    p.drawEllipse(r);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree, counter-clockwise, so the negated start turns
    // the arc clockwise. At m_angle 30 it starts at -480 and spans 1600, which is 100 degrees.
    p.drawArc(r, -m_angle * 16, 100 * 16);
}

SectionStatusLook SectionStatusLook::section()
{
    // The values are matched to the fields by position, so they must follow the declaration order
    // in SectionStatusLook. The loading fill is a 6 % wash of the label colour.
    return {SystemColor::orange, SystemColor::secondaryLabel, 0.06, ds::fontSubheadline, 16, ds::fontCallout,
            SystemColor::label, SystemColor::secondaryLabel, false, QStringLiteral("retryButton")};
}

SectionStatusLook SectionStatusLook::time()
{
    // Opacity 1.0 paints gray100 solid instead of as a wash, and true selects the DSButton for
    // retry.
    return {DSColor::warning, DSColor::gray100, 1.0, ds::fontSmall, 14, ds::fontSmall,
            DSColor::gray700, DSColor::gray400, true, QStringLiteral("timeStatusRetryButton")};
}

// The clock is held by reference and must outlive the banner. The look is moved into m_look, which
// is declared before the widgets and so is ready when their initialisers read it; moving it below
// them in the class would break that.
SectionStatusBanner::SectionStatusBanner(QWidget* parent, const Clock& clock, SectionStatusLook look)
    : QWidget(parent)
    , m_clock(clock)
    , m_look(std::move(look))
    , m_layout(new QHBoxLayout(this))
    , m_warningSymbol(new SymbolLabel(QStringLiteral("exclamationmark.triangle.fill"), m_look.symbolSize, m_look.warning, this))
    , m_staleSymbol(new SymbolLabel(QStringLiteral("clock.arrow.circlepath"), 14, SystemColor::secondaryLabel, this))
    , m_spinner(new Spinner(m_look.spinnerSide, this))
    , m_message(new KitLabel(QString(), Fonts::ui(m_look.textSize), m_look.errorText, this))
    , m_loadingText(new KitLabel(QStringLiteral("加载中…"), Fonts::ui(m_look.textSize), m_look.loadingText, this))
    , m_staleText(new KitLabel(QString(), Fonts::ui(ds::fontFootnote), SystemColor::secondaryLabel, this))
    , m_retry(m_look.kitRetryButton ? static_cast<QAbstractButton*>(DSButton::secondary(QString(), ControlSize::Small, this))
                                    : smallButton(QString(), false))
    , m_refresh(smallButton(QStringLiteral("刷新"), true))
{
    // Never squeezed below its height: a long error message wraps and needs its lines.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    followTheme(this);
    m_message->setObjectName(QStringLiteral("errorMessage"));
    m_message->setWordWrap(true);
    m_message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_loadingText->setObjectName(QStringLiteral("loadingText"));
    m_staleText->setObjectName(QStringLiteral("staleText"));
    m_retry->setObjectName(m_look.retryName);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    // Top alignment keeps the symbol and the retry button beside the first line when a long
    // message wraps.
    m_layout->addWidget(m_warningSymbol, 0, Qt::AlignTop);
    m_layout->addWidget(m_staleSymbol);
    m_layout->addWidget(m_spinner);
    // Each row's text has the stretch of 1, so it takes the free width and pushes its button to
    // the right edge.
    m_layout->addWidget(m_message, 1, Qt::AlignTop);
    m_layout->addWidget(m_loadingText, 1);
    m_layout->addWidget(m_staleText, 1);
    m_layout->addWidget(m_retry, 0, Qt::AlignTop);
    m_layout->addWidget(m_refresh);
    connect(m_retry, &QAbstractButton::clicked, this, &SectionStatusBanner::retry);
    connect(m_refresh, &QAbstractButton::clicked, this, &SectionStatusBanner::retry);
    setRetryLabel(QStringLiteral("重试"));
    // Settles visibility before the first setState(); otherwise the widgets of all rows would
    // appear together with the banner.
    showRow();
}

// The row and its age text are worked out anew on each call, even for an equal state. They don't
// advance between calls.
void SectionStatusBanner::setState(const LoadState& state)
{
    m_state = state;
    showRow();
}

void SectionStatusBanner::setRetryLabel(const QString& label)
{
    m_retry->setText(label);
    m_retry->setAccessibleName(label);
}

void SectionStatusBanner::showRow()
{
    m_row = sectionStatusRow(m_state, m_clock);
    const bool error = m_row == SectionStatusRow::Error;
    const bool loading = m_row == SectionStatusRow::Loading;
    const bool stale = m_row == SectionStatusRow::Stale;
    // The Error row is chosen only when errorMessage holds a value, so it can be dereferenced
    // here.
    if (error)
        m_message->setText(*m_state.errorMessage);
    // All rows share one layout, so both branches must set margins and spacing, or the last row's
    // values would stay. The stale row drops the vertical margins to stay a thin line.
    if (stale) {
        m_staleText->setText(staleRowText(m_state.lastRefreshedAt, m_clock));
        m_layout->setContentsMargins(8, 0, 8, 0);
        m_layout->setSpacing(8);
    } else {
        m_layout->setContentsMargins(ds::marginCard);
        m_layout->setSpacing(ds::spacingMedium);
    }
    m_warningSymbol->setVisible(error);
    m_message->setVisible(error);
    m_retry->setVisible(error);
    m_spinner->setVisible(loading);
    m_loadingText->setVisible(loading);
    m_staleSymbol->setVisible(stale);
    m_staleText->setVisible(stale);
    m_refresh->setVisible(stale);
    // The banner controls its own visibility: a hide() from outside lasts only until the next
    // setState() that yields a row.
    setVisible(m_row != SectionStatusRow::None);
    // The fill depends on m_row, which can change while the banner stays visible, as from loading
    // to error.
    update();
}

// The stale row gets no fill.
void SectionStatusBanner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_row == SectionStatusRow::Error)
        p.fillPath(roundedPath(rect(), ds::radiusField), withAlpha(m_look.warning(), 0.12));
    else if (m_row == SectionStatusRow::Loading)
        p.fillPath(roundedPath(rect(), ds::radiusField), withAlpha(m_look.loadingFill(), m_look.loadingFillOpacity));
}

EmptyStateCard::EmptyStateCard(const QString& icon, const QString& title, const std::optional<QString>& message,
                               std::optional<Action> action, QWidget* parent)
    : QWidget(parent)
{
    followTheme(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 24, 16, 24);
    layout->setSpacing(10);
    auto* symbol = symbolLabel(icon, 34, SystemColor::secondaryLabel);
    symbol->setObjectName(QStringLiteral("emptySymbol"));
    layout->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* titleLabel = new KitLabel(title, Fonts::ui(ds::fontCallout), SystemColor::label);
    titleLabel->setObjectName(QStringLiteral("emptyTitle"));
    titleLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(titleLabel, 0, Qt::AlignHCenter);
    // Presence decides, not content: an empty string still adds a label and its spacing.
    if (message) {
        auto* messageLabel = new KitLabel(*message, Fonts::ui(ds::fontFootnote), SystemColor::secondaryLabel);
        messageLabel->setObjectName(QStringLiteral("emptyMessage"));
        messageLabel->setAlignment(Qt::AlignCenter);
        messageLabel->setWordWrap(true);
        // Added without an alignment so that the label spans the card's width and wraps there; the
        // text is centred by the label itself.
        layout->addWidget(messageLabel);
    }
    // Without an action m_button stays null, and actionButton() returns null.
    if (action) {
        m_button = new QPushButton(action->label);
        m_button->setObjectName(QStringLiteral("emptyAction"));
        m_button->setFont(Fonts::ui(ds::fontBody));
        m_button->setAccessibleName(action->label);
        // The closure owns the handler, and the connection ends with the card. An empty handler
        // makes the click do nothing.
        connect(m_button, &QPushButton::clicked, this, [handler = std::move(action->handler)] {
            if (handler)
                handler();
        });
        layout->addWidget(m_button, 0, Qt::AlignHCenter);
    }
}

void EmptyStateCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(roundedPath(rect(), ds::radiusEmpty), withAlpha(SystemColor::secondaryLabel(), 0.06));
}

} // namespace kovalt
