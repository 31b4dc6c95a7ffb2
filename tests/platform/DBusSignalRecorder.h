// SPDX-License-Identifier: MIT
// Keeps every D-Bus signal it is connected to, for tests that watch what goes out on a bus.
#pragma once

#include <QDBusMessage>
#include <QObject>

#include <vector>

namespace kovalt::test {

class DBusSignalRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<QDBusMessage> received;

public slots:
    void record(const QDBusMessage& message) { received.push_back(message); }
};

} // namespace kovalt::test
