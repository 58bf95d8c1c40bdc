#pragma once

// The server-defined lobby menus and the friends menu, and the menu ids the
// QML pages share with the table model. The entries arrive with the lobby's
// menu events; until then a menu has a title and no rows.

#include <QAbstractListModel>
#include <QString>
#include <QStringList>

class showMenu : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit showMenu(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    void reset();
    QString title() const { return menuTitle; }

private:
    QString menuTitle;
    QStringList entries;
};

// The 104 menu ids (0 to 103), one numbering with the QML pages.
class MenuOptions
{
public:
    static constexpr int kMenuCount = 104;
};
