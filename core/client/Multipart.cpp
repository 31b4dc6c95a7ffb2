// SPDX-License-Identifier: MIT
#include "core/client/Multipart.h"

#include "core/records/Json.h"

#include <QUuid>

namespace kovalt {

namespace {

// The enclosing quotes are added after the escaping, so they alone stay bare: `a"b.csv` goes out
// as `"a%22b.csv"`.
QByteArray quotedName(const QString& name)
{
    if (name.contains(QChar(0)))
        throw EncodeError("multipart name holds NUL");
    QByteArray out = name.toUtf8();
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + out + '"';
}

// The type goes into a part header as it is: a line break would end the header.
QByteArray checkedMimeType(const QString& mimeType)
{
    for (const QChar c : mimeType)
        if (c == QChar(0) || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            throw EncodeError("multipart MIME type holds CR, LF or NUL");
    return mimeType.toUtf8();
}

} // namespace

MultipartBody buildMultipart(const QByteArray& fileData, const QString& fileName, const QString& mimeType,
                             const std::map<QString, QString>& fields)
{
    const QByteArray type = checkedMimeType(mimeType);
    // The content is not searched for the boundary; the parts stay apart because a fresh random
    // UUID is all but certain not to occur in it.
    const QByteArray boundary = "KAgentBoundary-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8();
    const QByteArray crlf = "\r\n";

    QByteArray body;
    body += "--" + boundary + crlf;
    body += "Content-Disposition: form-data; name=\"file\"; filename=" + quotedName(fileName) + crlf;
    // The second CRLF makes the blank line that ends the part's headers; without it the file bytes
    // would be read as more headers.
    body += "Content-Type: " + type + crlf + crlf;
    // This CRLF belongs to the delimiter that follows, so a receiver does not count it as file
    // data.
    body += fileData + crlf;
    for (const auto& [name, value] : fields) {
        body += "--" + boundary + crlf;
        body += "Content-Disposition: form-data; name=" + quotedName(name) + crlf + crlf;
        body += value.toUtf8() + crlf;
    }
    // The trailing "--" marks the last delimiter, which also closes a body without text fields.
    body += "--" + boundary + "--" + crlf;
    return {body, "multipart/form-data; boundary=" + boundary};
}

} // namespace kovalt
