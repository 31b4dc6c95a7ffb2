// SPDX-License-Identifier: MIT
#include "app/kit/html/HtmlPolicy.h"

namespace kovalt::html {

namespace {

bool isRemote(const QString& scheme)
{
    return scheme == u"http" || scheme == u"https";
}

} // namespace

bool allowsRequest(const QUrl& url, Request request, bool remoteContent, const QString& documentScheme)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"data")
        return true;
    if (request == Request::Document)
        return scheme == documentScheme.toLower();
    return remoteContent && isRemote(scheme);
}

LinkAction linkAction(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return isRemote(scheme) || scheme == u"mailto" ? LinkAction::Open : LinkAction::Drop;
}

QByteArray mailDocumentHead()
{
    return QByteArrayLiteral("<!DOCTYPE html>\n"
                             "<html>\n"
                             "<head>\n"
                             "<meta charset=\"utf-8\">\n"
                             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                             "<style>\n"
                             "  * { box-sizing: border-box; }\n"
                             "  body {\n"
                             "    font-family: -apple-system, BlinkMacSystemFont, sans-serif;\n"
                             "    font-size: 14px; line-height: 1.6;\n"
                             "    color: #374151; margin: 12px; padding: 0;\n"
                             "    word-break: break-word; overflow-wrap: anywhere;\n"
                             "  }\n"
                             "  img { max-width: 100%; height: auto; }\n"
                             "  a { color: #4F46E5; }\n"
                             "  table { max-width: 100%; word-break: break-word; }\n"
                             "  pre, code { white-space: pre-wrap; font-size: 12px; }\n"
                             "</style>\n"
                             "</head>\n"
                             "<body>");
}

QByteArray mailDocumentTail()
{
    return QByteArrayLiteral("</body>\n</html>");
}

QString mailDocument(const QString& mailHtml)
{
    return QString::fromUtf8(mailDocumentHead()) + mailHtml + QString::fromUtf8(mailDocumentTail());
}

} // namespace kovalt::html
