#pragma once

// Text on the wire. Every text field of a command travels in one of three
// encodings, and each field always in the same one: UTF-8 (room chat, the
// lobby's friend requests, the game's names), the local 8-bit encoding
// (table chat, the friends service's nicks and lines, file names) or
// Latin-1, each byte one character (the member names and message texts the
// servers send). Whoever sends or reads a field converts through the name
// of its encoding here, so that a field's encoding is read where it is sent.
// A null pointer reads as a null string.

#include <QByteArray>
#include <QString>

namespace ZAN_Text {

inline QByteArray toUtf8(const QString& text)
{
    return text.toUtf8();
}
inline QString fromUtf8(const char* bytes, int size = -1)
{
    return QString::fromUtf8(bytes, size);
}
inline QString fromUtf8(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

inline QByteArray toLocal8Bit(const QString& text)
{
    return text.toLocal8Bit();
}
inline QString fromLocal8Bit(const char* bytes, int size = -1)
{
    return QString::fromLocal8Bit(bytes, size);
}
inline QString fromLocal8Bit(const QByteArray& bytes)
{
    return QString::fromLocal8Bit(bytes);
}

inline QByteArray toLatin1(const QString& text)
{
    return text.toLatin1();
}
inline QString fromLatin1(const char* bytes, int size = -1)
{
    return QString::fromLatin1(bytes, size);
}
inline QString fromLatin1(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

} // namespace ZAN_Text
