/*
 * Lets the lobby pages run with no server behind them. Queries are answered from plain public
 * fields the test fills in. Commands only add a line to the CallLog and leave those fields as they
 * were, so a test that wants a command to take effect sets the field itself. The fields have no
 * change signals, so a page sees a new value only when it asks again. Rows reach the pages through
 * the role names each model gives out.
 */
#pragma once

// Stand-ins for the context objects of the lobby pages: the table model (a
// list of table cells that answers the pages' queries from values the test
// sets and writes down every command), the population list and a link menu.

#include "standins.h"

#include <QPair>
#include <QStandardItemModel>

// The model is the first base because moc needs the QObject base to come first.
class StandInLobbyTables : public QStandardItemModel, public CallLog
{
    Q_OBJECT
public:
    // Counted from above Qt::UserRole, clear of Qt's own roles: 257 and 258.
    enum Roles { IdRole = Qt::UserRole + 1, TableNumberRole };

    QString platformType = QStringLiteral("MacOSX");
    QString lobbyName = QStringLiteral("Lobby 1");
    // The page stack bench sets the same name on shell->friends, so change both together.
    QString username = QStringLiteral("alice");
    // Per table and seat, the five seat queries' answers: available, bot,
    // watchable, sitting, sitting and not started.
    QHash<QPair<int, int>, QVector<bool>> seats;
    // Table numbers; a table not listed here answers false to isPlaying.
    QSet<int> playing;
    // Menu ids; while this is empty, isMenuVisible answers false for every entry.
    QSet<int> visibleMenus;
    QSet<int> checkedMenus;
    bool rated = false;
    bool ranked = false;
    bool visibleInRoom = true;
    // Set by hand and not tied to the rows of StandInPopulation.
    int playerCount = 0;
    // The chat options the page opens with.
    int fontSize = 12, fontNameIndex = 3, fontStyleIndex = 2, timeStamp = 0;
    QString fontColor = QStringLiteral("#123456");
    bool emoticons = true, urls = false, exits = true, tableExits = false, playerFonts = true, playerColors = false;

    // Replaces the base class's names, so delegates can't reach the standard roles such as display
    // by name.
    QHash<int, QByteArray> roleNames() const override
    {
        return {{IdRole, "IdRole"}, {TableNumberRole, "TableNumberRole"}};
    }
    // Replaces the whole list; equal cells stay separate rows. The model owns the items once they
    // are appended.
    void setTables(const QStringList& cells)
    {
        clear();
        for (const QString& cell : cells) {
            auto* item = new QStandardItem;
            // Read before the append, so the id is the row the item will get: 0 for the first
            // cell, 1 for the second.
            item->setData(rowCount(), IdRole);
            item->setData(cell, TableNumberRole);
            appendRow(item);
        }
    }

    // ---- what the main window and the pages ask
    Q_INVOKABLE int getScreenHeight() { return 700; }
    Q_INVOKABLE QString getLobbyName() { return lobbyName; }
    Q_INVOKABLE QString getPlatformType() { return platformType; }
    Q_INVOKABLE QString returnUsername() { return username; }
    Q_INVOKABLE int getLobbyPlayerCount() { return playerCount; }
    Q_INVOKABLE unsigned int getMyPermits() { return 0x1FF; }
    Q_INVOKABLE QString getMenu1Name() { return QStringLiteral("Links"); }
    Q_INVOKABLE QString getMenu2Name() { return QStringLiteral("Site"); }
    Q_INVOKABLE bool isRoomRated() { return rated; }
    Q_INVOKABLE bool isRoomRanked() { return ranked; }
    Q_INVOKABLE bool isVisible() { return visibleInRoom; }
    Q_INVOKABLE double pixelsYToInch() { return 96; }

