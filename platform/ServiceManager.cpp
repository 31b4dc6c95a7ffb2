// SPDX-License-Identifier: MIT
#include "platform/ServiceManager.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

namespace kovalt {

// Keeps systemd user unit files and drives systemctl and systemd-run, with commands passing
// through one runner that a caller may replace. Exit status 0 counts as success, so a program that
// could not start gives the same false as one that declined. Unit names are checked before they
// become part of a path or an argument list. Writing a unit only changes the file: call
// daemonReload after writeUnit and before starting, restarting or enabling the unit, or systemd
// keeps using the definition it has loaded.
ServiceManager::ServiceManager(Runner runner, QString unitDirectory)
    : m_runner(runner ? std::move(runner) : Runner(&ServiceManager::runProcess)),
      m_unitDirectory(unitDirectory.isEmpty()
                          ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                                QStringLiteral("/systemd/user")
                          : std::move(unitDirectory))
{
}

ServiceManager& ServiceManager::shared()
{
    static ServiceManager manager;
    return manager;
}

// Blocks the calling thread until the program ends, for up to about 26 seconds: 5 to start, 20 to
// finish and 1 after a kill. The child's output is discarded, so the exit status is all a caller
// learns.
int ServiceManager::runProcess(const QString& program, const QStringList& arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return -1;
    QProcess process;
    // Nothing of ours goes to another program's environment.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removed from the child's copy only; this process keeps both variables.
    environment.remove(QStringLiteral("K_AGENT_BEARER"));
    environment.remove(QStringLiteral("BRELLIN_BEARER"));
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(path, arguments);
    if (!process.waitForStarted(5000))
        return -1;
    if (!process.waitForFinished(20000)) {
        // The short wait after the kill lets the child be collected before the QProcess is
        // destroyed.
        process.kill();
        process.waitForFinished(1000);
        return -1;
    }
    // An exit code means something only after a normal exit, so a crash is reported as -1 and
    // cannot pass for success.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

bool ServiceManager::systemctl(QStringList arguments) const
{
    arguments.prepend(QStringLiteral("--user"));
    return m_runner(QStringLiteral("systemctl"), arguments) == 0;
}

bool ServiceManager::isAvailable() const
{
    // Threads that both find 0 may both ask, and the later store stands. A negative answer is
    // remembered too, for the life of this object.
    if (m_available.load() == 0)
        m_available.store(systemctl({QStringLiteral("show-environment")}) ? 1 : 2);
    return m_available.load() == 1;
}

bool ServiceManager::isValidUnitName(const QString& name)
{
    // No slash can match, so a name cannot lead out of the unit directory. The 1 to 200 characters
    // are counted before the suffix: ".service" fails the pattern, while ".x.service" matches it
    // and is stopped by the leading dot check.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9@._-]{1,200}\\.(service|timer)$"));
    return pattern.match(name).hasMatch() && !name.startsWith(QLatin1Char('.'));
}

bool ServiceManager::writeUnit(const QString& name, const QByteArray& contents, QString* error) const
{
    if (!isValidUnitName(name)) {
        if (error)
            *error = QStringLiteral("invalid unit name");
        return false;
    }
    const QString path = m_unitDirectory + QLatin1Char('/') + name;
    // Unchanged text also gives false, but leaves `error` untouched, which is how a caller tells
    // it from a failure. An empty optional never equals `contents`, so even an empty unit gets
    // written the first time.
    if (readUnit(name) == contents)
        return false;
    if (!QDir().mkpath(m_unitDirectory)) {
        if (error)
            *error = QStringLiteral("cannot create ") + m_unitDirectory;
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the unit at commit, so a failed or short
    // write leaves the old unit in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

std::optional<QByteArray> ServiceManager::readUnit(const QString& name) const
{
    if (!isValidUnitName(name))
        return std::nullopt;
    return paths::readFile(m_unitDirectory + QLatin1Char('/') + name);
}

bool ServiceManager::daemonReload() const
{
    return systemctl({QStringLiteral("daemon-reload")});
}

bool ServiceManager::start(const QString& unit) const
{
    return isValidUnitName(unit) && systemctl({QStringLiteral("start"), unit});
}

bool ServiceManager::restart(const QString& unit) const
{
    return isValidUnitName(unit) && systemctl({QStringLiteral("restart"), unit});
}

bool ServiceManager::isActive(const QString& unit) const
{
    // False covers an inactive unit, an invalid name and a systemctl that could not run.
    return isValidUnitName(unit) && systemctl({QStringLiteral("is-active"), QStringLiteral("--quiet"), unit});
}

bool ServiceManager::enableNow(const QString& unit) const
{
    return isValidUnitName(unit) && systemctl({QStringLiteral("enable"), QStringLiteral("--now"), unit});
}

bool ServiceManager::runLater(const QString& unit, const QString& program, int delaySeconds) const
{
    // `unit` comes without its suffix: "backup" is checked as "backup.service". True means that
    // the start was scheduled, not that the program ran.
    if (!isValidUnitName(unit + QStringLiteral(".service")) || !isSafePath(program))
        return false;
    // With --collect a failed unit is unloaded as well, so its name can be used again.
    return m_runner(QStringLiteral("systemd-run"),
                    {QStringLiteral("--user"), QStringLiteral("--collect"),
                     QStringLiteral("--on-active=") + QString::number(delaySeconds), QStringLiteral("--unit=") + unit,
                     program}) == 0;
}

namespace {

bool hasControlCharacter(const QString& text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

} // namespace

// For example, a"b%c$d becomes "a\"b%%c$$d", with the outer quotes included.
std::optional<QString> ServiceManager::quoteExecArgument(const QString& value)
{
    // A line break would end the Exec line in the middle of the value, and quoting does not
    // prevent that.
    if (hasControlCharacter(value))
        return std::nullopt;
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        // "%" starts a unit specifier; "$" an environment expansion.
        if (c == QLatin1Char('%')) {
            out += QStringLiteral("%%");
            continue;
        }
        if (c == QLatin1Char('$')) {
            out += QStringLiteral("$$");
            continue;
        }
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

// Looks at the text alone; the file need not exist.
bool ServiceManager::isSafePath(const QString& path)
{
    return path.startsWith(QLatin1Char('/')) && !hasControlCharacter(path);
}

} // namespace kovalt
