#pragma once

// The main window's account of its page stack held against the stack
// itself, for the tests that drive the real pages: the counters, the chat
// list and lobbyOpened must say what the stack holds, the page shown must
// be visible, no dialog page may wait behind another page, and nothing may
// have logged a warning (the engine's script
// errors and the toolkit's own, a menu entry it cannot stack, say).

#include "qmlharness.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace stackaccount {

inline QStringList*& collected()
{
    static QStringList* list = nullptr;
    return list;
}

inline QtMessageHandler& previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

inline void recordWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (collected() && (type == QtWarningMsg || type == QtCriticalMsg))
        collected()->append(message);
    if (previousHandler())
        previousHandler()(type, context, message);
}

} // namespace stackaccount

// Installed once per test program; the warnings go to the list given to
// collectWarningsInto while it is set (null: nowhere).
inline void installWarningRecorder()
{
    stackaccount::previousHandler() = qInstallMessageHandler(stackaccount::recordWarning);
}

inline void collectWarningsInto(QStringList* list)
{
    stackaccount::collected() = list;
}

// A chat's key as the pages and the chat list write it: "id1/id2".
inline QString chatKey(const QVariant& a, const QVariant& b)
{
    return QStringLiteral("%1/%2").arg(qint64(a.toDouble())).arg(qint64(b.toDouble()));
}

// What is wrong with the stack's account, or nothing.
inline QString stackProblem(QmlShell& shell, const QStringList& warnings)
{
    QStringList problems;
    int chats = 0, dialogs = 0, tables = 0;
    bool lobby = false;
    QStringList chatKeys;
    for (int i = 0; i < shell.pageCount(); ++i) {
        QQuickItem* p = shell.pageAt(i);
        const QString type = p->property("windowType").toString();
        if (type == QLatin1String("Chat")) {
            ++chats;
            chatKeys << chatKey(p->property("chatID1"), p->property("chatID2"));
        } else if (type == QLatin1String("Dialog")) {
            ++dialogs;
        } else if (type == QLatin1String("Table")) {
            ++tables;
        } else if (type == QLatin1String("Lobby")) {
            lobby = true;
        }
    }
    auto expect = [&](const char* name, const QVariant& want) {
        if (shell.prop(name) != want)
            problems << QStringLiteral("%1 is %2, the stack says %3")
                            .arg(QString::fromLatin1(name), shell.prop(name).toString(), want.toString());
    };
    expect("numChats", chats);
    expect("numDialogs", dialogs);
    expect("numTables", tables);
    expect("chatsAvailable", chats > 0);
    expect("lobbyOpened", lobby);
    QStringList listed;
    const int entries = shell.js(QStringLiteral("chatList.count")).toInt();
    for (int i = 0; i < entries; ++i)
        listed << chatKey(shell.js(QStringLiteral("chatList.get(%1).chat1").arg(i)),
                          shell.js(QStringLiteral("chatList.get(%1).chat2").arg(i)));
    if (listed != chatKeys)
        problems << QStringLiteral("the chat list holds [%1], the chat pages are [%2]")
                        .arg(listed.join(QLatin1Char(' ')), chatKeys.join(QLatin1Char(' ')));
    QQuickItem* current = shell.currentPage();
    if (!current || !current->property("visible").toBool())
        problems << QStringLiteral("the page shown (%1) is hidden")
                        .arg(current ? current->property("pageType").toString() : QStringLiteral("none"));
    // Nothing takes the window from a dialog page: one on the stack is the
    // page shown, or one it returns to, itself a dialog.
    if (dialogs > 0 && current && current->property("windowType").toString() != QLatin1String("Dialog"))
        problems << QStringLiteral("%1 dialog page(s) wait behind the page shown (%2)")
                        .arg(dialogs)
                        .arg(current->property("pageType").toString());
    if (!warnings.isEmpty())
        problems << QStringLiteral("warnings: ") + warnings.join(QStringLiteral(" | "));
    return problems.join(QStringLiteral("; "));
}
