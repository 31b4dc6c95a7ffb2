// SPDX-License-Identifier: MIT
#include "app/time/TimeBanners.h"

#include "app/kit/buttons/Buttons.h"
#include "app/kit/cards/Cards.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace kovalt {

namespace {

//! One line that ends in "…" when the room is too small; the full text stays in the tooltip.
class TimeElidingLabel : public KitLabel {
public:
    TimeElidingLabel(const QFont& font, const DynamicColor& color, QWidget* parent)
        : KitLabel(QString(), font, color, parent)
    {
        // An ignored horizontal policy lets the layout make the label narrower than its text. With
        // a normal one, a long text would raise the row's minimum width instead of being cut.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    // Keeps the full text in m_full and derives the shown text from it, so a later resize cuts the
    // original and not an already shortened string.
    void setFullText(const QString& text)
    {
        m_full = text;
        // A tooltip reads text that looks like markup as rich text, so angle brackets in a window
        // title are escaped first.
        setToolTip(text.toHtmlEscaped());
        elide();
    }
    // Measured from m_full and not from the shown text: elide() changes the text on a resize, and
    // a hint that followed it would shrink along with the label.
    QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(m_full), fontMetrics().height()}; }

protected:
    // width() already holds the new size here, so elide() cuts for the current room, and widening
    // the label brings text back from m_full.
    void resizeEvent(QResizeEvent* event) override
    {
        KitLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() { setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width())); }
    QString m_full;
};

//! A filled circle of `side` pixels.
class TimeBannerDot : public QWidget {
public:
    TimeBannerDot(int side, const DynamicColor& color, QWidget* parent) : QWidget(parent), m_color(color)
    {
        setFixedSize(side, side);
        followTheme(this);
    }

protected:
    // The colour is asked for at each paint and not kept as a fixed QColor, so a repaint uses what
    // m_color yields at that time.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Without this the default pen would draw an outline around the filled circle.
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color());
        painter.drawEllipse(QRectF(rect()));
    }

private:
    DynamicColor m_color;
};

// Capturing alone gets the income colour; another value added to the enum would come out grey like
// Idle.
const DynamicColor& tintColor(TimeCaptureTint tint)
{
    return tint == TimeCaptureTint::Capturing ? DSColor::income : DSColor::gray500;
}

} // namespace

// ---- running timer --------------------------------------------------------------------------------

