// SPDX-License-Identifier: MIT
// One application per user session: a second start asks the first to show its window and ends.
#pragma once

#include <QObject>

class QLocalServer;

namespace kovalt {

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    //! `name` empty: "kovalt-" and the user id.
    explicit SingleInstance(QString name = {}, QObject* parent = nullptr);

    //! True when this process is the first: it then listens for later starts. False when another
    //! instance answered; it has been asked to raise its window.
    bool claim();

signals:
    void raiseRequested();

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};

} // namespace kovalt
