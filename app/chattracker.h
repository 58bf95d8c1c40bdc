#pragma once

// The open private chats of a client window: a plain-text transcript, the
// participants and a chat-tree row per chat, and the rendering of chat lines
// (delimiter, time stamp, icon, name, message with emoticon pictures) into
// the window's chat box. Also the time-stamp and emoticon helpers that the
// lobby and friends windows share.

#include "playeritem.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTextCursor>

#include <cstdint>
#include <functional>

class QT_ClientWindow;
class QTTreeWidgetItem;

// Finds the next emoticon code in a text from `from` on: its picture
// number (0 for the empty picture), or below 0 when there is none; where it
// stands and how long it is go to `position` and `length`.
using EmoticonSearch = std::function<int(const QString& text, int from, int* position, int* length)>;

// A member's chat text as markup: "<" and ">" escaped, and nothing else, so
// no tag of his ever acts (nothing he types makes a page load anything),
// while an entity he types ("&amp;", "&hearts;") shows as the character it
// names. A tag written with entities ("&lt;b&gt;") shows as text too.
QString chatTextEscaped(const QString& text);

// A chat line's text as markup: escaped piece by piece around the emoticon
// pictures the search finds, so those pictures are the only tags a line
// can carry: a tag the sender typed shows as typed.
QString chatTextWithEmoticons(const QString& text, const EmoticonSearch& find);

// Key of one private chat: kind 0 is a chat with the member whose user id is
// the id; any other kind a conversation with that id. (0, 0) means none or
// the current chat, as each operation says.
struct ChatIndexType
{
    ChatIndexType() = default;
    ChatIndexType(uint32_t id, char kind)
        : id(id)
        , kind(kind)
    {
    }

    bool isNone() const { return id == 0 && kind == 0; }
    bool operator==(const ChatIndexType& other) const { return id == other.id && kind == other.kind; }
    bool operator!=(const ChatIndexType& other) const { return !(*this == other); }

    uint32_t id = 0;
    char kind = 0;
};

inline uint qHash(const ChatIndexType& key, uint seed = 0)
{
    return ::qHash((quint64(key.id) << 8) | quint64(uchar(key.kind)), seed);
}

// What one rich-text chat line is made of. The lobby, the tables and private
// chats build their lines from these with ChatTracker::buildChatLine.
struct ChatLineParts
{
    // The sender's name as it goes into the line: already escaped and
    // wrapped as its caller shows names (bold or not).
    QString nameMarkup;
    // The text, prepared by the caller (pictures in place, markup of the
    // sender escaped); it goes in unchanged.
    QString text;
    // The picture shown before the name: ":/<number>.png", none when negative.
    int picture = -1;
    // The name (and a notice's text) in blue instead of black.
    bool blueName = false;
    // The sender's chat style word (colour, font, italic, bold).
    uint32_t senderKey = 0;
    // The send time, seconds since the epoch.
    qint64 time = 0;
    // An entry, exit or table notice: the text stands in the name's span.
    bool notice = false;
};

// One open chat; owns its participants' records.
class ChatWindowItem
{
public:
    ChatWindowItem(const QString& name, const PlayerItem& first, ChatIndexType key);
    ~ChatWindowItem();

    ChatWindowItem(const ChatWindowItem&) = delete;
    ChatWindowItem& operator=(const ChatWindowItem&) = delete;

    // The participants in user-id order, so titles read the same every time.
    QList<PlayerItem*> orderedParticipants() const;

    QString name;
    QHash<int, PlayerItem*> participants;
    ChatIndexType key;
};

class ChatTracker : public QObject
{
    Q_OBJECT

public:
    ChatTracker();
    ~ChatTracker() override;

    void setBaseParent(QT_ClientWindow* window) { this->window = window; }

    ChatIndexType openChatExists(PlayerItem* player) const;
    void openNewChatWindow(PlayerItem player, ChatIndexType key);
    void addOnlineChatItem(ChatIndexType key, PlayerItem player);
    void showChat(ChatIndexType key);
    void endChat(ChatIndexType key);
    ChatIndexType getCurrentChatWindowIndex() const { return currentChat; }
    void clearChats();

    bool addChat(ChatIndexType key, int userId, QString name, QString message, unsigned int color,
                 unsigned short iconNumber, long time);
    void writeRegularChat(ChatIndexType key, int userId, QString name, QString message, unsigned int color,
                          unsigned short iconNumber, long time);
    void setFont(QFont font) { this->font = font; }
    QFont getFont() const { return font; }
    void writeChatDelimeter(ChatIndexType key);
    void writeTimeStamp(ChatIndexType key, QString unused, QFont font, long time);
    void writePlayerIcon(ChatIndexType key, int iconNumber, int pointSize);
    void writeUserName(ChatIndexType key, QString name, int pointSize);
    void writeUserMessage(ChatIndexType key, QString text, QFont font, QColor colour);
    QImage generateStartingChatImage() const;
    QImage generatePlayerImage(int iconNumber) const;

    static QString formatDateTime(long time, unsigned short options);
    // One chat line as rich text under the member's chat option word and own
    // style word, ending in a line break tag and a line feed.
    static QString buildChatLine(const ChatLineParts& parts, unsigned short options, uint32_t ownKey);
    int FindNextEmot(QString text, int start, int* position, int* length, QT_ClientWindow* window = nullptr) const;
    int returnEmotIndex(QString code) const;

    void updatePlayerInChat(int userId, ConnectionStates status);
    void removeFromChat(ChatIndexType key, unsigned int userId, long time, bool flag);
    void addToConvo(PlayerItem player, ChatIndexType key, long time);
    void reAddToChat(PlayerItem player, ChatIndexType key, long time);
    static QString generateChatLine(QString name, QString text);
    void updateChatName(ChatIndexType key, QString name);
    QString getChatname(ChatIndexType key) const;
    void setCurrentChatName(QString name);
    bool currentlyChatting() const { return !currentChat.isNone(); }

    // Read access for the windows: the transcript of a chat (kept after it
    // ends) and the open chat of a key, or null.
    QString transcript(ChatIndexType key) const { return transcripts.value(key); }
    ChatWindowItem* chatItem(ChatIndexType key) const { return chats.value(key); }
    int openChatCount() const { return chats.size(); }

    // Each line trimmed, joined again, the whole trimmed: the transcript form.
    static QString cleanMessage(const QString& message);

private:
    QTextCursor endCursor() const;
    void insertPicture(QTextCursor& cursor, const QImage& image, const QString& name) const;

    QHash<ChatIndexType, QString> transcripts;
    QHash<ChatIndexType, ChatWindowItem*> chats;
    QHash<ChatIndexType, QTTreeWidgetItem*> treeRows;
    QT_ClientWindow* window = nullptr;
    QString currentChatName;
    ChatIndexType currentChat;
    QFont font;
};
