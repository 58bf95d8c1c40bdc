#pragma once

// The lobby's and the tables' chat lines, built as rich text from the
// sender's name, icon, text, style word and send time under the member's chat
// options (the line itself is the chat tracker's, shared with private chats),
// and the slash-command rights the member's permission words allow.
//
// The models hold no window: the table model hands them readers of the few
// values they need, read at each call.

#include <QAbstractListModel>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <functional>

// What the chat line models read of the lobby window, at each call. A reader
// that is not set reads 0.
struct ChatLineSource
{
    std::function<uint16_t()> chatOptions; // the member's chat option word
    std::function<uint32_t()> ownFontKey;  // the member's own chat style word
    std::function<uint32_t()> permits;     // the lobby connection's permission word; 0 without one
};

// The slash commands a permission word allows. `whereIsPermits` is the word
// that "/whereis" is tested against.
bool slashCommandAllowed(const QString& command, uint32_t permits, uint32_t whereIsPermits);

class lobbyChatList;

// Whether the menu entry with that id is offered: the where-is, results,
// ratings and own-icon entries ask the lobby chat's slash-command rights,
// the moderator entries 93 to 96 need bit 0x80 of the lobby word, 97 and 98
// are never offered, and every other entry always is.
bool menuEntryAllowed(int menuId, const lobbyChatList& lobbyChat, uint32_t lobbyPermits);

class lobbyChatList : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { IdRole = 257, LobbyChatLineRole = 258 };
    // Lines kept; the line after the last one drops the oldest kTrimCount
    // first, so the rows never number more than kMaxLines.
    static constexpr int kMaxLines = 100;
    static constexpr int kTrimCount = 11;

    lobbyChatList();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setSource(ChatLineSource source) { this->source = std::move(source); }
    // The friends connection's permission word; 0 while there is none.
    void setFriendsPermits(std::function<uint32_t()> reader) { friendsPermits = std::move(reader); }

    // Builds and keeps one line. Returns what the lobby page must show: the
    // line, or, when old lines were dropped, one blank and every line left.
    QString addtoLobbyChatList(unsigned int userId, const char* nick, const QString& text, uint32_t fontKey,
                               int16_t icon, qint64 time, bool notice);
    // Every line, oldest first, with nothing between; empty when none.
    QString retrieveAllLobbyChatList() const;
    void reset();
    QString formatTime(qint64 time) const;
    int getLobbyChatLineCount() const { return lines.size(); }
    void buildToolsMenu() {}
    bool hasValidRights(const QString& command) const;

private:
    QStringList lines;
    ChatLineSource source;
    std::function<uint32_t()> friendsPermits;
};

class tableChatList : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { IdRole = 257, TableNumberRole = 258, TableChatLineRole = 259 };

    tableChatList();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setSource(ChatLineSource source) { this->source = std::move(source); }

    // The lines one table keeps: at its bound, its oldest line goes before
    // a new one comes.
    static constexpr int kMaxLinesPerTable = 500;
    // Builds and keeps one line of a table; returns it.
    QString addtoTableChatList(int table, unsigned int userId, const QString& nick, const QString& text,
                               uint32_t fontKey, uint16_t icon, qint64 time, bool notice);
    // Removes every line of that table; the others keep their order.
    void clearTableChat(int table);
    void reset();
    QString formatTime(qint64 time) const;
    int getTableChatLineCount() const { return rows.size(); }
    bool hasValidRights(const QString& command) const;

private:
    struct tableChatItem
    {
        int table;
        QString line;
    };
    QVector<tableChatItem> rows;
    QHash<int, int> perTable; // lines kept by table number
    ChatLineSource source;
};
