// SPDX-License-Identifier: MIT
#include "tests/support/TempHome.h"

#include "core/store/WidgetCache.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace kovalt::test {

TempHome::TempHome()
{
    if (!m_dir.isValid())
        throw std::runtime_error("TempHome: cannot create a temporary folder");
    QDir(m_dir.path()).mkpath(QStringLiteral("data"));
    QDir(m_dir.path()).mkpath(QStringLiteral("config"));
    QDir(m_dir.path()).mkpath(QStringLiteral("cache"));
    setEnv("HOME", m_dir.path().toUtf8());
    setEnv("XDG_DATA_HOME", dataHome().toUtf8());
    setEnv("XDG_CONFIG_HOME", configHome().toUtf8());
    setEnv("XDG_CACHE_HOME", (m_dir.path() + QStringLiteral("/cache")).toUtf8());
    // QSettings reads the configuration folder once per process: each home gets its own.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, configHome());
    unsetEnv("K_AGENT_BEARER");
    unsetEnv("BRELLIN_BEARER");
}

TempHome::~TempHome()
{
    // A snapshot still on its way into the home would make it again once it is gone.
    WidgetCache::finishJobs();
    for (const auto& [name, value] : m_saved) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

void TempHome::remember(const char* name)
{
    if (m_saved.count(name))
        return;
    m_saved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
}

void TempHome::setEnv(const char* name, const QByteArray& value)
{
    remember(name);
    qputenv(name, value);
}

void TempHome::unsetEnv(const char* name)
{
    remember(name);
    qunsetenv(name);
}

} // namespace kovalt::test
