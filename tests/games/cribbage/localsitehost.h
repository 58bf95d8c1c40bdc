#pragma once

#include "zangamehost.h"

#include <QStringList>
#include <QUrl>

// The program's game host for a game that plays against the scripted site:
// the game's web pages (its seed page) are asked of the site's web server,
// by number. The build's own site is a placeholder name, and a test looks
// up no name.
class LocalSiteHost : public ZANGameHost
{
public:
    using ZANGameHost::ZANGameHost;

    // The scripted site's web server, e.g. http://127.0.0.1:PORT/.
    QUrl web;
    // The path of every page a game asked for, in order.
    QStringList fetched;

    QByteArray fetchUrl(TarrowGame& game, const QString& url) override;
};