    // Logs every query, then looks up one of the five answers. With seats[{12, 3}] = {true, false,
    // true, false, false}, seatAvailable(12, 3) logs "seat query 0(12,3)" and gives true, while
    // botSitting(12, 3) gives false. A seat that was never set, or a vector too short for the
    // question, answers false.
    bool seatAnswer(int table, int seat, int which)
    {
        record(QStringLiteral("seat query %1(%2,%3)").arg(which).arg(table).arg(seat));
        return seats.value({table, seat}, QVector<bool>(5, false)).value(which);
    }
    Q_INVOKABLE bool seatAvailable(int t, int s) { return seatAnswer(t, s, 0); }
    Q_INVOKABLE bool botSitting(int t, int s) { return seatAnswer(t, s, 1); }
    Q_INVOKABLE bool kibbitzable(int t, int s) { return seatAnswer(t, s, 2); }
    Q_INVOKABLE bool isSitting(int t, int s) { return seatAnswer(t, s, 3); }
    Q_INVOKABLE bool isSittingAndNotStarted(int t, int s) { return seatAnswer(t, s, 4); }
    Q_INVOKABLE bool isPlaying(int t) { return playing.contains(t); }

    Q_INVOKABLE QString generateTableList(QString name) { return QStringLiteral("info of ") + name; }
    // Upper case makes a normalized name differ from the one passed in: "alice" becomes "ALICE".
    Q_INVOKABLE QString getNormalizedUsername(QString name) { return name.toUpper(); }
    Q_INVOKABLE void sendEnteredChat(QString text) { record(QStringLiteral("sendEnteredChat(%1)").arg(text)); }
    Q_INVOKABLE bool sendTableChat(QString text, int table)
    {
        record(QStringLiteral("sendTableChat(%1,%2)").arg(text).arg(table));
        return true;
    }
    Q_INVOKABLE QString getMobileVersion(int) { return QStringLiteral("05.04.004"); }
    // Values are logged as text with spaces between them: 1, true and "a" for table 12 and type
    // "X" give "saveGameOptions(12,X,1 true a)".
    Q_INVOKABLE void saveGameOptions(int table, QString type, QVariantList values)
    {
        QStringList words;
        for (const QVariant& v : values)
            words << v.toString();
        record(QStringLiteral("saveGameOptions(%1,%2,%3)").arg(table).arg(type, words.join(QLatin1Char(' '))));
    }
    Q_INVOKABLE void stopZANCommunications() { record(QStringLiteral("stopZANCommunications")); }
    Q_INVOKABLE void requestFriendAction(QString name, QString group, int requestType, int sourceType = 0)
    {
        record(QStringLiteral("requestFriendAction(%1,%2,%3,%4)").arg(name, group).arg(requestType).arg(sourceType));
    }

    // ---- menus
    Q_INVOKABLE bool isMenuVisible(int id) { return visibleMenus.contains(id); }
    Q_INVOKABLE bool isMenuEnabled(int) { return true; }
    // Refuses just these two ids, so a test can see both an allowed and a denied entry.
    Q_INVOKABLE bool hasValidRights(int id) { return id != 97 && id != 98; }
    Q_INVOKABLE bool isMenuChecked(int id, int = 0) { return checkedMenus.contains(id); }
    // The flag is logged as 1 or 0, and checkedMenus stays unchanged, so isMenuChecked keeps its
    // old answer. The third argument isn't logged.
    Q_INVOKABLE void setMenuChecked(int id, bool val, int = 0)
    {
        record(QStringLiteral("setMenuChecked(%1,%2)").arg(id).arg(val));
    }
    Q_INVOKABLE void handleMenu(int id, QString = QString()) { record(QStringLiteral("handleMenu(%1)").arg(id)); }
    Q_INVOKABLE void startFriends() { record(QStringLiteral("startFriends")); }

