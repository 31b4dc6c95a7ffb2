// SPDX-License-Identifier: MIT
// Keyed JSON snapshots of what stores and screens last showed, so that they show data at once
// when the application starts. One file per key, per account:
// Kovalt/users/<account>/widget-cache/<key>.json, folders 0700, files 0600.
//
// Every failure is silent: a snapshot that cannot be read is absent, one that cannot be written
// is not written (the earlier file stays whole).
#pragma once

#include "core/records/Json.h"
#include "platform/Paths.h"

#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace kovalt {

class WidgetCache {
public:
    //! A key names a file in the cache folder and nothing else: it is not empty, does not start
    //! with "." and holds only A–Z, a–z, 0–9, ".", "_" and "-". Other keys are refused.
    static bool isValidKey(const QString& key);

    //! The file of `key` for `account`; none when there is no account, or either is refused.
    static std::optional<QString> snapshotFile(const std::optional<QString>& account, const QString& key);

    //! The snapshot decoded as `T`, or none when it is missing, unreadable or does not decode.
    //! Creates no folder.
    template <class T>
    static std::optional<T> loadSync(const std::optional<QString>& account, const QString& key)
    {
        const auto file = snapshotFile(account, key);
        const std::optional<QByteArray> bytes = file ? paths::readFile(*file) : std::nullopt;
        if (!bytes)
            return std::nullopt;
        try {
            return decode<T>(*bytes);
        } catch (const DecodeError&) {
            return std::nullopt;
        }
    }

    //! Runs `job`, which reads or writes `file`, on the cache's own thread once every job given
    //! before it has ended. A snapshot too large to code on the GUI thread is read and written
    //! there, in the order asked for, so a read never sees a file older than a write asked for
    //! before it.
    static void runInOrder(const QString& file, std::function<void()> job);
    //! runInOrder for a job that writes `file` and says whether it worked: `written` hears that
    //! on the thread that asked, unless `receiver` is gone by then.
    static void writeInOrder(const QString& file, std::function<bool()> write, QObject* receiver,
                             std::function<void(bool worked)> written);
    //! Returns once every job given so far for `file` has ended; another file's jobs may still
    //! run, so a store that reads its snapshot at once waits for its own writes only.
    static void finishJobsOn(const QString& file);
    //! Returns once every job given so far has ended.
    static void finishJobs();

    //! Replaces the snapshot atomically; a value with no JSON form is not written.
    template <class T>
    static void saveSync(const std::optional<QString>& account, const QString& key, const T& value)
    {
        if (!snapshotFile(account, key))
            return;
        QByteArray bytes;
        try {
            bytes = encode(value);
        } catch (const EncodeError&) {
            return;
        }
        saveBy(account, key, [&bytes](QIODevice& out) { return out.write(bytes) == bytes.size(); });
    }

    //! Replaces the snapshot atomically with what `write` puts into it piece by piece; false when
    //! the account or key is refused or anything fails, and then the earlier file stays whole.
    static bool saveBy(const std::optional<QString>& account, const QString& key,
                       const std::function<bool(QIODevice&)>& write);
};

} // namespace kovalt
