#pragma once

// Receives the site's "rezozorovur2" links that the desktop hands to the
// program: a link naming a lobby leaves that lobby's server address and port
// here for start-up to enter.

#include <QObject>
#include <QString>
#include <QUrl>

class ZANHandleURL : public QObject
{
    Q_OBJECT

public:
    explicit ZANHandleURL(QObject* parent = nullptr);

    // "rezozorovur2://address:port/rest?query": the address, the port as
    // decimal text, the path and the query. A link of another scheme, or
    // without a host, changes nothing.
    Q_INVOKABLE void handleURL(const QUrl& url);

    QString address;
    QString port;
    QString path;
    QString query;
};
