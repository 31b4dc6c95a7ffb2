// SPDX-License-Identifier: MIT
// The per-user service manager (systemd --user): unit files and the few systemctl calls the
// application needs. Programs run with an argument list, never through a shell.
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>

namespace kovalt {

class ServiceManager {
public:
    //! Runs a program to its end; gives its exit status, or -1 when it could not start or did
    //! not end in time.
    using Runner = std::function<int(const QString& program, const QStringList& arguments)>;

    //! `unitDirectory` empty: $XDG_CONFIG_HOME/systemd/user.
    explicit ServiceManager(Runner runner = {}, QString unitDirectory = {});

    static ServiceManager& shared();

    //! A user service manager answers. Asked once, then remembered.
    bool isAvailable() const;
    QString unitDirectory() const { return m_unitDirectory; }

    //! Letters, digits and "@._-", ending in ".service" or ".timer".
    static bool isValidUnitName(const QString& name);

    //! Writes the unit file when its text differs; true when it was written.
    //! Nothing is written for an invalid name; `error` then says why.
    bool writeUnit(const QString& name, const QByteArray& contents, QString* error = nullptr) const;
    std::optional<QByteArray> readUnit(const QString& name) const;

    bool daemonReload() const;
    bool start(const QString& unit) const;
    bool restart(const QString& unit) const;
    bool isActive(const QString& unit) const;
    bool enableNow(const QString& unit) const;
    //! Starts `program` (no arguments) as the transient unit `unit` after `delaySeconds`.
    bool runLater(const QString& unit, const QString& program, int delaySeconds) const;

    //! A value for an Exec line: quoted, with "\\", "\"" and "%" escaped. Nothing for text
    //! holding control characters, which no unit file can carry safely.
    static std::optional<QString> quoteExecArgument(const QString& value);
    //! The process's whole real path check: absolute, no control characters.
    static bool isSafePath(const QString& path);

    //! The default runner: QProcess with an argument list, without token variables, 20 s limit.
    static int runProcess(const QString& program, const QStringList& arguments);

private:
    bool systemctl(QStringList arguments) const;

    Runner m_runner;
    QString m_unitDirectory;
    //! 0 not asked yet, 1 available, 2 not; asked from worker threads too.
    mutable std::atomic<int> m_available{0};
};

} // namespace kovalt
