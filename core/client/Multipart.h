// SPDX-License-Identifier: MIT
// multipart/form-data bodies for uploads: one file part, then text fields.
#pragma once

#include <QByteArray>
#include <QString>

#include <map>

namespace kovalt {

struct MultipartBody {
    QByteArray data;
    QByteArray contentType; //!< "multipart/form-data; boundary=…"
};

//! The file part (field name "file") comes first, then one part per field in name order. Each body
//! gets a fresh boundary "KAgentBoundary-<uuid>". In the file name and the field names, `"`, CR and
//! LF are written as %22, %0D and %0A so they cannot end the header; a name holding NUL, or a MIME
//! type holding CR, LF or NUL, fails with EncodeError. Values and file bytes go in unchanged.
MultipartBody buildMultipart(const QByteArray& fileData, const QString& fileName, const QString& mimeType,
                             const std::map<QString, QString>& fields);

} // namespace kovalt
