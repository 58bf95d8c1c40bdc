/*
 * Turns a JSON array and a signature string into one call on a ZAN_Cmd. buildCommand parses the
 * array into a CommandItems, finds the branch whose signature matches exactly, and reads each item
 * by its position with the accessor for its letter. Text pointers, buffers and arrays handed to a
 * setter live in locals of buildCommand, so they last until that setter returns. The setter's own
 * result is passed back, and a signature with no branch gives a warning and false.
 */
#pragma once

// Builds a command as a server does, from its number, its signature letters
// and its items in letter order as JSON (texts as strings, written in UTF-8,
// or null, or as {"b": hex} for exactly those bytes, a Latin-1 name say;
// byte buffers as {"b": hex}, arrays as arrays), through the command layer's
// typed setter of that signature. Shared by the tests that hand events to a
// protocol role and the in-process scripted server of the window tests.

#include "zan_cmd.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QVector>
#include <QtGlobal>

// Reads items by position, converting on demand. An index past the end of the array does not fail:
// QJsonArray::at gives an undefined value there, which reads as 0, an empty text, an empty buffer
// or an empty list.
struct CommandItems
{
    QJsonArray a;
    // The number passes through a double and the cast does no range check, so an item must lie
    // between 0 and 4294967295; w needs 0 to 65535 in the same way.
    uint32_t u(int i) const { return uint32_t(a.at(i).toDouble()); }
    uint16_t w(int i) const { return uint16_t(a.at(i).toDouble()); }
    // A double holds whole numbers exactly up to 2^53, so a larger item may lose its low bits:
    // 9007199254740993 arrives as 9007199254740992.
    uint64_t x(int i) const { return uint64_t(a.at(i).toDouble()); }
    QByteArray s(int i) const
    {
        // The object form skips the UTF-8 encoding: {"b": "e9"} gives the single byte E9, while
        // the string "é" gives the two bytes C3 A9.
        if (a.at(i).isObject())
            return b(i);
        return a.at(i).isNull() ? QByteArray() : a.at(i).toString().toUtf8();
    }
    // The pointer is into the byte array stored in keep, so keep must outlive its use. Adding
    // further texts moves only the list's handles, not their characters, so earlier pointers stay
    // good. A JSON null gives a null pointer, but a missing item gives an empty text.
    const char* sp(int i, QList<QByteArray>& keep) const
    {
        if (a.at(i).isNull())
            return nullptr;
        keep << s(i);
        return keep.last().constData();
    }
    QByteArray b(int i) const { return QByteArray::fromHex(a.at(i).toObject().value("b").toString().toLatin1()); }
    QVector<uint32_t> al(int i) const
    {
        QVector<uint32_t> v;
        for (const QJsonValue& e : a.at(i).toArray())
            v << uint32_t(e.toDouble());
        return v;
    }
};

