// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace bench {

// A loopback HTTP server that keeps each connection alive and writes every reply's head and body
// as two packets, as some speech servers do. A client that acknowledges the head late holds the
// body back by its delayed-acknowledgement time, about 40 ms on Linux, for every reply after the
// first on a connection. "/health" answers "ok", anything else {"text":"ok"}.
class SplitReplyServer final
{
public:
    // Listens on 127.0.0.1 on a free port; false when it cannot.
    bool listen()
    {
        if (!m_server.listen(QHostAddress::LocalHost))
            return false;
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                ++m_connections;
                serve(socket);
            }
        });
        return true;
    }

    quint16 port() const { return m_server.serverPort(); }
    // Connections accepted so far.
    int connections() const { return m_connections; }

private:
    // Each request whole (head and Content-Length body), then the reply's head and body, each
    // flushed to the socket on its own.
    static void serve(QTcpSocket *socket)
    {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer] {
            buffer->append(socket->readAll());
            for (;;) {
                const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
                if (headEnd < 0)
                    return;
                qint64 length = 0;
                for (const QByteArray &line : buffer->left(headEnd).split('\n')) {
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                }
                if (buffer->size() < headEnd + 4 + length)
                    return;
                const bool health = buffer->startsWith("GET /health");
                buffer->remove(0, headEnd + 4 + length);
                const QByteArray body = health ? QByteArray("ok") : QByteArray(R"({"text":"ok"})");
                socket->write(
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n");
                socket->flush();
                socket->write(body);
                socket->flush();
            }
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QTcpServer m_server;
    int m_connections = 0;
};

} // namespace bench