TimeInProgressBanner::TimeInProgressBanner(QWidget* parent)
    : QWidget(parent),
      m_title(uiLabel(QString(), ds::fontCallout, DSColor::gray900, this, QFont::Medium)),
      m_elapsed(new KitLabel(QString(), Fonts::figures(ds::fontCaption), DSColor::gray400, this)),
      m_error(uiLabel(QString(), ds::fontCaption, DSColor::expense, this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(ds::spacingLarge, ds::radiusCard, this);
    outer->addWidget(card);
    auto* column = card->contentLayout();
    column->setSpacing(ds::spacingTight);

    // The row has no parent yet, so its widgets stay children of the banner until addLayout()
    // below puts it into the card's column and moves them under the widget that owns that column.
    auto* row = new QHBoxLayout;
    row->setSpacing(ds::spacing);
    row->addWidget(new TimeBannerDot(10, DSColor::success, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(ds::spacingHairline);
    texts->addWidget(m_title);
    texts->addWidget(m_elapsed);
    // The stretch of 1 gives the spare width to the texts and leaves the dot and the button at
    // their own size.
    row->addLayout(texts, 1);
    auto* stop = DSButton::primary(QStringLiteral("结束"), ControlSize::Small, this);
    stop->setObjectName(QStringLiteral("timeInProgressStopButton"));
    stop->setAccessibleName(QStringLiteral("结束计时"));
    row->addWidget(stop);
    column->addLayout(row);
    column->addWidget(m_error);

    m_title->setObjectName(QStringLiteral("timeInProgressTitle"));
    m_elapsed->setObjectName(QStringLiteral("timeInProgressElapsed"));
    m_error->setObjectName(QStringLiteral("timeInProgressError"));
    m_error->setWordWrap(true);
    // The click is only passed on: the banner neither stops the timer nor changes its texts, so
    // the owner has to call setTimer() with the result.
    connect(stop, &QAbstractButton::clicked, this, &TimeInProgressBanner::stopRequested);
}

// Each call replaces all three lines. A missing elapsed or stopError clears and hides its label,
// so an earlier error goes away with the next call that brings none. Visibility depends on the
// optional having a value and not on its text: an empty error string still shows the prefix.
void TimeInProgressBanner::setTimer(const QString& activity, const std::optional<QString>& elapsed,
                                    const std::optional<QString>& stopError)
{
    m_title->setText(QStringLiteral("正在：") + activity);
    m_elapsed->setText(elapsed ? QStringLiteral("已进行 ") + *elapsed : QString());
    m_elapsed->setVisible(elapsed.has_value());
    m_error->setText(stopError ? QStringLiteral("结束失败：") + *stopError : QString());
    m_error->setVisible(stopError.has_value());
}

// ---- passive capture line ---------------------------------------------------------------------------

TimeAutoCaptureBanner::TimeAutoCaptureBanner(QWidget* parent)
    : QWidget(parent),
      m_icon(new SymbolLabel(QString(), ds::fontBody, DSColor::income, this)),
      m_title(uiLabel(QString(), ds::fontCallout, DSColor::gray900, this, QFont::Medium)),
      m_detail(new TimeElidingLabel(Fonts::ui(ds::fontSmall), DSColor::gray500, this)),
      m_badge(uiLabel(QStringLiteral("实时"), ds::fontFootnote, DSColor::income, this, QFont::Medium)),
      m_badgeFrame(new TintedPanel(this))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(ds::spacing, ds::radiusCard, this);
    outer->addWidget(card);
    auto* row = new QHBoxLayout;
    row->setSpacing(ds::spacing);
    row->addWidget(m_icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(ds::spacingHairline);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    row->addLayout(texts, 1);
    auto* badgeRow = new QHBoxLayout(m_badgeFrame);
    badgeRow->setContentsMargins(ds::spacingSmall, 3, ds::spacingSmall, 3);
    badgeRow->addWidget(m_badge);
    row->addWidget(m_badgeFrame);
    card->contentLayout()->addLayout(row);

    m_title->setObjectName(QStringLiteral("timeAutoCaptureTitle"));
    m_detail->setObjectName(QStringLiteral("timeAutoCaptureDetail"));
}

// autoCaptureState() takes the decisions; this spreads the result over the widgets and keeps it in
// m_state for state(). Icon, badge text and badge background share one tint, so they change
// together, while the badge's wording stays the same in both tints.
void TimeAutoCaptureBanner::setHealth(const TimeCaptureHealth& health)
{
    m_state = autoCaptureState(health);
    const DynamicColor& tint = tintColor(m_state.tint);
    m_icon->setSymbol(m_state.icon);
    m_icon->setColor(tint);
    m_title->setText(m_state.title);
    // The header knows m_detail only as a KitLabel, since TimeElidingLabel is local to this file.
    // The cast holds only as long as the constructor creates that type.
    static_cast<TimeElidingLabel*>(m_detail)->setFullText(m_state.detail);
    m_badge->setColor(tint);
    // A capsule: the radius is clamped to half the height.
    m_badgeFrame->setLook({tint, 0.1});
}

// ---- pending-time banner ------------------------------------------------------------------------------

TimePendingPromptBanner::TimePendingPromptBanner(QWidget* parent)
    : PlainRowButton(parent), m_title(uiLabel(QString(), ds::fontCallout, DSColor::warning, this, QFont::Medium))
{
    setObjectName(QStringLiteral("timePendingPromptBanner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(ds::marginCompact);
    row->setSpacing(ds::spacingSmall);
    row->addWidget(new SymbolLabel(QStringLiteral("checkmark.circle"), ds::fontBody, DSColor::warning, this));
    row->addWidget(m_title, 1);
    auto* action = uiLabel(QStringLiteral("现在处理"), ds::fontSmall, DSColor::warning, this);
    row->addWidget(action);
    // Inside a button a label would take the button text role, which its colour does not set.
    m_title->setForegroundRole(QPalette::WindowText);
    action->setForegroundRole(QPalette::WindowText);
    row->addWidget(new SymbolLabel(QStringLiteral("chevron.right"), ds::fontCaption, DSColor::warning, this));
    m_title->setObjectName(QStringLiteral("timePendingPromptTitle"));
    setAccessibleName(QStringLiteral("处理待确认时间"));
}

// With all counts at zero the banner shows the "暂无待确认" text and stays visible; hiding it is up to
// the owner.
void TimePendingPromptBanner::setCounts(int todayCount, int historyCount, int duplicateCount,
                                        std::optional<double> todayMinutes)
{
    m_title->setText(pendingPromptTitle(todayCount, historyCount, duplicateCount, todayMinutes));
    // The accessible name stays fixed on the action, so a screen reader learns the counts from the
    // description, which has to be renewed with the title.
    setAccessibleDescription(m_title->text());
}

// Read back from the label, so it is empty until the first setCounts().
QString TimePendingPromptBanner::title() const
{
    return m_title->text();
}

// Does not call the base class's painting, so the pressed and focused looks have to be drawn here.
// The child labels paint themselves on top afterwards.
void TimePendingPromptBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect());
    const QColor warning = DSColor::warning();
    // Pressing raises the fill's opacity from 0.12 to 0.2; the border keeps 0.28 in both states.
    painter.fillPath(roundedPath(r, ds::radiusField), withAlpha(warning, isDown() ? 0.2 : 0.12));
    strokeInside(painter, r, ds::radiusField, withAlpha(warning, 0.28), 1);
    // Drawn last, so that the ring of 1.5 covers the border of 1 on the same outline.
    if (hasFocus() && showsFocusRing(this))
        strokeInside(painter, r, ds::radiusField, DSColor::indigoRing(), 1.5);
}

} // namespace kovalt
