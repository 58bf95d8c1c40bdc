#pragma once

// A GET that a host service may wait for: the wait serves the event loop and
// ends with the reply or after timeoutMs, whichever comes first. A failed,
// refused or late request answers an empty body, never a partial one.

#include <QByteArray>
#include <QString>

QByteArray fetchUrlWithin(const QString& url, int timeoutMs);
