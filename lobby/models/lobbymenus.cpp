/*
 * Turns menu texts, with fields parted by '|', into rows of text and action, and opens addresses
 * for the pages. Both setup methods take the name from field 0 and hand the fields to one append
 * step; the friends menu is cleared first, while the other adds to the rows already there. An
 * address must pass a scheme and host check before the replaceable opener gets it.
 */
#include "lobbymenus.h"

#include <QDesktopServices>
#include <QStringList>

namespace {

const char kOwnScheme[] = "rezozorovur2";

QString menuNameOf(const QString& field)
{
    if (field == QLatin1String("Lobby Links"))
        return QStringLiteral("Links");
    if (field == QLatin1String("Tournaments/Events"))
        return QStringLiteral("Tours");
    return field;
}

} // namespace

showMenu::showMenu()
    : QAbstractListModel(nullptr)
    , urlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
}

int showMenu::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : entries.size();
}

int showMenu::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QHash<int, QByteArray> showMenu::roleNames() const
{
    return {{IdRole, "IdRole"},
            {MenuTextRole, "MenuTextRole"},
            {MenuActionRole, "MenuActionRole"},
            {MenuStatusRole, "MenuStatusRole"}};
}

QVariant showMenu::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int row = index.row();
    const bool held = row >= 0 && row < entries.size();
    switch (role) {
    case IdRole: return row;
    case MenuTextRole: return held ? entries.at(row).text : QString();
    case MenuActionRole: return held ? entries.at(row).action : QString();
    case MenuStatusRole: return held && entries.at(row).status;
    default: return QVariant();
    }
}

void showMenu::appendEntries(const QStringList& fields)
{
    // Field 0 is the name; then text and action pairs. A last text without
    // its action gets an empty one.
    const int count = fields.size() / 2;
    // A name alone, such as "Links", adds no rows, and an empty range must not be announced to
    // views.
    if (count == 0)
        return;
    const int first = entries.size();
    // The number of rows announced must equal the turns of the loop below. "Links|A|x|B" has 4
    // fields, so count is 2: A with action x, then B with an empty action. Five fields also give
    // 2.
    beginInsertRows(QModelIndex(), first, first + count - 1);
    for (int i = 1; i < fields.size(); i += 2)
        entries.append({fields.at(i), fields.value(i + 1), true});
    endInsertRows();
}

void showMenu::setupMenu(const QString& text)
{
    if (text.isEmpty())
        return;
    const QStringList fields = text.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    menuName = menuNameOf(fields.at(0));
    appendEntries(fields);
}

void showMenu::setupFriendsMenu(const QString& text)
{
    if (text.isEmpty())
        return;
    const QStringList fields = text.split(QLatin1Char('|'), Qt::KeepEmptyParts);
    reset();
    menuName = menuNameOf(fields.at(0));
    appendEntries(fields);
}

void showMenu::reset()
{
    if (entries.isEmpty())
        return;
    beginRemoveRows(QModelIndex(), 0, entries.size() - 1);
    entries.clear();
    endRemoveRows();
}

bool showMenu::mayOpen(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty())
        return false;
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String(kOwnScheme);
}

bool showMenu::openWebPage(QString webPage)
{
    const QUrl url(webPage, QUrl::TolerantMode);
    bool opened = false;
    if (!mayOpen(url))
        qWarning("A menu entry names an address that is not a web page and is not opened: %s", qPrintable(webPage));
    else
        opened = urlOpener && urlOpener(url);
    // Without rows the last index would be for row -1, hence the test.
    if (!entries.isEmpty())
        emit dataChanged(index(0, 0), index(entries.size() - 1, 0));
    return opened;
}