    // ---- chat options
    Q_INVOKABLE int getCurrentFontSize() { return fontSize; }
    Q_INVOKABLE int getCurrentFontNameIndex() { return fontNameIndex; }
    Q_INVOKABLE int getCurrentFontStyleIndex() { return fontStyleIndex; }
    Q_INVOKABLE QString getCurrentFontColor() { return fontColor; }
    Q_INVOKABLE int getTimeStampOption() { return timeStamp; }
    Q_INVOKABLE bool getShowEmoticons() { return emoticons; }
    Q_INVOKABLE bool getShockClickableURLS() { return urls; }
    Q_INVOKABLE bool getExitEntries() { return exits; }
    Q_INVOKABLE bool getTableExitEntries() { return tableExits; }
    Q_INVOKABLE bool getShowPlayerFonts() { return playerFonts; }
    Q_INVOKABLE bool getShowPlayerColors() { return playerColors; }
    // Index 4 gives 12; an index below 0 or above 6 gives 8, the same as index 0.
    Q_INVOKABLE int getFontSizeByIndex(int index)
    {
        static const int sizes[] = {8, 9, 10, 11, 12, 14, 18};
        return index >= 0 && index < 7 ? sizes[index] : 8;
    }
    Q_INVOKABLE QString getFontNamebyIndex(int index) { return QStringLiteral("Font%1").arg(index); }
    // Colors come before fonts here, the reverse of the order of the fields above; both are bool,
    // so a swap would compile unnoticed.
    Q_INVOKABLE void setChatOptions(int size, int font, int style, QString color, int timeStampOption, bool emo,
                                    bool clickable, bool exitEntries, bool tableExitEntries, bool colors, bool fonts)
    {
        // Flags are logged as 1 or 0, and %10 and %11 are read as two-digit markers. The fields'
        // starting values would end in ",0,1,0,1,0,0,1)".
        record(QStringLiteral("setChatOptions(%1,%2,%3,%4,%5,%6,%7,%8,%9,%10,%11)")
                   .arg(size)
                   .arg(font)
                   .arg(style)
                   .arg(color)
                   .arg(timeStampOption)
                   .arg(emo)
                   .arg(clickable)
                   .arg(exitEntries)
                   .arg(tableExitEntries)
                   .arg(colors)
                   .arg(fonts));
    }
};

// The room's members as the population list shows them.
class StandInPopulation : public QStandardItemModel
{
    Q_OBJECT
public:
    enum Roles { IdRole = Qt::UserRole + 1, UserNameRole, IconStatusRole, IconPlayerRole, HeadingRole };
    QHash<int, QByteArray> roleNames() const override
    {
        return {{IdRole, "IdRole"},
                {UserNameRole, "UserNameRole"},
                {IconStatusRole, "IconStatusRole"},
                {IconPlayerRole, "IconPlayerRole"},
                {HeadingRole, "HeadingRole"}};
    }
    // Adds to the end with the row number as id; a name added twice gives two rows.
    void addMember(const QString& name, const QString& status = QString(), const QString& picture = QString())
    {
        auto* item = new QStandardItem;
        item->setData(rowCount(), IdRole);
        item->setData(name, UserNameRole);
        item->setData(status, IconStatusRole);
        item->setData(picture, IconPlayerRole);
        // Rows added here are members, never headings.
        item->setData(false, HeadingRole);
        appendRow(item);
    }
};

// A link menu of the server.
class StandInLinkMenu : public QStandardItemModel, public CallLog
{
    Q_OBJECT
public:
    // 257 equals Qt::UserRole + 1, so IdRole has the same number in all three models.
    enum Roles { IdRole = 257, MenuTextRole = 258, MenuActionRole = 259 };
    QHash<int, QByteArray> roleNames() const override
    {
        return {{IdRole, "IdRole"}, {MenuTextRole, "MenuTextRole"}, {MenuActionRole, "MenuActionRole"}};
    }
    // Opens nothing and reports success. The page stack bench uses one object as both menu1 and
    // menu2, so the log doesn't tell which menu was used.
    Q_INVOKABLE bool openWebPage(QString page)
    {
        record(QStringLiteral("openWebPage(%1)").arg(page));
        return true;
    }
};
