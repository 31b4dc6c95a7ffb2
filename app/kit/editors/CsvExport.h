// SPDX-License-Identifier: MIT
// The file the CSV share sheet writes: a private per-user folder (0700) and a private file (0600)
// named after the minute of the export. QtCore only.
#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

namespace kovalt {

//! One export handed to the sheet; every one has a fresh id, so each export is a new sheet.
struct ShareableCSV {
    QUuid id = QUuid::createUuid();
    QString content;
};

struct CsvExport {
    //! "k-agent-finance-yyyy-MM-dd-HHmm.csv" of `now` in the device's time zone.
    static QString fileName(const QDateTime& now);
    //! The private folder exports go to: <XDG cache>/Kovalt/exports. Not the shared temporary
    //! folder, where another local user could create the name first.
    static QString defaultFolder();

    struct Result {
        QString path;                 //!< where the file is (or was meant to be)
        std::optional<QString> error; //!< why it could not be written
    };
    //! Writes `csv` as UTF-8 without a byte-order mark into `folder`/fileName(now), replacing a file
    //! of the same minute whole. The folder is created 0700 and must be a real folder of this user;
    //! the file is 0600.
    static Result write(const QString& csv, const QString& folder, const QDateTime& now);
};

} // namespace kovalt
