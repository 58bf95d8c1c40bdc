#pragma once

// The lobby's and the tables' chat lines as the lobby window collects them.
// Lines are kept ready-made (rich text); how a line is built from a sender's
// fonts and options comes with the chat pages.

#include <QAbstractListModel>
#include <QStringList>
#include <QVector>

class ZANMobileLobby;
class ZANMobileFriends;

class lobbyChatList : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit lobbyChatList(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void appendLine(const QString& line);
    // Every stored line joined in order; empty when there is none.
    QString retrieveAllLobbyChatList() const;
    void reset();

    void setLobby(ZANMobileLobby* lobby) { mobileLobby = lobby; }
    void setFriends(ZANMobileFriends* friends) { mobileFriends = friends; }

private:
    QStringList lines;
    ZANMobileLobby* mobileLobby = nullptr;
    ZANMobileFriends* mobileFriends = nullptr;
};

class tableChatList : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit tableChatList(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void appendLine(int table, const QString& line);
    // Removes every stored line of that table.
    void clearTableChat(int table);
    void reset();
    int linesAtTable(int table) const;

    void setLobby(ZANMobileLobby* lobby) { mobileLobby = lobby; }
    void setFriends(ZANMobileFriends* friends) { mobileFriends = friends; }

private:
    struct Line
    {
        int table;
        QString text;
    };
    QVector<Line> lines;
    ZANMobileLobby* mobileLobby = nullptr;
    ZANMobileFriends* mobileFriends = nullptr;
};
