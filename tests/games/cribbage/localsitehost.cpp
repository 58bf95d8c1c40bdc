#include "localsitehost.h"

QByteArray LocalSiteHost::fetchUrl(TarrowGame& game, const QString& url)
{
    QUrl local(url);
    fetched << local.path();
    // Without the site's address the page is not asked for at all: an empty
    // page is what the game reads when the web fails.
    if (web.host().isEmpty())
        return QByteArray();
    local.setScheme(web.scheme());
    local.setHost(web.host());
    local.setPort(web.port());
    return ZANGameHost::fetchUrl(game, local.toString());
}
