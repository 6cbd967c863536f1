#include "LoopbackHttpServer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
    }
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::accept);
    m_server.listen(QHostAddress::LocalHost, 0);
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The sockets outlive this object's members otherwise, and their disconnected handlers touch them.
    const QList<QTcpSocket*> sockets = m_connections.keys();
    m_connections.clear();
    for (QTcpSocket* socket : sockets) {
        socket->disconnect(this);
        delete socket;
    }
}

QUrl LoopbackHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()));
}

void LoopbackHttpServer::setResponse(const QString& path, const Response& response)
{
    m_responses.insert(path, response);
}

void LoopbackHttpServer::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        m_connections.insert(socket, Connection{});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
    }
}

void LoopbackHttpServer::readRequest(QTcpSocket* socket)
{
    Connection& connection = m_connections[socket];
    connection.request += socket->readAll();
    if (connection.answering || !connection.request.contains("\r\n\r\n"))
        return;
    connection.answering = true;

    // "GET /path HTTP/1.1"
    const QList<QByteArray> requestLine = connection.request.left(connection.request.indexOf("\r\n")).split(' ');
    const QString path = requestLine.size() >= 2 ? QString::fromUtf8(requestLine[1]) : QString();
    ++m_requests[path];
    m_sent[path] = 0;
    connection.path = path;
    connection.response = m_responses.value(path, Response{404, {}, true, -1, 16 * 1024, 2});

    const Response& response = connection.response;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    head += "Content-Type: application/octet-stream\r\n";
    if (response.sendContentLength)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head);
    if (response.headDelayMs > 0) {
        socket->flush();
        QTimer::singleShot(response.headDelayMs, socket, [this, socket] { sendNextChunk(socket); });
    } else {
        sendNextChunk(socket);
    }
}

void LoopbackHttpServer::sendNextChunk(QTcpSocket* socket)
{
    if (!m_connections.contains(socket))
        return;
    Connection& connection = m_connections[socket];
    const Response& response = connection.response;
    const qint64 end = response.cutAfter >= 0 ? qMin<qint64>(response.cutAfter, response.body.size())
                                              : response.body.size();
    if (connection.sent >= end) {
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    const qint64 size = qMin(response.chunkSize, end - connection.sent);
    socket->write(response.body.mid(connection.sent, size));
    connection.sent += size;
    m_sent[connection.path] = connection.sent;
    socket->flush();
    QTimer::singleShot(response.chunkDelayMs, socket, [this, socket] { sendNextChunk(socket); });
}
