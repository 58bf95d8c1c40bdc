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

#include <QJsonArray>
#include <QJsonDocument>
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
    // The game dialogs' values the lobby writes (each write is journalled).
    Q_PROPERTY(bool dialogBusy READ dialogBusy WRITE setDialogBusy)
    Q_PROPERTY(QString dialogVal1 READ dialogVal1 WRITE setDialogVal1)
    Q_PROPERTY(QString dialogVal2 READ dialogVal2 WRITE setDialogVal2)
    Q_PROPERTY(QString dialogVal3 READ dialogVal3 WRITE setDialogVal3)
    Q_PROPERTY(QString dialogVal4 READ dialogVal4 WRITE setDialogVal4)
    Q_PROPERTY(QString currentBidFormatDescription READ currentBidFormatDescription WRITE
                   setCurrentBidFormatDescription)
    Q_PROPERTY(int bidFormatIndex READ bidFormatIndex WRITE setBidFormatIndex)
    Q_PROPERTY(QString currentPlayFormatDescription READ currentPlayFormatDescription WRITE
                   setCurrentPlayFormatDescription)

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
    // Every call as its name and its arguments in JSON ("name[1,\"a\"]"),
    // and every change of a dialog value ("set name=json"), in order: what
    // the page's functions would receive, numbers, booleans, strings and
    // arrays alike.
    QStringList journal;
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

    bool dialogBusy() const { return m_dialog.value(QStringLiteral("dialogBusy")).toBool(); }
    void setDialogBusy(bool value) { setDialogValue("dialogBusy", value); }
    QString dialogVal1() const { return dialogText("dialogVal1"); }
    void setDialogVal1(const QString& value) { setDialogValue("dialogVal1", value); }
    QString dialogVal2() const { return dialogText("dialogVal2"); }
    void setDialogVal2(const QString& value) { setDialogValue("dialogVal2", value); }
    QString dialogVal3() const { return dialogText("dialogVal3"); }
    void setDialogVal3(const QString& value) { setDialogValue("dialogVal3", value); }
    QString dialogVal4() const { return dialogText("dialogVal4"); }
    void setDialogVal4(const QString& value) { setDialogValue("dialogVal4", value); }
    QString currentBidFormatDescription() const { return dialogText("currentBidFormatDescription"); }
    void setCurrentBidFormatDescription(const QString& value) { setDialogValue("currentBidFormatDescription", value); }
    int bidFormatIndex() const { return m_dialog.value(QStringLiteral("bidFormatIndex")).toInt(); }
    void setBidFormatIndex(int value) { setDialogValue("bidFormatIndex", value); }
    QString currentPlayFormatDescription() const { return dialogText("currentPlayFormatDescription"); }
    void setCurrentPlayFormatDescription(const QString& value)
    {
        setDialogValue("currentPlayFormatDescription", value);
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
        journal << QStringLiteral("addChat") + json({name, id1, id2, values, own, line});
        made << Call{QStringLiteral("addChat"), {name, id1, id2, values, own, line}};
        noted(record(QStringLiteral("addChat"), {name, id1, id2, line}, 4), made.last());
        return true;
    }
    Q_INVOKABLE QVariant addUserToChat(QVariant name, QVariant id1, QVariant id2, QVariant values)
    {
        return note("addUserToChat", {name, id1, id2, values}, 3);
    }
    Q_INVOKABLE QVariant userLeftChat(QVariant name, QVariant id1, QVariant id2, QVariant userid)
    {
        return note("userLeftChat", {name, id1, id2, userid});
    }
    Q_INVOKABLE QVariant changeChatType(QVariant id1, QVariant id2, QVariant new1, QVariant new2, QVariant convo)
    {
        note("changeChatType", {id1, id2, new1, new2, convo}, 4);
        return !pageOpen;
    }

    // ---- the game dialogs

    Q_INVOKABLE QVariant setGameOptions(QVariant labels) { return note("setGameOptions", {labels}); }
    Q_INVOKABLE QVariant moveToGameOptions(QVariant type, QVariant table, QVariant values)
    {
        return note("moveToGameOptions", {type, table, values});
    }
    Q_INVOKABLE QVariant showTableOptions(QVariant title, QVariant table, QVariant name, QVariant players,
                                          QVariant options)
    {
        return note("showTableOptions", {title, table, name, players, options});
    }
    Q_INVOKABLE QVariant setSpadesOptions1(QVariant a, QVariant b, QVariant c, QVariant d, QVariant e, QVariant f,
                                           QVariant g, QVariant h)
    {
        return note("setSpadesOptions1", {a, b, c, d, e, f, g, h});
    }
    Q_INVOKABLE QVariant setSpadesOptions2(QVariant a, QVariant b, QVariant c, QVariant d, QVariant e, QVariant f,
                                           QVariant g, QVariant h)
    {
        return note("setSpadesOptions2", {a, b, c, d, e, f, g, h});
    }
    Q_INVOKABLE QVariant setSpadesOptions3(QVariant a, QVariant b, QVariant c, QVariant d, QVariant e, QVariant f,
                                           QVariant g, QVariant h, QVariant i)
    {
        return note("setSpadesOptions3", {a, b, c, d, e, f, g, h, i});
    }
    Q_INVOKABLE QVariant showSpadesOptions(QVariant table, QVariant a, QVariant b, QVariant c, QVariant d)
    {
        return note("showSpadesOptions", {table, a, b, c, d});
    }
    Q_INVOKABLE QVariant showEuchreOptions(QVariant table, QVariant scores, QVariant indexes)
    {
        return note("showEuchreOptions", {table, scores, indexes});
    }
    Q_INVOKABLE QVariant showCanastaOptions(QVariant table, QVariant values)
    {
        return note("showCanastaOptions", {table, values});
    }
    Q_INVOKABLE QVariant showGinRummyOptions1(QVariant table, QVariant a, QVariant b, QVariant c, QVariant d)
    {
        return note("showGinRummyOptions1", {table, a, b, c, d});
    }
    Q_INVOKABLE QVariant showGinRummyOptions2(QVariant table, QVariant a, QVariant b, QVariant c, QVariant d,
                                              QVariant indexes)
    {
        return note("showGinRummyOptions2", {table, a, b, c, d, indexes});
    }
    Q_INVOKABLE QVariant showPinochleOptions(QVariant table, QVariant scores, QVariant limits, QVariant values)
    {
        return note("showPinochleOptions", {table, scores, limits, values});
    }
    Q_INVOKABLE QVariant showPinochleBidOptions(QVariant table, QVariant text, QVariant pass, QVariant minimum,
                                                QVariant maximum, QVariant options)
    {
        return note("showPinochleBidOptions", {table, text, pass, minimum, maximum, options});
    }
    Q_INVOKABLE QVariant showPinochlePickTrumpOptions(QVariant table, QVariant values)
    {
        return note("showPinochlePickTrumpOptions", {table, values});
    }
    Q_INVOKABLE QVariant showPinochleStallDlgOptions(QVariant table) { return note("showPinochleStallDlgOptions", {table}); }
    Q_INVOKABLE QVariant showTruthOrDare(QVariant table) { return note("showTruthOrDare", {table}); }
    Q_INVOKABLE QVariant showTwistedMirrors(QVariant table) { return note("showTwistedMirrors", {table}); }
    Q_INVOKABLE QVariant showHandHistory(QVariant table, QVariant first, QVariant second)
    {
        return note("showHandHistory", {table, first, second});
    }
    Q_INVOKABLE QVariant showCanastaResults(QVariant title1, QVariant body1, QVariant title2, QVariant body2,
                                            QVariant button, QVariant table)
    {
        return note("showCanastaResults", {title1, body1, title2, body2, button, table});
    }
    Q_INVOKABLE QVariant closeSpadesOptions(QVariant table) { return note("closeSpadesOptions", {table}); }
    Q_INVOKABLE QVariant closeGinRummyOptions(QVariant table) { return note("closeGinRummyOptions", {table}); }
    Q_INVOKABLE QVariant closePinochleOptions(QVariant table) { return note("closePinochleOptions", {table}); }
    Q_INVOKABLE QVariant closePinochleBiddingOptions(QVariant table)
    {
        return note("closePinochleBiddingOptions", {table});
    }
    Q_INVOKABLE QVariant closePachisiOptions(QVariant table) { return note("closePachisiOptions", {table}); }
    Q_INVOKABLE QVariant closeCanastaOptions(QVariant table) { return note("closeCanastaOptions", {table}); }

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
    static QString json(const QVariantList& args)
    {
        return QString::fromUtf8(QJsonDocument(QJsonArray::fromVariantList(args)).toJson(QJsonDocument::Compact));
    }

    QString dialogText(const char* name) const
    {
        return m_dialog.value(QString::fromLatin1(name)).toString();
    }
    void setDialogValue(const char* name, const QVariant& value)
    {
        const QString key = QString::fromLatin1(name);
        if (m_dialog.value(key) == value)
            return;
        m_dialog.insert(key, value);
        const QString array = json({value});
        journal << QStringLiteral("set %1=%2").arg(key, array.mid(1, array.size() - 2));
    }

    QVariant note(const char* name, const QVariantList& args, int shown = -1)
    {
        journal << QString::fromLatin1(name) + json(args);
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
        journal << QString::fromLatin1(name) + json(args);
        made << Call{QString::fromLatin1(name), args};
        noted(line, made.last());
        logged(line, made.last());
        return QVariant();
    }

    QString m_source = QStringLiteral("image://zanGameImage/red");
    // The dialog values, from start values that no write repeats.
    QVariantMap m_dialog{{QStringLiteral("dialogBusy"), false},
                         {QStringLiteral("dialogVal1"), QStringLiteral("-")},
                         {QStringLiteral("dialogVal2"), QStringLiteral("-")},
                         {QStringLiteral("dialogVal3"), QStringLiteral("-")},
                         {QStringLiteral("dialogVal4"), QStringLiteral("-")},
                         {QStringLiteral("currentBidFormatDescription"), QStringLiteral("-")},
                         {QStringLiteral("bidFormatIndex"), -99},
                         {QStringLiteral("currentPlayFormatDescription"), QStringLiteral("-")}};
};
