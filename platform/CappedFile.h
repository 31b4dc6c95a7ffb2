// SPDX-License-Identifier: MIT
// Reading a file with a ceiling on what is read: only a regular file is read, and never more than
// one byte over the ceiling, whatever its size claims. A pipe or a device put where a file is
// expected (a picked file, a snapshot, the capture agent's status file) is refused without a read.
#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <variant>

namespace kovalt {

//! Why a file was not taken.
struct FileRefusal {
    enum class Reason {
        NotRegularFile, //!< a pipe, a device, a folder or a socket
        TooLarge,       //!< more bytes than the ceiling
        Unreadable,     //!< missing, no permission, or a read error
    };
    Reason reason;
    QString detail; //!< the system's text for Unreadable
};

using CappedFile = std::variant<QByteArray, FileRefusal>;

//! Reads `path` (symbolic links followed) when it is a regular file of at most `cap` bytes. At most
//! `cap` + 1 bytes are read; a pipe or device is refused without a read, so nothing blocks.
CappedFile readFileCappedNow(const QString& path, qint64 cap);

//! readFileCappedNow on a worker thread, so the caller's thread never waits on the disk.
QCoro::Task<CappedFile> readFileCapped(QString path, qint64 cap);

} // namespace kovalt
