// SPDX-License-Identifier: MIT
#include "app/mail/MailChips.h"

#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

namespace kovalt {

const DynamicColor& MailboxPalette::gmailRed()
{
    static const DynamicColor color(colorFromHex(u"#EA4335"));
    return color;
}

const DynamicColor& MailboxPalette::qqBlue()
{
    static const DynamicColor color(colorFromHex(u"#12B7F5"));
    return color;
}

const DynamicColor& MailboxPalette::schoolIndigo()
{
    static const DynamicColor color(colorFromHex(u"#3949AB"));
    return color;
}

const DynamicColor& MailboxPalette::pillIdle()
{
    return DSColor::gray500;
}

namespace mail {

namespace {

constexpr double kChipPadH = 6;
constexpr double kChipPadV = 2;
constexpr double kSourceDot = 5;
constexpr double kStatusDot = 7;
constexpr double kStatusGap = 3;

QFont chipFont()
{
    return Fonts::ui(ds::fontFootnote, QFont::Medium);
}

//! One line of `text` cut to `width` by the toolkit.
QString cutTo(const QFont& font, const QString& text, double width)
{
    return QFontMetricsF(font).elidedText(text, Qt::ElideRight, std::max(0.0, width));
}

} // namespace

const DynamicColor& toneColor(MailTone tone)
{
    switch (tone) {
    case MailTone::indigo:
        return DSColor::indigo;
    case MailTone::indigoSoft:
        return DSColor::indigoSoft;
    case MailTone::gray100:
        return DSColor::gray100;
    case MailTone::gray300:
        return DSColor::gray300;
    case MailTone::gray400:
        return DSColor::gray400;
    case MailTone::gray500:
        return DSColor::gray500;
    case MailTone::gray600:
        return DSColor::gray600;
    case MailTone::expense:
        return DSColor::expense;
    case MailTone::income:
        return DSColor::income;
    case MailTone::warning:
        return DSColor::warning;
    case MailTone::success:
        return DSColor::success;
    case MailTone::gmailRed:
        return MailboxPalette::gmailRed();
    case MailTone::qqBlue:
        return MailboxPalette::qqBlue();
    case MailTone::schoolIndigo:
        return MailboxPalette::schoolIndigo();
    }
    return DSColor::gray400;
}

const DynamicColor& avatarColor(int index)
{
    static const std::array<DynamicColor, 5> kHex{
        DynamicColor(colorFromHex(u"#7C3AED")), DynamicColor(colorFromHex(u"#BE185D")),
        DynamicColor(colorFromHex(u"#0369A1")), DynamicColor(colorFromHex(u"#047857")),
        DynamicColor(colorFromHex(u"#B45309"))};
    if (index <= 0 || index > int(kHex.size()))
        return DSColor::indigo;
    return kHex[std::size_t(index - 1)];
}

MailChipLook tintedChipLook(const ChipFace& face)
{
    const QColor tone = toneColor(face.tone)();
    return {face.text, tone, withAlpha(tone, 0.1), std::nullopt, {}};
}

MailChipLook sourceChipLook(const ChipFace& face)
{
    const QColor tone = toneColor(face.tone)();
    return {face.text, DSColor::gray600(), withAlpha(tone, 0.1), tone, {}};
}

MailChipLook aiChipLook()
{
    return {QStringLiteral("AI"), DSColor::indigo(), DSColor::indigoSoft(), std::nullopt, QStringLiteral("sparkles")};
}

MailChipLook typeChipLook(const QString& type)
{
    return {typeLabel(type), DSColor::gray600(), DSColor::gray100(), std::nullopt, {}};
}

QSizeF chipSize(const MailChipLook& look)
{
    const QFontMetricsF metrics(chipFont());
    double width = 2 * kChipPadH + metrics.horizontalAdvance(look.text);
    if (look.dot)
        width += kSourceDot + ds::spacingTight;
    if (!look.symbol.isEmpty())
        width += ds::fontFootnote + ds::spacingTight;
    return {std::ceil(width), std::ceil(metrics.height() + 2 * kChipPadV)};
}

void paintChip(QPainter& painter, const QRectF& rect, const MailChipLook& look)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(capsulePath(rect), look.fill);
    double x = rect.left() + kChipPadH;
    if (look.dot) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(*look.dot);
        painter.drawEllipse(QRectF(x, rect.center().y() - kSourceDot / 2, kSourceDot, kSourceDot));
        x += kSourceDot + ds::spacingTight;
    }
    if (!look.symbol.isEmpty()) {
        Symbols::paint(painter, QRectF(x, rect.top(), ds::fontFootnote, rect.height()), look.symbol, ds::fontFootnote,
                       look.content);
        x += ds::fontFootnote + ds::spacingTight;
    }
    const QFont font = chipFont();
    const QRectF text(x, rect.top(), rect.right() - kChipPadH - x, rect.height());
    painter.setFont(font);
    painter.setPen(look.content);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, cutTo(font, look.text, text.width()));
    painter.restore();
}

