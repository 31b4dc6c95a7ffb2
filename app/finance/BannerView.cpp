// SPDX-License-Identifier: MIT
#include "app/finance/BannerView.h"

#include "app/kit/buttons/Buttons.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kovalt {

namespace {

// Shows success or error messages with a close button, singly or as a stacked pair. Closing does
// not hide anything by itself: BannerView only emits dismissed, BannerPair passes it on as
// errorDismissed or successDismissed, and the banner stays until its owner reacts. For the pair,
// that means calling setMessages() again without the dismissed text.
const DynamicColor& bannerColor(BannerView::Style style)
{
    return style == BannerView::Style::Success ? DSColor::success : DSColor::expense;
}

} // namespace

// Density is consulted twice, because the base class needs its look before the body runs. The look
// and the layout values below must be kept in step.
BannerView::BannerView(const QString& message, Style style, QWidget* parent, Density density)
    : TintedPanel(density == Density::Compact ? Look{bannerColor(style), 0.08, 0, ds::radiusSmall}
                                              : Look{bannerColor(style), 0.08, 0.30, ds::radiusField},
                  parent),
      m_style(style)
{
    const bool compact = density == Density::Compact;
    // One number serves as both the outer margin and the gap between the parts: 8 when compact, 12
    // otherwise.
    const int inset = compact ? 8 : 12;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(inset, inset, inset, inset);
    row->setSpacing(inset);
    auto* icon = new KitLabel(Symbols::glyph(style == Style::Success ? u"checkmark.circle" : u"exclamationmark.triangle"),
                              Fonts::icon(compact ? ds::fontSmall : 16), bannerColor(style), this);
    m_message = new KitLabel(message, Fonts::ui(ds::fontSmall), DSColor::gray700, this);
    m_message->setWordWrap(true);
    m_message->setObjectName(QStringLiteral("bannerMessage"));
    auto* close = DSButton::ghost(QString(), compact ? DSColor::gray400 : DSColor::gray500, this);
    close->setSymbol(QStringLiteral("xmark"));
    close->setSymbolSize(11);
    // The button has a symbol but no text, so this name is all a screen reader has to announce.
    close->setAccessibleName(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("bannerClose"));
    connect(close, &QAbstractButton::clicked, this, &BannerView::dismissed);
    row->addWidget(icon);
    // The message takes all the spare width, keeping the close button at the far edge, and wraps
    // when it is too long.
    row->addWidget(m_message, 1);
    row->addWidget(close);
}

void BannerView::setMessage(const QString& message)
{
    m_message->setText(message);
}

QString BannerView::message() const
{
    return m_message->text();
}

BannerPair::BannerPair(const QString& namePrefix, int spacing, QWidget* parent)
    : QWidget(parent),
      m_error(new BannerView(QString(), BannerView::Style::Error, this, BannerView::Density::Compact)),
      m_success(new BannerView(QString(), BannerView::Style::Success, this, BannerView::Density::Compact))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    m_error->setObjectName(namePrefix + QStringLiteral("ErrorBanner"));
    m_success->setObjectName(namePrefix + QStringLiteral("SuccessBanner"));
    column->addWidget(m_error);
    column->addWidget(m_success);
    connect(m_error, &BannerView::dismissed, this, &BannerPair::errorDismissed);
    connect(m_success, &BannerView::dismissed, this, &BannerPair::successDismissed);
    // Starts with both banners and the pair itself hidden, so an owner need not call setMessages()
    // until there is something to say.
    setMessages(std::nullopt, std::nullopt);
}

// Visibility follows whether a value is present, not whether it has text: an empty but present
// string still shows a banner. Both messages are replaced on every call, so passing only a success
// text also clears an earlier error.
void BannerPair::setMessages(const std::optional<QString>& error, const std::optional<QString>& success)
{
    m_error->setMessage(error.value_or(QString()));
    m_error->setVisible(error.has_value());
    m_success->setMessage(success.value_or(QString()));
    m_success->setVisible(success.has_value());
    // Hidden as a whole, the pair adds no spacing to the card's column.
    setVisible(error || success);
}

} // namespace kovalt
