#pragma once

// The QML main window as the native side sees it, for the window, lobby and
// game host tests that only need to know what was called: every root
// function the friends window, the lobby window and the game host call,
// under the main page's names and with its numbers of arguments, and the
// root properties they write. tst_pagecontract holds these functions to
// qml/main.qml, so a page that renames a function the native side calls
// fails there, not only in the program.
//
// Each call is noted in `calls` and, in full, in `made`; the views below
// keep what the tests read apart (alerts, room and table lines, chat lines,
// the table pages' calls in a log the test shares). A test that needs the
// state at the call, or reads a call with other arguments shown, overrides
// noted() or logged().

#include <QObject>
#include <QRegularExpression>
#include <QStringList>
#include <QVariant>

#include <functional>

class RecordingRoot : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool systemShowOnlyOnline MEMBER systemShowOnlyOnline)
    Q_PROPERTY(bool systemSoundForNewChats MEMBER systemSoundForNewChats)
    Q_PROPERTY(bool systemAnnounceFriendOnline MEMBER systemAnnounceFriendOnline)
    Q_PROPERTY(bool systemBlockAllBroadcasts MEMBER systemBlockAllBroadcasts)
    Q_PROPERTY(bool systemOnlineToFriendsOnly MEMBER systemOnlineToFriendsOnly)
    Q_PROPERTY(bool systemBoldPlayerListFont MEMBER systemBoldPlayerListFont)
    Q_PROPERTY(QString onlineStatus MEMBER onlineStatus)
    Q_PROPERTY(QString broadcastMessageToSend MEMBER broadcastMessageToSend)
    Q_PROPERTY(QString imageSource READ imageSource WRITE setImageSource NOTIFY imageSourceChanged)

public:
    struct Call
    {
        QString name;
        QVariantList args;
    };

    // Every call: "name(first|second|...)", or the bare name without
    // arguments; a list shows its items joined by commas. The chat pages'
    // calls show the member and the chat's key (and the line or the member
    // leaving), the table pages' calls their numbers joined by commas.
    QStringList calls;
    QList<Call> made; // every call with all its arguments
    QStringList alerts; // "title|message"
    QStringList lobbyLines; // the room's lines
    QStringList tableLines; // "table:line"
    QStringList lines; // the chat lines the chat pages were given
    QStringList sources; // every value imageSource took, in order
    // The table pages' calls, and each table line's words without their
    // markup ("addTextToTable(3) words"), in a log the test shares.
    QStringList* log = nullptr;

    // What the page answers: the page index createTableObject gives, and
    // whether a page of the chat's old key is open (changeChatType answers
    // true when none is).
    int pageIndex = 4;
    bool pageOpen = false;

    bool systemShowOnlyOnline = false;
    bool systemSoundForNewChats = false;
    bool systemAnnounceFriendOnline = false;
    bool systemBlockAllBroadcasts = false;
    bool systemOnlineToFriendsOnly = false;
    bool systemBoldPlayerListFont = false;
    QString onlineStatus;
    QString broadcastMessageToSend;

    // The six option properties as "1"/"0" in the order of the friends
    // window's option table.
    QString options() const
    {
        QString out;
        for (bool value : {systemShowOnlyOnline, systemSoundForNewChats, systemAnnounceFriendOnline,
                           systemBlockAllBroadcasts, systemOnlineToFriendsOnly, systemBoldPlayerListFont})
            out += value ? '1' : '0';
        return out;
    }

    // The calls of one function with every argument shown.
    QStringList full(const QString& name) const
    {
        QStringList out;
        for (const Call& call : made) {
            if (call.name == name)
                out << record(call.name, call.args, call.args.size());
        }
        return out;
    }

    QString imageSource() const { return m_source; }
    void setImageSource(const QString& source)
    {
        m_source = source;
        sources << source;
        emit imageSourceChanged();
    }

    // ---- the room and its tables

    Q_INVOKABLE QVariant showAlertWindow(QVariant message, QVariant title)
    {
        alerts << title.toString() + '|' + message.toString();
        return note("showAlertWindow", {message, title});
    }
    Q_INVOKABLE QVariant addTextToLobby(QVariant text)
    {
        lobbyLines << text.toString();
        return note("addTextToLobby", {text});
    }
    Q_INVOKABLE QVariant addTextToTable(QVariant table, QVariant text)
    {
        tableLines << QStringLiteral("%1:%2").arg(table.toInt()).arg(text.toString());
        note("addTextToTable", {table, text});
        QString words = text.toString();
        words.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
        logged(QStringLiteral("addTextToTable(%1) %2").arg(table.toInt()).arg(words.simplified()), made.last());
        return QVariant();
    }
    Q_INVOKABLE QVariant createFlagPage(QVariant title, QVariant text) { return note("createFlagPage", {title, text}); }
    Q_INVOKABLE QVariant removeAllTableObjects() { return note("removeAllTableObjects", {}); }
    Q_INVOKABLE QVariant removeTournamentPage() { return note("removeTournamentPage", {}); }
    Q_INVOKABLE QVariant createTableObject(QVariant width, QVariant height, QVariant table)
    {
        tablePage("createTableObject", {width, height, table});
        return pageIndex;
    }
    Q_INVOKABLE QVariant moveToGame(QVariant table) { return tablePage("moveToGame", {table}); }
    Q_INVOKABLE QVariant removeTableObject(QVariant table) { return tablePage("removeTableObject", {table}); }
    Q_INVOKABLE QVariant setGameSize(QVariant table, QVariant width, QVariant height)
    {
        return tablePage("setGameSize", {table, width, height});
    }

    // ---- the friends window and its chat pages

    Q_INVOKABLE QVariant updatePlayerStatus(QVariant userid, QVariant statusState)
    {
        return note("updatePlayerStatus", {userid, statusState});
    }
    Q_INVOKABLE QVariant bootUser(QVariant title, QVariant message) { return note("bootUser", {title, message}); }
    Q_INVOKABLE QVariant createChatObject(QVariant name, QVariant id1, QVariant id2, QVariant values, QVariant own)
    {
        return note("createChatObject", {name, id1, id2, values, own}, 3);
    }
    Q_INVOKABLE QVariant addChat(QVariant name, QVariant id1, QVariant id2, QVariant values, QVariant own,
                                 QVariant line)
    {
        lines << line.toString();
        made << Call{QStringLiteral("addChat"), {name, id1, id2, values, own, line}};
        noted(record(QStringLiteral("addChat"), {name, id1, id2, line}, 4), made.last());
        return true;
    }
    Q_INVOKABLE QVariant addUserToChat(QVariant name, QVariant id1, QVariant id2, QVariant values)
    {
        return note("addUserToChat", {name, id1, id2, values}, 3);
    }
    Q_INVOKABLE QVariant userLeftChat(QVariant name, QVariant id1, QVariant id2, QVariant userid, QVariant line)
    {
        lines << line.toString();
        return note("userLeftChat", {name, id1, id2, userid, line}, 4);
    }
    Q_INVOKABLE QVariant changeChatType(QVariant id1, QVariant id2, QVariant new1, QVariant new2, QVariant convo)
    {
        note("changeChatType", {id1, id2, new1, new2, convo}, 4);
        return !pageOpen;
    }

