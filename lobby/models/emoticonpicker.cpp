/*
 * Feeds the emoticon picker from the catalogue compiled into the program. On construction the grid
 * model copies each tab's icon numbers and codes into lists and maps them by tab index. After
 * that, row counts and cells are looked up under the one current tab, and changing it resets the
 * model. The tab model holds just the names and takes no part in that choice.
 */
#include "emoticonpicker.h"

#include "emoticoncatalogue.h"

iconGrid::iconGrid()
    : QAbstractListModel(nullptr)
{
    tabIcons.reserve(kEmoticonTabCount);
    tabMacros.reserve(kEmoticonTabCount);
    for (const EmoticonTab& tab : kEmoticonTabs) {
        tabIcons.append(QList<int>(tab.icons, tab.icons + tab.count));
        QStringList macros;
        macros.reserve(tab.count);
        for (int i = 0; i < tab.count; ++i)
            macros.append(QString::fromLatin1(tab.codes[i]));
        tabMacros.append(macros);
    }
    initializeMasterList();
}

// Both per-tab lists must be filled before this runs: a position in them becomes the hash key, so
// the catalogue's first tab is key 0.
void iconGrid::initializeMasterList()
{
    masterIconList = QHash<int, QList<int>>();
    masterMacroList = QHash<int, QStringList>();
    for (int tab = 0; tab < tabIcons.size(); ++tab)
        masterIconList.insert(tab, tabIcons.at(tab));
    for (int tab = 0; tab < tabMacros.size(); ++tab)
        masterMacroList.insert(tab, tabMacros.at(tab));
}

int iconGrid::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    const auto icons = masterIconList.constFind(currentTab);
    return icons == masterIconList.constEnd() ? 0 : icons->size();
}

int iconGrid::columnCount(const QModelIndex& parent) const
{
    // The picker's grid lays the cells out itself and asks column 0 only.
    return parent.isValid() ? 0 : 3;
}

QHash<int, QByteArray> iconGrid::roleNames() const
{
    return {{IdRole, "IdRole"}, {macroRole, "macroRole"}, {numberRole, "numberRole"}};
}

QVariant iconGrid::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0)
        return QVariant();
    // An icon and its code share a row number, since both lists were filled by the same catalogue
    // index; each lookup still checks the length of its own list.
    if (role == numberRole) {
        const auto icons = masterIconList.constFind(currentTab);
        if (icons != masterIconList.constEnd() && index.row() < icons->size())
            return icons->at(index.row());
    } else if (role == macroRole) {
        const auto macros = masterMacroList.constFind(currentTab);
        if (macros != masterMacroList.constEnd() && index.row() < macros->size())
            return macros->at(index.row());
    }
    return QVariant();
}

void iconGrid::setTab(int newVal)
{
    // currentTab decides what rowCount and data return, so it changes only between the two reset
    // calls; otherwise a view would go on using the old tab's rows.
    beginResetModel();
    currentTab = newVal;
    endResetModel();
}

int iconGrid::getTab(int) const
{
    return currentTab;
}

iconTab::iconTab()
    : QAbstractListModel(nullptr)
{
    for (const EmoticonTab& tab : kEmoticonTabs)
        tabNames.append(QString::fromLatin1(tab.name));
}

int iconTab::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : tabNames.size();
}

int iconTab::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QHash<int, QByteArray> iconTab::roleNames() const
{
    return {{IdRole, "IdRole"}, {tabRole, "tabRole"}};
}

QVariant iconTab::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= tabNames.size() || role != tabRole)
        return QVariant();
    return tabNames.at(index.row());
}