// The command as the server builds it, through the typed setter of its
// signature.
inline bool buildCommand(ZAN_Cmd* c, uint16_t n, const QString& sig, const QString& json)
{
    // Text that does not parse as a JSON array leaves the list empty without a warning, and the
    // items then read as zeros and empty texts.
    CommandItems it{QJsonDocument::fromJson(json.toUtf8()).array()};
    QList<QByteArray> keep;
    // Each call adds its own entry to keep, so the order in which a setter's arguments are
    // evaluated does not matter.
    auto S = [&](int i) { return it.sp(i, keep); };
    if (sig == "SL") return c->SetCommand_SL(n, S(0), it.u(1));
    if (sig == "L") return c->SetCommand_L(n, it.u(0));
    if (sig == "SXL") return c->SetCommand_SXL(n, S(0), it.x(1), it.u(2));
    if (sig == "S") return c->SetCommand_S(n, S(0));
    // An array takes one item and its count comes from its size: [1,2,3,[7,8]] passes 1, 2, 3, a
    // count of 2 and the two values. The count is 16 bits wide, so an array must stay within 65535
    // entries.
    if (sig == "3LAL") {
        const auto v = it.al(3);
        return c->SetCommand_3LAL(n, it.u(0), it.u(1), it.u(2), uint16_t(v.size()), v.constData());
    }
    if (sig == "3S2LX") return c->SetCommand_3S2LX(n, S(0), S(1), S(2), it.u(3), it.u(4), it.x(5));
    if (sig == "2S3LX") return c->SetCommand_2S3LX(n, S(0), S(1), it.u(2), it.u(3), it.u(4), it.x(5));
    if (sig == "3S3L") return c->SetCommand_3S3L(n, S(0), S(1), S(2), it.u(3), it.u(4), it.u(5));
    if (sig == "S3L") return c->SetCommand_S3L(n, S(0), it.u(1), it.u(2), it.u(3));
    if (sig == "2L") return c->SetCommand_2L(n, it.u(0), it.u(1));
    if (sig == "S2L3W") return c->SetCommand_S2L3W(n, S(0), it.u(1), it.u(2), it.w(3), it.w(4), it.w(5));
    // The items follow the letters, buffer first and text second, though this setter takes the
    // text before the buffer.
    if (sig == "BS3L4W") {
        const QByteArray data = it.b(0);
        return c->SetCommand_BS3L4W(n, S(1), data.constData(), uint32_t(data.size()), it.u(2), it.u(3), it.u(4),
                                    it.w(5), it.w(6), it.w(7), it.w(8));
    }
    if (sig == "2SX2LW") return c->SetCommand_2SX2LW(n, S(0), S(1), it.x(2), it.u(3), it.u(4), it.w(5));
    if (sig == "2SX3L2W")
        return c->SetCommand_2SX3L2W(n, S(0), S(1), it.x(2), it.u(3), it.u(4), it.u(5), it.w(6), it.w(7));
    if (sig == "S3L2W") return c->SetCommand_S3L2W(n, S(0), it.u(1), it.u(2), it.u(3), it.w(4), it.w(5));
    if (sig == "2SX2L2W")
        return c->SetCommand_2SX2L2W(n, S(0), S(1), it.x(2), it.u(3), it.u(4), it.w(5), it.w(6));
    if (sig == "3L") return c->SetCommand_3L(n, it.u(0), it.u(1), it.u(2));
    if (sig == "5L") return c->SetCommand_5L(n, it.u(0), it.u(1), it.u(2), it.u(3), it.u(4));
    if (sig == "L2W") return c->SetCommand_L2W(n, it.u(0), it.w(1), it.w(2));
    if (sig == "LW") return c->SetCommand_LW(n, it.u(0), it.w(1));
    if (sig == "8L")
        return c->SetCommand_8L(n, it.u(0), it.u(1), it.u(2), it.u(3), it.u(4), it.u(5), it.u(6), it.u(7));
    // This setter wants the buffer's size ahead of its pointer, the reverse of BS3L4W.
    if (sig == "B2LW") {
        const QByteArray data = it.b(0);
        return c->SetCommand_B2LW(n, uint32_t(data.size()), data.constData(), it.u(1), it.u(2), it.w(3));
    }
    if (sig == "LALW") {
        const auto v = it.al(1);
        return c->SetCommand_LALW(n, it.u(0), uint16_t(v.size()), v.constData(), it.w(2));
    }
    if (sig == "BAL3W") {
        const QByteArray data = it.b(0);
        const auto v = it.al(1);
        return c->SetCommand_BAL3W(n, uint32_t(data.size()), data.constData(), uint16_t(v.size()), v.constData(),
                                   it.w(2), it.w(3), it.w(4));
    }
    if (sig == "L3W") return c->SetCommand_L3W(n, it.u(0), it.w(1), it.w(2), it.w(3));
    if (sig == "2LW") return c->SetCommand_2LW(n, it.u(0), it.u(1), it.w(2));
    if (sig == "SW") return c->SetCommand_SW(n, S(0), it.w(1));
    // The row pointers are gathered once texts is complete, and texts must live through the call.
    // Rows are read as plain strings, so a null or a {"b": hex} row becomes an empty text here.
    if (sig == "SAS2L") {
        QList<QByteArray> texts;
        QVector<const char*> rows;
        for (const QJsonValue& e : it.a.at(1).toArray())
            texts << e.toString().toUtf8();
        for (const QByteArray& t : texts)
            rows << t.constData();
        return c->SetCommand_SAS2L(n, S(0), uint16_t(rows.size()), rows.constData(), it.u(2), it.u(3));
    }
    if (sig == "2S3L3W")
        return c->SetCommand_2S3L3W(n, S(0), S(1), it.u(2), it.u(3), it.u(4), it.w(5), it.w(6), it.w(7));
    if (sig == "S3L3W") return c->SetCommand_S3L3W(n, S(0), it.u(1), it.u(2), it.u(3), it.w(4), it.w(5), it.w(6));
    if (sig == "AL") {
        const auto v = it.al(0);
        return c->SetCommand_AL(n, uint16_t(v.size()), v.constData());
    }
    if (sig == "3S3L3W")
        return c->SetCommand_3S3L3W(n, S(0), S(1), S(2), it.u(3), it.u(4), it.u(5), it.w(6), it.w(7), it.w(8));
    if (sig == "SXLW") return c->SetCommand_SXLW(n, S(0), it.x(1), it.u(2), it.w(3));
    if (sig == "2S") return c->SetCommand_2S(n, S(0), S(1));
    if (sig == "2SL") return c->SetCommand_2SL(n, S(0), S(1), it.u(2));
    if (sig == "2SW") return c->SetCommand_2SW(n, S(0), S(1), it.w(2));
    if (sig == "2S2L") return c->SetCommand_2S2L(n, S(0), S(1), it.u(2), it.u(3));
    if (sig == "2S3LW") return c->SetCommand_2S3LW(n, S(0), S(1), it.u(2), it.u(3), it.u(4), it.w(5));
    if (sig == "2S3L2W")
        return c->SetCommand_2S3L2W(n, S(0), S(1), it.u(2), it.u(3), it.u(4), it.w(5), it.w(6));
    if (sig == "S2L") return c->SetCommand_S2L(n, S(0), it.u(1), it.u(2));
    if (sig == "S2LW") return c->SetCommand_S2LW(n, S(0), it.u(1), it.u(2), it.w(3));
    if (sig == "SLW") return c->SetCommand_SLW(n, S(0), it.u(1), it.w(2));
    if (sig == "SL3W") return c->SetCommand_SL3W(n, S(0), it.u(1), it.w(2), it.w(3), it.w(4));
    // Items 0 to 2 are texts, 3 is the array of texts, 4 and 5 are number arrays, and 6 to 10 are
    // the 16-bit values.
    if (sig == "3SAS2AL5W") {
        QList<QByteArray> texts;
        QVector<const char*> rows;
        for (const QJsonValue& e : it.a.at(3).toArray())
            texts << e.toString().toUtf8();
        for (const QByteArray& t : texts)
            rows << t.constData();
        const auto v1 = it.al(4);
        const auto v2 = it.al(5);
        return c->SetCommand_3SAS2AL5W(n, S(0), S(1), S(2), uint16_t(rows.size()), rows.constData(),
                                       uint16_t(v1.size()), v1.constData(), uint16_t(v2.size()), v2.constData(),
                                       it.w(6), it.w(7), it.w(8), it.w(9), it.w(10));
    }
    // A command without items has an empty signature and needs a nonzero number; number 0 falls
    // through to the warning.
    if (n && sig.isEmpty()) return c->SetSimpleCommand(n);
    qWarning("no builder for signature %s", qPrintable(sig));
    // No setter has been called on this path, so the command is as the caller left it.
    return false;
}
