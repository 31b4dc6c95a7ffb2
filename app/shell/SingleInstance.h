// SPDX-License-Identifier: MIT
// One application per user session: the first start claims a lock file in a private runtime
// folder of the user's own and listens on a socket next to it; a later start asks it to show its
// window and ends. Nobody else can make either file there, so no other local user can take the
// claim, and the lock lets exactly one of two simultaneous starts win.
#pragma once

#include <QObject>

#include <memory>

class QLocalServer;
class QLockFile;

namespace kovalt {

class SingleInstance final : public QObject {
    Q_OBJECT
public:
    //! `folder` empty: runtimeFolder().
    explicit SingleInstance(QString folder = {}, QObject* parent = nullptr);
    ~SingleInstance() override;

    //! "$XDG_RUNTIME_DIR/Kovalt" when the runtime folder is ours and closed to others; else the
    //! data folder's "run" (~/.local/share/Kovalt/run), never a guessable name in /tmp.
    static QString runtimeFolder();

    //! True when this process is the first: it holds the claim and listens for later starts.
    //! False when another instance holds it; that one has been asked to raise its window. When no
    //! private folder can be had, true (the application runs, unguarded).
    bool claim();

signals:
    void raiseRequested();

private:
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

} // namespace kovalt
