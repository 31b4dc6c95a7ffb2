// SPDX-License-Identifier: MIT
#include "app/kit/html/RemoteThumbnail.h"

#include "app/kit/html/RemoteImageLoader.h"
#include "app/kit/theme/Fonts.h"
#include "app/kit/theme/Paint.h"
#include "app/kit/theme/Symbols.h"
#include "app/kit/theme/Theme.h"

#include <QPainter>

namespace kovalt {

RemoteThumbnail::RemoteThumbnail(RemoteImageLoader* loader, int side, double radius, QString placeholderSymbol,
                                 int symbolSize, QWidget* parent)
    : QWidget(parent), m_loader(loader), m_side(side), m_radius(radius), m_symbol(std::move(placeholderSymbol)),
      m_symbolSize(symbolSize)
{
    setFixedSize(side, side);
    followTheme(this);
    if (m_loader)
        connect(m_loader, &RemoteImageLoader::finished, this, &RemoteThumbnail::onFinished);
}

void RemoteThumbnail::setUrl(const std::optional<QUrl>& url)
{
    // The same address again asks for nothing, so a picture that failed to load is not retried
    // this way.
    if (url == m_url)
        return;
    m_url = url;
    // Dropped first, so the picture of the address before never stands under the new one while
    // that loads.
    m_image = QImage();
    // Only schedules the repaint, so a cached picture set below is already in it.
    update();
    if (m_url && m_loader) {
        m_image = m_loader->cached(*m_url);
        if (m_image.isNull())
            m_loader->request(*m_url);
    }
}

void RemoteThumbnail::onFinished(const QUrl& url, const QImage& image)
{
    // The loader signals every thumbnail connected to it, and a late answer may be for an address
    // since replaced. A null image from a failed load passes through and leaves the placeholder.
    if (!m_url || url != *m_url)
        return;
    m_image = image;
    update();
}

void RemoteThumbnail::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF frame(rect());
    p.setClipPath(roundedPath(frame, m_radius));
    if (!m_image.isNull()) {
        // Scaled to fill the square and cropped at its centre.
        const QSizeF size = QSizeF(m_image.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
        // A 400x200 picture in a 40 pixel square is scaled to 80x40 and placed at x = 20 - 40 =
        // -20, so the clip cuts 20 pixels off each side.
        const QRectF target(frame.center().x() - size.width() / 2, frame.center().y() - size.height() / 2, size.width(),
                            size.height());
        p.drawImage(target, m_image);
        return;
    }
    p.fillRect(frame, DSColor::gray100());
    p.setFont(Fonts::icon(m_symbolSize));
    p.setPen(DSColor::gray300());
    p.drawText(frame, Qt::AlignCenter, Symbols::glyph(m_symbol));
}

} // namespace kovalt
