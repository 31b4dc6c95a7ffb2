// SPDX-License-Identifier: MIT
#include "app/chat/PasteAwareModel.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace kovalt::pasteaware {

// Turns plain values into the decisions the text editor acts on, keeping no changing state, so the
// image functions can also run on a worker thread. For a copied file the steps chain: imageFileUrl
// picks the candidate by extension, mayReadFile bounds its size, and mediaTypeForPath settles
// whether it is encoded again as JPEG. The sent size and the thumbnail size are each worked out
// from the decoded size.
ReturnKey decideReturn(const KeyPress& key)
{
    if (!key.isReturn)
        return ReturnKey::standard;
    // Tested before the modifiers, so Shift+Return during a composition confirms it instead of
    // breaking the line.
    if (key.composing)
        return ReturnKey::confirmComposition;
    if (key.shift || key.alt)
        return ReturnKey::lineBreak;
    return key.hasSubmitHandler ? ReturnKey::submit : ReturnKey::ignore;
}

int measuredHeight(double usedHeight, double lineHeight)
{
    const double content = std::max(usedHeight, lineHeight);
    return static_cast<int>(std::ceil(content + 2 * kVerticalInset));
}

bool heightChanged(double current, double measured)
{
    return std::abs(current - measured) > 0.5;
}

std::optional<QSize> downscaledSize(QSize size, int maxEdge)
{
    const int longest = std::max(size.width(), size.height());
    // The second test also keeps an empty size away from the division below. At 3136 × 1000 and a
    // limit of 1568 the scale is 0.5, giving 1568 × 500.
    if (maxEdge >= longest || longest <= 0)
        return std::nullopt;
    const double s = double(maxEdge) / longest;
    // std::lround rounds halves away from zero.
    return QSize(int(std::lround(size.width() * s)), int(std::lround(size.height() * s)));
}

QSizeF thumbnailSize(QSizeF size, int maxDim)
{
    if (size.width() <= 0 || size.height() <= 0)
        return size;
    // The 1.0 is what prevents enlarging: a 300 × 200 image keeps its size.
    const double s = std::min({maxDim / size.width(), maxDim / size.height(), 1.0});
    return {size.width() * s, size.height() * s};
}

namespace {
QString extensionOf(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}
} // namespace

bool hasImageExtension(const QString& path)
{
    static const QStringList kImages{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                     QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("tiff"),
                                     QStringLiteral("heic")};
    return kImages.contains(extensionOf(path));
}

QString mediaTypeForPath(const QString& path)
{
    const QString ext = extensionOf(path);
    if (ext == u"jpg" || ext == u"jpeg")
        return QStringLiteral("image/jpeg");
    if (ext == u"gif")
        return QStringLiteral("image/gif");
    if (ext == u"webp")
        return QStringLiteral("image/webp");
    return QStringLiteral("image/png");
}

std::optional<QUrl> imageFileUrl(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls)
        if (url.isLocalFile() && hasImageExtension(url.toLocalFile()))
            return url;
    return std::nullopt;
}

bool mayReadFile(qint64 bytes)
{
    return bytes >= 0 && bytes <= kMaxPastedFileBytes;
}

} // namespace kovalt::pasteaware
