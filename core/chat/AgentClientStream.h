// SPDX-License-Identifier: MIT
// One POST over a connection of its own, its reply body decoded (chunked, sized or close-delimited)
// as the bytes arrive. The agent stream does not go through QNetworkAccessManager: Qt 6.4 ends a
// chunked reply that the server cut short as if it were complete, or sends the POST again on a new
// connection, and a turn must neither be sent twice nor have its cut go unreported.
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <utility>

class QAbstractSocket;

namespace kovalt {

class AgentClientStream : public QObject {
    Q_OBJECT
public:
    enum class Failure {
        None,           //!< the body ended as its framing says
        Unreachable,    //!< no connection was made: the request never left
        ConnectionLost, //!< the connection broke after the request may have reached the server
        NotHttp,        //!< the answer was not an HTTP/1.x reply
        Other,          //!< anything else (TLS, host look-up); see errorString()
        Aborted,
    };
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    explicit AgentClientStream(QObject* parent = nullptr);
    ~AgentClientStream() override;

    //! Starts the request; `url` is http or https. Everything after happens in the event loop.
    void post(const QUrl& url, const Headers& headers, const QByteArray& body);
    //! Ends the request at once; finished() follows with Aborted unless it has already come.
    void abort();

    //! The reply's status, 0 until its head has been read.
    int status() const { return m_status; }
    //! Body bytes decoded since the last call.
    QByteArray readAll() { return std::exchange(m_body, QByteArray()); }
    bool isFinished() const { return m_finished; }
    Failure failure() const { return m_failure; }
    QString errorString() const { return m_errorString; }

    //! Decodes raw reply bytes (testing seam for the framing): returns false once the reply is done
    //! or broken. Used by the socket path too.
    bool consume(const QByteArray& bytes);
    bool bodyComplete() const { return m_state == State::Done; }

signals:
    void readyRead();
    void finished();

private:
    enum class State { Head, ChunkSize, ChunkData, ChunkEnd, Trailers, Sized, UntilClose, Done, Broken };

    void onConnected();
    void onReadable();
    void onClosed();
    void onError();
    void finish(Failure failure, QString error = {});
    bool parseHead(const QByteArray& head);
    bool takeLine(QByteArray& line);

    QPointer<QAbstractSocket> m_socket;
    QByteArray m_request;
    bool m_connected = false;
    QByteArray m_in;
    qsizetype m_pos = 0;
    qsizetype m_headSearched = 0; //!< bytes from m_pos already searched for the end of the head
    QByteArray m_body;
    State m_state = State::Head;
    qint64 m_remaining = 0;
    int m_status = 0;
    bool m_finished = false;
    Failure m_failure = Failure::None;
    QString m_errorString;
};

} // namespace kovalt
