// SPDX-License-Identifier: MIT
// What the hardened HTML view lets a document do, as plain decisions: which requests it may
// make, where a clicked link goes, and the document a mail body is shown in.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace kovalt::html {

//! What asks for an address: the view's own top-level load, or anything inside the document
//! (images, style sheets, fonts, frames).
enum class Request { Document, Resource };

//! Whether a request may go out: inline data: content always; the view's own document scheme
//! only as the top-level document; http(s) only inside the document and only with
//! `remoteContent`; every other scheme (file:, qrc:, about:, custom ones) never.
bool allowsRequest(const QUrl& url, Request request, bool remoteContent, const QString& documentScheme);

//! `html` carrying a Content-Security-Policy that lets nothing load but its inline styles and its
//! data: images, style sheets, fonts and media: what a document without remote content is shown
//! as, so the engine refuses the rest apart from the request filter. The policy goes in a meta
//! element the engine reads before anything else of the document that could load.
QString withoutRemoteContent(const QString& html);

//! What a clicked link does: http(s) and mailto leave for the desktop's browser or mail
//! program; everything else is dropped. The view itself never follows a link.
enum class LinkAction { Open, Drop };
LinkAction linkAction(const QUrl& url);

//! The fixed head and tail a mail body is shown between: its only style sheet, in light colours.
QByteArray mailDocumentHead();
QByteArray mailDocumentTail();
//! The head, the mail HTML unchanged, the tail.
QString mailDocument(const QString& mailHtml);

} // namespace kovalt::html
