#pragma once

// An ephemeral port of 127.0.0.1 that nothing listens on: the system hands
// one out and it is given back at once, so a connection to it is refused.

#include <QHostAddress>
#include <QTcpServer>

inline quint16 unusedLocalPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}