QSizeF statusDotSize(const ChipFace& face)
{
    const QFontMetricsF metrics(chipFont());
    return {std::ceil(kStatusDot + kStatusGap + metrics.horizontalAdvance(face.text)), std::ceil(metrics.height())};
}

void paintStatusDot(QPainter& painter, const QRectF& rect, const ChipFace& face)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = toneColor(face.tone)();
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(rect.left(), rect.center().y() - kStatusDot / 2, kStatusDot, kStatusDot));
    const QFont font = chipFont();
    const QRectF text(rect.left() + kStatusDot + kStatusGap, rect.top(), rect.width() - kStatusDot - kStatusGap,
                      rect.height());
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, cutTo(font, face.text, text.width()));
    painter.restore();
}

void paintAvatar(QPainter& painter, const QRectF& rect, const QString& sender)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(avatarColor(avatarIndex(sender))());
    painter.drawEllipse(rect);
    painter.setPen(Qt::white);
    painter.setFont(Fonts::ui(ds::fontCallout, QFont::DemiBold));
    painter.drawText(rect, Qt::AlignCenter, avatarInitial(sender));
    painter.restore();
}

} // namespace mail

MailChip::MailChip(Look look, QWidget* parent) : QWidget(parent), m_look(std::move(look))
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    followTheme(this);
}

MailChip* MailChip::kind(const QString& kind, QWidget* parent)
{
    return new MailChip([kind] { return mail::tintedChipLook(mail::kindChip(kind)); }, parent);
}

MailChip* MailChip::source(const QString& source, QWidget* parent)
{
    return new MailChip([source] { return mail::sourceChipLook(mail::sourceChip(source)); }, parent);
}

MailChip* MailChip::ai(QWidget* parent)
{
    return new MailChip([] { return mail::aiChipLook(); }, parent);
}

MailChip* MailChip::priority(const QString& priority, QWidget* parent)
{
    return new MailChip([priority] { return mail::tintedChipLook(mail::priorityChip(priority)); }, parent);
}

MailChip* MailChip::type(const QString& type, QWidget* parent)
{
    return new MailChip([type] { return mail::typeChipLook(type); }, parent);
}

QSize MailChip::sizeHint() const
{
    return mail::chipSize(m_look()).toSize();
}

QSize MailChip::minimumSizeHint() const
{
    // A long raw text gives way to its row: the chip keeps its ends and cuts the text.
    const QSize natural = sizeHint();
    return {std::min(natural.width(), 3 * ds::spacingLarge), natural.height()};
}

void MailChip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    mail::paintChip(p, QRectF(rect()), m_look());
}

MailStatusDot::MailStatusDot(const QString& status, QWidget* parent) : QWidget(parent), m_face(mail::statusDot(status))
{
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    followTheme(this);
}

QSize MailStatusDot::sizeHint() const
{
    return mail::statusDotSize(m_face).toSize();
}

QSize MailStatusDot::minimumSizeHint() const
{
    const QSize natural = sizeHint();
    return {std::min(natural.width(), 3 * ds::spacingLarge), natural.height()};
}

void MailStatusDot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    mail::paintStatusDot(p, QRectF(rect()), m_face);
}

MailAvatar::MailAvatar(const QString& sender, QWidget* parent)
    : login::Avatar(mail::kAvatarSide, parent), m_index(mail::avatarIndex(sender))
{
    set(mail::avatarInitial(sender), mail::avatarColor(m_index), 1.0, DynamicColor(QColor(Qt::white)), ds::fontCallout);
}

} // namespace kovalt
