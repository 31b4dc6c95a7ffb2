// SPDX-License-Identifier: MIT
#include "app/shell/MacUpdateBanner.h"

#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Motion.h"
#include "app/kit/page/SectionStatus.h"
#include "app/kit/page/BasicWidgets.h"
#include "core/store/Detach.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kovalt {

// Shows the update checker's state as a card and passes button presses back to the checker.
// refresh runs once at construction and then on each changed signal: it sets texts and visibility
// and tells the Slide whether the card should be shown, while placement supplies the rectangle.
// The constructor must create the labels and the Slide before its closing refresh, since refresh
// uses them. The checker is held by reference and must outlive the banner.
MacUpdateBanner::MacUpdateBanner(MacUpdateChecker& checker, QWidget* parent) : QWidget(parent), m_checker(checker)
{
    setObjectName(QStringLiteral("macUpdateBanner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(8);
    row->addWidget(new SymbolLabel(QStringLiteral("arrow.down.circle.fill"), 16, DSColor::indigo, this));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(1);
    m_title = new KitLabel(QString(), Fonts::ui(15, QFont::Medium), DSColor::gray700, this);
    m_title->setObjectName(QStringLiteral("updateTitle"));
    m_subtitle = new KitLabel(QString(), Fonts::ui(12, QFont::Medium), DSColor::gray400, this);
    m_subtitle->setObjectName(QStringLiteral("updateSubtitle"));
    m_subtitle->setWordWrap(true);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_spinner = new Spinner(14, this);
    row->addWidget(m_spinner);
    m_update = new PlainRowButton(this);
    m_update->setObjectName(QStringLiteral("updateButton"));
    m_update->setAccessibleName(QStringLiteral("更新"));
    m_update->setFill(DSColor::indigo, -1);
    auto* updateLayout = new QHBoxLayout(m_update);
    updateLayout->setContentsMargins(12, 6, 12, 6);
    auto* updateText = new KitLabel(QStringLiteral("更新"), Fonts::ui(12, QFont::Medium), DynamicColor(QColor(Qt::white)), m_update);
    updateText->setAttribute(Qt::WA_TransparentForMouseEvents);
    updateLayout->addWidget(updateText);
    // The task is started and not awaited; the banner's texts and buttons change only when the
    // checker emits changed.
    connect(m_update, &QAbstractButton::clicked, this, [this] { detach(m_checker.applyUpdate(), "[Updater] apply"); });
    row->addWidget(m_update);
    auto* dismiss = new PlainRowButton(this);
    dismiss->setObjectName(QStringLiteral("updateDismiss"));
    dismiss->setToolTip(QStringLiteral("稍后再说"));
    dismiss->setAccessibleName(QStringLiteral("稍后再说"));
    dismiss->setFixedSize(18, 18);
    auto* dismissLayout = new QHBoxLayout(dismiss);
    dismissLayout->setContentsMargins(0, 0, 0, 0);
    dismissLayout->addWidget(new SymbolLabel(QStringLiteral("xmark"), 11, DSColor::gray400, dismiss));
    connect(dismiss, &QAbstractButton::clicked, this, [this] { m_checker.dismiss(); });
    row->addWidget(dismiss);
    followTheme(this);
    hide();
    // The rectangle is computed on request, so it follows the parent's current size; without a
    // parent the area is an empty QRect.
    m_slide = new Slide(this, Qt::LeftEdge, [this] { return placement(parentWidget() ? parentWidget()->rect() : QRect()); });
    connect(&m_checker, &MacUpdateChecker::changed, this, &MacUpdateBanner::refresh);
    refresh();
}

// A message alone is enough: the banner then appears without the update button, so the text can be
// read even when there is no offer.
bool MacUpdateBanner::wantsToShow() const
{
    return m_checker.isOfficialBuild() && (m_checker.available() || m_checker.message());
}

// Keeps 16 px margins and at most 340 px of width. In a 1000 x 700 area at the origin, bottom() is
// 699, so a card 60 px high gets its top at 699 - 16 - 60 = 623; in an area 300 px wide the width
// drops to 268.
QRect MacUpdateBanner::placement(const QRect& area) const
{
    const int width = std::min(340, area.width() - 32);
    // The wrapped subtitle makes the height depend on the width; when heightForWidth gives no
    // positive value, sizeHint is used instead.
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    return QRect(area.left() + 16, area.bottom() - 16 - height, width, height);
}

void MacUpdateBanner::refresh()
{
    const bool show = wantsToShow();
    if (show) {
        // A leaving banner keeps what it said.
        const auto& offer = m_checker.available();
        if (offer)
            m_title->setText(QStringLiteral("新版本 ") + offer->version + QStringLiteral(" 可用"));
        else
            m_title->setText(QStringLiteral("更新"));
        // A message takes precedence over both standard texts, even while updating.
        if (m_checker.message())
            m_subtitle->setText(*m_checker.message());
        else
            m_subtitle->setText(m_checker.updating() ? QStringLiteral("正在更新，应用会自动重启…") : QStringLiteral("点击更新并重启"));
        m_spinner->setVisible(m_checker.updating());
        m_update->setVisible(!m_checker.updating() && offer.has_value());
    }
    // With no visible parent the default curve is used instead of the spring.
    m_slide->setShown(show, parentWidget() && parentWidget()->isVisible() ? MotionCurve::spring(0.35, 0.85) : MotionCurve{});
    // New texts can change the height, so the card is placed again after they are set.
    m_slide->place();
    raise();
}

void MacUpdateBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintShellCard(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

} // namespace kovalt
