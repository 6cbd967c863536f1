#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for tests. Each path answers with a scripted response; the body
// goes out in chunks with a short pause between them, so clients see several progress events.
class LoopbackHttpServer : public QObject {
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QByteArray body;
        bool sendContentLength = true;
        // Close the connection after this many body bytes (-1: send the whole body).
        qint64 cutAfter = -1;
        qint64 chunkSize = 16 * 1024;
        int chunkDelayMs = 2;
        // Pause between the head and the first chunk (0: send them together). The network stack reports
        // progress at most every 100 ms counted from the request, so data that arrives sooner is first
        // reported with the data that follows it.
        int headDelayMs = 0;
    };

    explicit LoopbackHttpServer(QObject* parent = nullptr);
    ~LoopbackHttpServer() override;

    bool isListening() const { return m_server.isListening(); }
    // http://127.0.0.1:<port>/
    QUrl baseUrl() const;

    // Unknown paths answer 404 with an empty body.
    void setResponse(const QString& path, const Response& response);
    int requestCount(const QString& path) const { return m_requests.value(path); }
    // Body bytes written for the latest request of the path.
    qint64 bodyBytesSent(const QString& path) const { return m_sent.value(path); }
    // Connections the clients have not closed yet.
    qsizetype openConnections() const { return m_connections.size(); }

private:
    struct Connection {
        QByteArray request;
        QString path;
        Response response;
        qint64 sent = 0;
        bool answering = false;
    };

    void accept();
    void readRequest(QTcpSocket* socket);
    void sendNextChunk(QTcpSocket* socket);

    QTcpServer m_server;
    QHash<QString, Response> m_responses;
    QHash<QString, int> m_requests;
    QHash<QString, qint64> m_sent;
    QHash<QTcpSocket*, Connection> m_connections;
};
