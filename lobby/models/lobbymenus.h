#pragma once

// The menus whose entries the lobby server defines (two of them) and the
// friends menu: each entry a text and an action (a web address, or a friend's
// user id in the friends menu), the menu a name. Also the one operation the
// QML pages use to open the site's web pages, and the menu ids the QML pages
// share with the table model.

#include <QAbstractListModel>
#include <QString>
#include <QUrl>
#include <QVector>

#include <functional>

class showMenu : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { IdRole = 257, MenuTextRole = 258, MenuActionRole = 259, MenuStatusRole = 260 };

    showMenu();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // A menu text of the server: "name|text|action|text|action...". The rows
    // are added after those already there; the name follows the last text.
    void setupMenu(const QString& text);
    // Replaces the whole menu by the given text.
    void setupFriendsMenu(const QString& text);
    // Removes every row; the name stays.
    void reset();
    void setMenuName(const QString& name) { menuName = name; }
    QString getMenuName() const { return menuName; }

    // What opens an address; the platform's desktop services unless a test
    // puts a recorder here.
    void setUrlOpener(std::function<bool(const QUrl&)> opener) { urlOpener = std::move(opener); }
    // Whether a menu may open the address: web pages and the program's own
    // links only, never local files or other programs' schemes.
    static bool mayOpen(const QUrl& url);

public slots:
    // Opens the address; true when it was handed on. Every row is announced
    // changed afterwards.
    bool openWebPage(QString webPage);

private:
    struct MenuEntry
    {
        QString text;
        QString action;
        bool status;
    };
    void appendEntries(const QStringList& fields);

    QVector<MenuEntry> entries;
    QString menuName;
    std::function<bool(const QUrl&)> urlOpener;
};

// The 104 menu ids (0 to 103), one numbering with the QML pages.
class MenuOptions
{
public:
    static constexpr int kMenuCount = 104;
};
