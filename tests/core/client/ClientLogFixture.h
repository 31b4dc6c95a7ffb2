// SPDX-License-Identifier: MIT
// A client test that hears every line the client logs, its debug lines included.
#pragma once

#include "tests/core/client/ClientFixture.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>

namespace kovalt::test {

class ClientLogTest : public ClientTest {
protected:
    void SetUp() override
    {
        {
            QMutexLocker lock(&mutex());
            collected().clear();
        }
        QLoggingCategory::setFilterRules(QStringLiteral("kovalt.client.debug=true"));
        m_previous = qInstallMessageHandler(collect);
    }

    void TearDown() override
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }

    //! The lines logged since the test began.
    static QStringList logLines()
    {
        QMutexLocker lock(&mutex());
        return collected();
    }

private:
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList& collected()
    {
        static QStringList lines;
        return lines;
    }
    static void collect(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        QMutexLocker lock(&mutex());
        collected() << message;
    }

    QtMessageHandler m_previous = nullptr;
};

} // namespace kovalt::test
