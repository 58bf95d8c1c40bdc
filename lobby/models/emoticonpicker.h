#pragma once

// The emoticon picker's models: the icons of the tab the picker shows, with
// their numbers and codes, and the names of the 25 tabs.

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVector>

class iconGrid : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { IdRole = 257, macroRole = 258, numberRole = 259 };

    iconGrid();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Maps every tab index to its lists again (shared, not copied).
    void initializeMasterList();

    // The whole catalogue, for the program's own checks.
    const QHash<int, QList<int>>& iconLists() const { return masterIconList; }
    const QHash<int, QStringList>& macroLists() const { return masterMacroList; }

public slots:
    // Shows another tab. Views are told the rows were replaced, so they read
    // the new tab's row count; a tab outside 0 to 24 shows no rows.
    void setTab(int newVal);
    int getTab(int newVal) const;

private:
    int currentTab = 0;
    QHash<int, QList<int>> masterIconList;
    QHash<int, QStringList> masterMacroList;
    QVector<QList<int>> tabIcons;
    QVector<QStringList> tabMacros;
};

class iconTab : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles { IdRole = 257, tabRole = 258 };

    iconTab();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QStringList tabNames;
};
