// SPDX-License-Identifier: MIT
#include "app/kit/html/HtmlPolicy.h"

namespace kovalt::html {

namespace {

bool isRemote(const QString& scheme)
{
    return scheme == u"http" || scheme == u"https";
}

bool isBlank(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\f' || c == u'\r' || c == u' ';
}

//! Where the doctype ends, read as the HTML parser reads what may stand before it: blanks and
//! comments. 0 when no doctype comes first, or anything before its end is left open.
qsizetype afterDoctype(QStringView html)
{
    qsizetype at = 0;
    while (true) {
        while (at < html.size() && isBlank(html[at]))
            ++at;
        const QStringView rest = html.mid(at);
        qsizetype end = -1;
        if (rest.startsWith(u"<!--")) {
            // Ends at the first "-->" (so "<!-->" and "<!--->" are whole) or "--!>" after "<!--".
            const qsizetype dashes = html.indexOf(u"-->", at + 2);
            const qsizetype bang = html.indexOf(u"--!>", at + 4);
            if (dashes >= 0)
                end = dashes + 3;
            if (bang >= 0 && (end < 0 || bang + 4 < end))
                end = bang + 4;
        } else if (rest.startsWith(u"<!doctype", Qt::CaseInsensitive)) {
            // A doctype ends at its first '>', also one inside its quoted identifiers.
            const qsizetype close = html.indexOf(u'>', at);
            return close < 0 ? 0 : close + 1;
        } else if (rest.startsWith(u"<!") || rest.startsWith(u"<?")) {
            // Any other "<!" or "<?" is read as a comment up to its first '>'.
            const qsizetype close = html.indexOf(u'>', at);
            if (close >= 0)
                end = close + 1;
        }
        if (end < 0)
            return 0;
        at = end;
    }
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

QString withoutRemoteContent(const QString& html)
{
    // Before the doctype, the meta element would have the doctype ignored and the document laid
    // out in quirks mode; right after it, the element still comes before anything that loads.
    // Without a doctype the document is in quirks mode anyway, and the element goes first.
    static const QString meta = QStringLiteral(
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; "
        "style-src 'unsafe-inline' data:; font-src data:; media-src data:\">");
    QString shown = html;
    shown.insert(afterDoctype(html), meta);
    return shown;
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
