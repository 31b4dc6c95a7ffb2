// SPDX-License-Identifier: MIT
// A square picture from a web address, cropped to fill a rounded frame; a grey tile with a
// symbol while it loads, without an address and when it fails.
#pragma once

#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <optional>

namespace kovalt {

class RemoteImageLoader;

class RemoteThumbnail : public QWidget {
    Q_OBJECT
public:
    //! `placeholderSymbol` at `symbolSize` pixels is drawn on the grey tile.
    RemoteThumbnail(RemoteImageLoader* loader, int side, double radius, QString placeholderSymbol, int symbolSize,
                    QWidget* parent = nullptr);

    //! Shows the picture at `url`, or the placeholder when there is none.
    void setUrl(const std::optional<QUrl>& url);
    const std::optional<QUrl>& url() const { return m_url; }
    //! True once a picture (not the placeholder) is shown.
    bool showsImage() const { return !m_image.isNull(); }

    QSize sizeHint() const override { return {m_side, m_side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void onFinished(const QUrl& url, const QImage& image);

    QPointer<RemoteImageLoader> m_loader;
    int m_side;
    double m_radius;
    QString m_symbol;
    int m_symbolSize;
    std::optional<QUrl> m_url;
    QImage m_image;
};

} // namespace kovalt
