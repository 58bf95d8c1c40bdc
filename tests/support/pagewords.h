#pragma once

// Words from outside the program on the pages: what a page's text item
// shows, and a web server that no page may reach, for names that are
// picture tags.

#include "quickitems.h"
#include "shownwords.h"

#include <QByteArray>
#include <QHostAddress>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>
#include <utility>
#include <vector>

// The item that draws an item's words: the item itself when it is a text
// item, else the first text item inside it (the label of a menu entry or a
// button).
inline QQuickItem* textItemOf(QQuickItem* item)
{
    if (!item)
        return nullptr;
    if (item->inherits("QQuickText"))
        return item;
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = textItemOf(child))
            return found;
    }
    return nullptr;
}

// What an item of a page shows.
inline QString shownText(QQuickItem* item)
{
    QQuickItem* text = textItemOf(item);
    if (!text)
        return QStringLiteral("(no text)");
    return shownAs(text->property("textFormat").toInt(), text->property("text").toString());
}

// A menu's entry by its place; null when the menu has none there.
inline QQuickItem* menuEntryAt(QObject* menu, int index)
{
    QQuickItem* entry = nullptr;
    if (menu)
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, index));
    return entry;
}

// The names of the page tests' rows: markup characters, a picture tag (the
// row's "%1", a tag that points at a PictureTrap) and a tag with an entity.
inline void addNameRows()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("markup characters") << "a<b&c";
    QTest::newRow("a picture tag") << "%1";
    QTest::newRow("a tag and an entity") << "<b>bob</b>&amp;co";
}

// Each place, by its name, that shows other words than it should, with
// what it shows.
inline QStringList placesShownOtherwise(const QList<QPair<QString, QString>>& wanted,
                                        const QHash<QString, QString>& shown)
{
    QStringList wrong;
    for (const auto& place : wanted) {
        QString text = shown.value(place.first, QStringLiteral("(not read)"));
        if (text != place.second)
            wrong << QStringLiteral("%1 shows \"%2\"").arg(place.first, text.replace('\n', QLatin1String("\\n")));
    }
    return wrong;
}

// What the window's message boxes show, each message by its box's title; a
// title that begins with one of `titles` (a sender cuts a long one) counts
// as that beginning.
inline QHash<QString, QString> messagesShown(const QList<QObject*>& boxes, const QStringList& titles)
{
    QHash<QString, QString> shown;
    for (QObject* overlay : boxes) {
        auto* box = qobject_cast<QQuickItem*>(overlay);
        if (!box)
            continue;
        QString title = box->property("alertTitle").toString();
        for (const QString& beginning : titles) {
            if (title.startsWith(beginning)) {
                title = beginning;
                break;
            }
        }
        shown.insert(title, shownText(findQuickItem(box, QStringLiteral("messageText"))));
    }
    return shown;
}

// Two web servers on 127.0.0.1. Nothing may reach the trap: a page that read
// a name as markup would fetch the picture the name points to from there.
// The control's picture the test has the window fetch itself, after the
// pages have drawn: once the control has read that request, every fetch the
// window started before has been started too, so a trap that is still
// untouched then was never asked.
class PictureTrap
{
public:
    bool listen()
    {
        QObject::connect(&trap, &QTcpServer::newConnection, [this] { ++trapped; });
        return trap.listen(QHostAddress::LocalHost, 0) && control.listen(QHostAddress::LocalHost, 0);
    }

    // A picture's address on the trap, and a picture tag that points there.
    QString pictureAddress() const { return QStringLiteral("http://127.0.0.1:%1/x.png").arg(trap.serverPort()); }
    QString pictureTag() const { return QStringLiteral("<img src=\"%1\">").arg(pictureAddress()); }

    // The name of a row of addNameRows.
    QString name(const QString& row) const { return row == QLatin1String("%1") ? pictureTag() : row; }

    // Whether anything has reached the trap so far (a fetch still under way
    // may reach it later: reachedWhenControlAsked waits for that).
    bool touched()
    {
        bool unused = false;
        return trapped > 0 || trap.hasPendingConnections() || trap.waitForNewConnection(0, &unused);
    }

    // Has the window fetch the control's picture and waits (at most `ms`)
    // until the control has read the request; then tells what reached the
    // trap: empty when nothing did.
    QString reachedWhenControlAsked(QQmlEngine& engine, QQuickItem* parent, int ms)
    {
        QQmlComponent component(&engine);
        // A picture of its own each time: the toolkit keeps the pictures it
        // fetched for the whole program, and asks no server for one again.
        const QString probeText = QStringLiteral("import QtQuick 2.15\n"
                                                 "Text { textFormat: Text.StyledText; "
                                                 "text: '<img src=\"http://127.0.0.1:%1/c%2.png\">' }");
        component.setData(probeText.arg(control.serverPort()).arg(++controlAsked).toUtf8(), QUrl());
        std::unique_ptr<QObject> probe(component.create());
        auto* item = qobject_cast<QQuickItem*>(probe.get());
        if (!item)
            return QStringLiteral("the control's picture could not be asked for: %1").arg(component.errorString());
        item->setParentItem(parent);
        // Each connection the control took, with what it read: one a
        // window asked for before (whose program part has gone) may come
        // first, and may never say anything.
        const QByteArray wanted = QStringLiteral("GET /c%1.png ").arg(controlAsked).toLatin1();
        std::vector<std::pair<std::unique_ptr<QTcpSocket>, QByteArray>> asked;
        const bool read = QTest::qWaitFor(
            [&] {
                while (control.hasPendingConnections())
                    asked.emplace_back(control.nextPendingConnection(), QByteArray());
                for (auto& connection : asked) {
                    connection.second += connection.first->readAll();
                    if (connection.second.contains(wanted) && connection.second.contains("\r\n\r\n"))
                        return true;
                }
                return false;
            },
            ms);
        if (!read)
            return QStringLiteral("the control's picture was never asked for");
        QCoreApplication::processEvents();
        if (touched())
            return QStringLiteral("a picture was fetched from the trap");
        return QString();
    }

private:
    QTcpServer trap;
    QTcpServer control;
    int trapped = 0;
    int controlAsked = 0;
};
