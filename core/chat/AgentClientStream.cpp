// SPDX-License-Identifier: MIT
#include "core/chat/AgentClientStream.h"

#include <QSslSocket>
#include <QTcpSocket>

namespace kovalt {

namespace {

// A head, or a chunk-size or trailer line, longer than this is not a reply we can take: whole or
// still arriving (without its terminator, of which a CR or up to three head bytes may be here).
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
// Counted without the line ending: takeLine() strips the LF and an optional CR before the size is
// compared.
constexpr qsizetype kMaxLineBytes = 8 * 1024;

QByteArray hostHeader(const QUrl& url)
{
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // QUrl::host() returns an IPv6 address without its brackets, and the header needs them to tell
    // the address from the port.
    if (host.contains(':'))
        host = '[' + host + ']';
    const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
    if (url.port(defaultPort) != defaultPort)
        host += ':' + QByteArray::number(url.port());
    return host;
}

} // namespace

AgentClientStream::AgentClientStream(QObject* parent)
    : QObject(parent)
{
}

AgentClientStream::~AgentClientStream()
{
    // Disconnected first, because abort() can emit disconnected() at once and would call
    // onClosed() on an object being destroyed. The pointer is already null if the deleteLater()
    // from finish() has run.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
    }
}

// Builds the whole request in m_request; onConnected() writes it once the connection stands. An
// object serves one request, since neither the decoder state nor m_finished is reset here. Headers
// go out as given, next to the Host, Content-Length and Connection lines added here.
void AgentClientStream::post(const QUrl& url, const Headers& headers, const QByteArray& body)
{
    const bool tls = url.scheme() == QLatin1String("https");
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    m_request = "POST " + target + " HTTP/1.1\r\nHost: " + hostHeader(url) + "\r\n";
    for (const auto& [name, value] : headers)
        m_request += name + ": " + value + "\r\n";
    // One connection per turn, never reused: nothing can send the turn a second time.
    m_request += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;

    if (tls) {
        if (!QSslSocket::supportsSsl()) {
            // Queued, so that isFinished() does not turn true before post() has returned.
            QMetaObject::invokeMethod(this, [this] { finish(Failure::Other, QStringLiteral("TLS is not available")); },
                                      Qt::QueuedConnection);
            return;
        }
        auto* socket = new QSslSocket(this);
        m_socket = socket;
        // Waits for encrypted(), not connected(): m_connected then means the handshake is over,
        // and a close during it counts as Unreachable.
        connect(socket, &QSslSocket::encrypted, this, &AgentClientStream::onConnected);
        // Certificate and host name are checked (the default); any TLS error ends the request.
        socket->connectToHostEncrypted(url.host(), quint16(url.port(443)));
    } else {
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::connected, this, &AgentClientStream::onConnected);
        m_socket->connectToHost(url.host(), quint16(url.port(80)));
    }
    connect(m_socket, &QAbstractSocket::readyRead, this, &AgentClientStream::onReadable);
    connect(m_socket, &QAbstractSocket::disconnected, this, &AgentClientStream::onClosed);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &AgentClientStream::onError);
}

void AgentClientStream::abort()
{
    finish(Failure::Aborted);
}

void AgentClientStream::onConnected()
{
    m_connected = true;
    // The exchange leaves m_request empty, which frees the body and leaves nothing to write again.
    m_socket->write(std::exchange(m_request, QByteArray()));
}

void AgentClientStream::onReadable()
{
    if (m_finished || !m_socket)
        return;
    const bool more = consume(m_socket->readAll());
    // Announced before any finish(), so the last body bytes are not overtaken by finished(). A
    // slot may call abort() here, hence the second look at m_finished.
    if (!m_body.isEmpty())
        emit readyRead();
    if (m_finished)
        return;
    // consume() returns false for a complete reply as well as a broken one, so Done is tested
    // first. A break before a final status was read means NotHttp, a later one ConnectionLost.
    if (m_state == State::Done)
        finish(Failure::None);
    else if (!more)
        finish(m_status == 0 ? Failure::NotHttp : Failure::ConnectionLost, QStringLiteral("malformed reply framing"));
}

void AgentClientStream::onClosed()
{
    if (m_finished)
        return;
    // The end of the reply may still sit in the socket's buffer; judging the state before decoding
    // it would report a complete reply as cut.
    if (m_socket && m_socket->bytesAvailable() > 0)
        onReadable();
    if (m_finished)
        return;
    // Without a length or chunked framing, the close is the end of the body; otherwise it is a cut.
    if (m_state == State::UntilClose || m_state == State::Done)
        finish(Failure::None);
    else
        finish(m_connected ? Failure::ConnectionLost : Failure::Unreachable);
}