signals:
    void imageSourceChanged();

protected:
    // Where a call is written down: `calls` by default. A test that notes
    // the state at the call, or runs something on it, overrides this.
    virtual void noted(const QString& record, const Call& call)
    {
        Q_UNUSED(call)
        calls << record;
    }

    // Where a table page's call is written down besides: the shared log.
    virtual void logged(const QString& line, const Call& call)
    {
        Q_UNUSED(call)
        if (log)
            log->append(line);
    }

    // "name(a|b)" of the first `shown` arguments; the bare name without any.
    static QString record(const QString& name, const QVariantList& args, int shown, QChar separator = '|')
    {
        if (shown == 0)
            return name;
        QStringList texts;
        for (int i = 0; i < shown && i < args.size(); ++i) {
            const QVariant& arg = args.at(i);
            texts << (arg.type() == QVariant::List || arg.type() == QVariant::StringList ? arg.toStringList().join(',')
                                                                                          : arg.toString());
        }
        return name + '(' + texts.join(separator) + ')';
    }

private:
    QVariant note(const char* name, const QVariantList& args, int shown = -1)
    {
        made << Call{QString::fromLatin1(name), args};
        noted(record(made.last().name, args, shown < 0 ? args.size() : shown), made.last());
        return QVariant();
    }

    // A table page's call: its numbers, joined by commas, in the log too.
    QVariant tablePage(const char* name, const QVariantList& args)
    {
        QStringList numbers;
        for (const QVariant& arg : args)
            numbers << QString::number(arg.toInt());
        const QString line = QString::fromLatin1(name) + '(' + numbers.join(',') + ')';
        made << Call{QString::fromLatin1(name), args};
        noted(line, made.last());
        logged(line, made.last());
        return QVariant();
    }

    QString m_source = QStringLiteral("image://zanGameImage/red");
};
