/*
 * Splits an accepted link into its text parts, replacing the previous link's; without a port, the
 * port text becomes empty.
 */
#include "zanhandleurl.h"

ZANHandleURL::ZANHandleURL(QObject* parent)
    : QObject(parent)
{
}

void ZANHandleURL::handleURL(const QUrl& url)
{
    if (url.scheme().compare(QLatin1String("rezozorovur2"), Qt::CaseInsensitive) != 0 || url.host().isEmpty())
        return;
    address = url.host();
    port = url.port() > 0 ? QString::number(url.port()) : QString();
    path = url.path();
    query = url.query();
}