void AgentClientStream::onError()
{
    if (m_finished || !m_socket)
        return;
    const QAbstractSocket::SocketError error = m_socket->error();
    // Qt reports the server's close as an error, yet it is the normal end of a "Connection: close"
    // reply. onClosed() decides from the decoder state whether it came too early.
    if (error == QAbstractSocket::RemoteHostClosedError) {
        onClosed();
        return;
    }
    const QString text = m_socket->errorString();
    if (!m_connected && (error == QAbstractSocket::ConnectionRefusedError || error == QAbstractSocket::NetworkError))
        finish(Failure::Unreachable, text);
    else if (m_connected && (error == QAbstractSocket::NetworkError || error == QAbstractSocket::SocketTimeoutError))
        finish(Failure::ConnectionLost, text);
    else
        finish(Failure::Other, text);
}

// Every ending passes through here and the first one wins, so a disconnect that follows an error
// or abort() changes nothing.
void AgentClientStream::finish(Failure failure, QString error)
{
    if (m_finished)
        return;
    m_finished = true;
    m_failure = failure;
    m_errorString = std::move(error);
    if (m_socket) {
        // Cuts the signals before abort(), which would otherwise call back into onClosed().
        // Deletion is deferred because this often runs inside a slot called by that same socket.
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    // Queued: whoever awaits finished() may destroy this object as soon as it resumes.
    QMetaObject::invokeMethod(this, &AgentClientStream::finished, Qt::QueuedConnection);
}

// Takes the next line from m_in without its LF or CRLF. Without an LF it returns false and leaves
// m_pos alone, so the caller can try again when more bytes are in.
bool AgentClientStream::takeLine(QByteArray& line)
{
    const qsizetype end = m_in.indexOf('\n', m_pos);
    if (end < 0)
        return false;
    qsizetype stop = end;
    if (stop > m_pos && m_in[stop - 1] == '\r')
        --stop;
    line = m_in.mid(m_pos, stop - m_pos);
    m_pos = end + 1;
    return true;
}

// Reads a head whose lines end in LF alone, and picks the state that decodes the body. False means
// the reply cannot be taken.
bool AgentClientStream::parseHead(const QByteArray& head)
{
    const QList<QByteArray> lines = head.split('\n');
    const QByteArray statusLine = lines.front().trimmed();
    // "HTTP/1.1 200 OK"
    if (!statusLine.startsWith("HTTP/1.") || statusLine.size() < 12 || statusLine[8] != ' ')
        return false;
    bool ok = false;
    // In "HTTP/1.1 200 OK" the code is at 9 to 11 and a space at 12. "HTTP/1.1 2000" fails on its
    // fourth digit; a line ending right after the code passes.
    const int status = statusLine.mid(9, 3).toInt(&ok);
    if (!ok || status < 100 || status > 999 || (statusLine.size() > 12 && statusLine[12] != ' '))
        return false;
    bool chunked = false;
    qint64 length = -1;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed().toLower();
        const QByteArray value = lines[i].mid(colon + 1).trimmed().toLower();
        if (name == "transfer-encoding")
            chunked = value.endsWith("chunked");
        else if (name == "content-length") {
            length = value.toLongLong(&ok);
            if (!ok || length < 0)
                return false;
        }
    }
    // m_state stays Head and m_status 0, so consume() goes on to the next head. 101 is refused
    // because what follows it is no longer HTTP/1.x.
    if (status < 200) {
        // An interim reply ("100 Continue"): the real one follows.
        return status != 101;
    }
    m_status = status;
    // These two have no body whatever their headers say. Chunked framing is tested before the
    // length because it overrides Content-Length.
    if (status == 204 || status == 304)
        m_state = State::Done;
    else if (chunked)
        m_state = State::ChunkSize;
    else if (length >= 0) {
        m_remaining = length;
        // Zero must go straight to Done: the Sized step takes nothing from an empty remainder and
        // would never leave that state.
        m_state = length == 0 ? State::Done : State::Sized;
    } else {
        m_state = State::UntilClose;
    }
    return true;
}

