// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace kovalt::test {

//! Points HOME and the XDG folders at a fresh temporary folder for the life of the object, and
//! restores the previous values after. The folder goes once the snapshots written to it are there. Token variables are cleared so the developer's own never
//! leak into a test.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    QString path() const { return m_dir.path(); }
    QString dataHome() const { return m_dir.path() + QStringLiteral("/data"); }
    QString configHome() const { return m_dir.path() + QStringLiteral("/config"); }

    //! Sets an environment variable until the home is dropped.
    void setEnv(const char* name, const QByteArray& value);
    void unsetEnv(const char* name);

private:
    void remember(const char* name);

    QTemporaryDir m_dir;
    std::map<QByteArray, std::optional<QByteArray>> m_saved;
};

//! A test fixture with a temporary home.
class TempHomeTest : public ::testing::Test {
protected:
    TempHome home;
};

} // namespace kovalt::test
