// SPDX-License-Identifier: MIT
// The decisions of the chat's text editor without widgets: what Return does, how tall the content
// measures, how a pasted image is sized and typed, and which copied file may be read at all.
#pragma once

#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <optional>

namespace kovalt::pasteaware {

//! The longer side a pasted image is sent at, at most.
inline constexpr int kMaxSendEdge = 1568;
//! The longer side of the thumbnail kept for display, at most.
inline constexpr int kThumbnailEdge = 1024;
//! A copied file above this size is not read: it would stall the window.
inline constexpr qint64 kMaxPastedFileBytes = 20LL * 1024 * 1024;
//! JPEG quality of a pasted JPEG file.
inline constexpr int kJpegQuality = 80;
//! Text inset of the editor, top and bottom.
inline constexpr double kVerticalInset = 4;

enum class ReturnKey {
    standard,  //!< not Return: the editor's own handling
    confirmComposition, //!< an input method is composing: confirm it, send nothing
    lineBreak, //!< Shift or Alt held: a line break
    submit,    //!< send; nothing is inserted
    ignore,    //!< Return without a submit handler: nothing at all
};

struct KeyPress {
    bool isReturn = false;     //!< Return or keypad Enter
    bool shift = false;
    bool alt = false;          //!< Option on the other platform
    bool composing = false;    //!< input-method preedit text is present
    bool hasSubmitHandler = true;
};

//! Ctrl (Command) is not looked at, so Ctrl+Return sends like Return.
ReturnKey decideReturn(const KeyPress& key);

//! The content height written back: the larger of the laid-out height and one line, plus the
//! insets, rounded up to a whole point.
int measuredHeight(double usedHeight, double lineHeight);
//! A new height is written back only when it moved by more than half a point.
bool heightChanged(double current, double measured);

//! The size an image of `size` is re-rendered at to be sent; none when it already fits.
std::optional<QSize> downscaledSize(QSize size, int maxEdge = kMaxSendEdge);
//! The thumbnail's size: fitted inside maxDim × maxDim, never enlarged, not rounded.
QSizeF thumbnailSize(QSizeF size, int maxDim = kThumbnailEdge);

//! True for the extensions taken as image files (png, jpg, jpeg, gif, webp, tiff, heic; any case).
bool hasImageExtension(const QString& path);
//! "image/jpeg" for jpg/jpeg, "image/gif", "image/webp", else "image/png" (by lower-cased extension).
QString mediaTypeForPath(const QString& path);

//! The first URL that may be read as a pasted image: a local file with an image extension. Other
//! schemes are never fetched; they paste as text.
std::optional<QUrl> imageFileUrl(const QList<QUrl>& urls);
//! A local file of `bytes` is read only up to the limit.
bool mayReadFile(qint64 bytes);

} // namespace kovalt::pasteaware
