// SPDX-License-Identifier: MIT
#include "core/client/Multipart.h"

#include "core/records/Json.h"

#include <QUuid>

namespace kovalt {

namespace {

QByteArray quotedName(const QString& name)
{
    if (name.contains(QChar(0)))
        throw EncodeError("multipart name holds NUL");
    QByteArray out = name.toUtf8();
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return '"' + out + '"';
}

} // namespace

MultipartBody buildMultipart(const QByteArray& fileData, const QString& fileName, const QString& mimeType,
                             const std::map<QString, QString>& fields)
{
    const QByteArray boundary = "KAgentBoundary-" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8();
    const QByteArray crlf = "\r\n";

    QByteArray body;
    body += "--" + boundary + crlf;
    body += "Content-Disposition: form-data; name=\"file\"; filename=" + quotedName(fileName) + crlf;
    body += "Content-Type: " + mimeType.toUtf8() + crlf + crlf;
    body += fileData + crlf;
    for (const auto& [name, value] : fields) {
        body += "--" + boundary + crlf;
        body += "Content-Disposition: form-data; name=" + quotedName(name) + crlf + crlf;
        body += value.toUtf8() + crlf;
    }
    body += "--" + boundary + "--" + crlf;
    return {body, "multipart/form-data; boundary=" + boundary};
}

} // namespace kovalt
