#pragma once

// The web server's login-information reply, fields separated by "|": the
// status word, the about text, the pieces of a message to the user and, at
// the end, the installation's id number and UUID. A field the reply does not
// carry reads as missing, never out of range.

#include <QString>
#include <QStringList>

class ZANSettings;

class LoginInformation
{
public:
    explicit LoginInformation(QStringList fields);

    // The field at index, or empty text when the reply has no such field.
    QString field(int index) const;

    QString status() const { return field(0); }
    QString aboutText() const { return field(1); }
    // Fields 4 and 5, a carriage return and line feed, then field 3.
    QString message() const;

    // The installation's id number: the third field from the end (the second
    // for "updateonly"). Missing when the reply is too short to carry it apart
    // from the status word and about text, or when it is not a number.
    bool hasOriginalId() const;
    int originalId() const;
    // The installation's UUID, the last field; missing under the same rule.
    bool hasUuid() const;
    QString uuid() const;
    // A UUID of "1" marks a staff member.
    bool isStaff() const;

    // For the status words that carry them ("current", "updatepreferred",
    // "updateonly", "notallowed") stores "OriginalID" and "UUID"; a missing
    // one leaves the stored value as it was. Returns whether anything was stored.
    bool storeInstallationIds(ZANSettings& store) const;

private:
    int fromEnd(int position) const;

    QStringList m_fields;
};