// Adds the bytes to m_in and steps the state machine until a state needs more input. m_pos marks
// what is used up; an incomplete piece stays for the next call, so input may be split anywhere.
bool AgentClientStream::consume(const QByteArray& bytes)
{
    if (m_state == State::Done || m_state == State::Broken)
        return false;
    m_in += bytes;
    // Drops the undecoded input but keeps m_body, so body bytes decoded before the break can still
    // be read.
    const auto broken = [this] {
        m_state = State::Broken;
        m_in.clear();
        m_pos = 0;
        return false;
    };
    for (bool progress = true; progress;) {
        progress = false;
        switch (m_state) {
        case State::Head: {
            // Only bytes not searched yet, and the three before them that may start the terminator.
            const qsizetype from = m_pos + std::max<qsizetype>(0, m_headSearched - 3);
            // Both CRLF CRLF and a bare LF LF end a head; whichever starts first wins, and skip is
            // its length.
            qsizetype end = m_in.indexOf("\r\n\r\n", from);
            qsizetype skip = 4;
            if (const qsizetype bare = m_in.indexOf("\n\n", from); bare >= 0 && (end < 0 || bare < end)) {
                end = bare;
                skip = 2;
            }
            if (end < 0) {
                m_headSearched = m_in.size() - m_pos;
                // Up to three searched bytes may belong to a terminator still arriving, so 65539
                // bytes are tolerated and 65540 are not.
                if (m_headSearched - 3 > kMaxHeadBytes)
                    return broken();
                break;
            }
            // Another head follows an interim reply, and its search has to start afresh.
            m_headSearched = 0;
            if (end - m_pos > kMaxHeadBytes)
                return broken();
            QByteArray head = m_in.mid(m_pos, end - m_pos);
            head.replace("\r\n", "\n");
            m_pos = end + skip;
            if (!parseHead(head))
                return broken();
            progress = true;
            break;
        }
        case State::ChunkSize: {
            QByteArray line;
            if (!takeLine(line)) {
                if (m_in.size() - m_pos - 1 > kMaxLineBytes)
                    return broken();
                break;
            }
            if (line.size() > kMaxLineBytes)
                return broken();
            // A chunk extension is ignored: "1A;name=x" gives the digits "1A", a chunk of 26
            // bytes.
            const qsizetype semicolon = line.indexOf(';');
            const QByteArray digits = (semicolon >= 0 ? line.left(semicolon) : line).trimmed();
            bool ok = false;
            const qint64 size = digits.toLongLong(&ok, 16);
            // toLongLong() takes a sign, which a chunk size may not have; "-0" would even pass the
            // test for negative sizes. Overflow clears ok.
            if (!ok || size < 0 || digits.isEmpty() || digits.startsWith('+') || digits.startsWith('-'))
                return broken();
            m_remaining = size;
            m_state = size == 0 ? State::Trailers : State::ChunkData;
            progress = true;
            break;
        }
        case State::ChunkData:
        case State::Sized: {
            // With 10 bytes due and 4 held, 4 are moved and 6 stay due. With none held the loop
            // ends and waits.
            const qint64 take = std::min<qint64>(m_remaining, m_in.size() - m_pos);
            if (take <= 0)
                break;
            m_body.append(m_in.constData() + m_pos, take);
            m_pos += take;
            m_remaining -= take;
            if (m_remaining == 0)
                m_state = m_state == State::Sized ? State::Done : State::ChunkEnd;
            progress = true;
            break;
        }
        case State::ChunkEnd: {
            QByteArray line;
            if (!takeLine(line)) {
                // A line end is at most two bytes, so two without an LF cannot be one. A single
                // held byte may be the CR.
                if (m_in.size() - m_pos >= 2)
                    return broken();
                break;
            }
            if (!line.isEmpty())
                return broken();
            m_state = State::ChunkSize;
            progress = true;
            break;
        }
        case State::Trailers: {
            QByteArray line;
            if (!takeLine(line)) {
                if (m_in.size() - m_pos - 1 > kMaxLineBytes)
                    return broken();
                break;
            }
            if (line.size() > kMaxLineBytes)
                return broken();
            // Trailer fields are read past and dropped; the empty line completes the reply.
            if (line.isEmpty())
                m_state = State::Done;
            progress = true;
            break;
        }
        case State::UntilClose:
            // No progress is reported, as all input is taken. Only onClosed() can end this state.
            m_body.append(m_in.constData() + m_pos, m_in.size() - m_pos);
            m_pos = m_in.size();
            break;
        case State::Done:
        case State::Broken:
            break;
        }
    }
    // Used bytes are removed once per call instead of at each step, which saves moving the rest
    // repeatedly. m_headSearched counts from m_pos, so it stays right after the shift.
    m_in.remove(0, m_pos);
    m_pos = 0;
    return m_state != State::Done && m_state != State::Broken;
}

} // namespace kovalt
