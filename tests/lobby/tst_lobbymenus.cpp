// The server-defined menus and the friends menu: names and their renames,
// rows from text and action pairs (a last text without its action gets an
// empty one), the notices views get when rows come and go, and the addresses
// a menu entry may open.

#include "lobbymenus.h"
#include "zanmobilelobby.h"
#include "zantableindex.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Checks a menu model that is filled from one line of text, split at each bar into a name followed
// by text and action pairs. Two helpers read the rows back through the model's roles and join them
// into a single string, which most tests compare with an expected one. Signal spies check that
// views are told the exact row ranges that come and go. The last test sends the same kind of line
// through the lobby window into the table model's two menus.
struct Row
{
    QString text;
    QString action;
};

// Goes through index and data as a view would, so a wrong role or row number shows up here too.
QList<Row> rowsOf(const showMenu& menu)
{
    QList<Row> rows;
    for (int r = 0; r < menu.rowCount(); ++r) {
        const QModelIndex index = menu.index(r);
        rows.append({menu.data(index, showMenu::MenuTextRole).toString(),
                     menu.data(index, showMenu::MenuActionRole).toString()});
    }
    return rows;
}

// Two rows under the name B give "B;x=1;y=2"; a row without an action ends in a bare equals sign,
// as in "A;x=".
QString describe(const showMenu& menu)
{
    QStringList parts{menu.getMenuName()};
    for (const Row& row : rowsOf(menu))
        parts << row.text + QLatin1Char('=') + row.action;
    return parts.join(QLatin1Char(';'));
}

} // namespace

// Each test builds its own menu or model as a local, so there is no init or cleanup and no order
// between tests.
class TestLobbyMenus : public QObject
{
    Q_OBJECT

private slots:
    void setupMenu_data();
    void setupMenu();
    void menusAccumulateAndAnnounceTheirRows();
    void friendsMenuReplacesTheMenu();
    void resetKeepsTheName();
    void rolesAndCounts();
    void openWebPage_data();
    void openWebPage();
    void lobbyWindowFillsTheServerMenus();
};

// Two names are replaced by shorter ones, "Lobby Links" by "Links" and "Tournaments/Events" by
// "Tours". The match is case-sensitive, so "lobby links" stays as it is.
void TestLobbyMenus::setupMenu_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // name;text=action;...
    QTest::addColumn<int>("inserted");     // rows announced

    QTest::newRow("lobby links") << "Lobby Links|News|page-a|Rules|page-b" << "Links;News=page-a;Rules=page-b" << 2;
    QTest::newRow("tournaments") << "Tournaments/Events|Cup|http://x/" << "Tours;Cup=http://x/" << 1;
    QTest::newRow("a name in lower case stays") << "lobby links|a|b" << "lobby links;a=b" << 1;
    QTest::newRow("a name alone") << "Just A Name" << "Just A Name" << 0;
    QTest::newRow("an empty text field") << "A||2" << "A;=2" << 1;
    QTest::newRow("an empty name") << "|x|1" << ";x=1" << 1;
    // Four fields are a name, one full pair and the text y; y still becomes a row, so two rows are
    // announced.
    QTest::newRow("even field count: the last text gets an empty action") << "A|x|1|y" << "A;x=1;y=" << 2;
    QTest::newRow("a name and a text only") << "A|x" << "A;x=" << 1;
    // Two bars make three empty fields: an empty name and one row whose text and action are both
    // empty.
    QTest::newRow("separators only") << "||" << ";=" << 1;
}

void TestLobbyMenus::setupMenu()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(int, inserted);

    showMenu menu;
    // The tester listens to the model's signals and checks its consistency at each change; in this
    // mode a violation fails the test.
    QAbstractItemModelTester tester(&menu, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy insertions(&menu, &QAbstractItemModel::rowsInserted);
    menu.setupMenu(text);
    QCOMPARE(describe(menu), expected);
    // All rows of one line arrive in a single notice, and a line with a name alone sends none.
    QCOMPARE(insertions.count(), inserted > 0 ? 1 : 0);
    if (inserted > 0) {
        QCOMPARE(insertions.at(0).at(1).toInt(), 0);
        // The signal carries parent, first row and last row, so two new rows are announced as 0 to
        // 1.
        QCOMPARE(insertions.at(0).at(2).toInt(), inserted - 1);
    }
    for (int r = 0; r < menu.rowCount(); ++r)
        QCOMPARE(menu.data(menu.index(r), showMenu::MenuStatusRole).toBool(), true);
}

// A second line replaces the name but appends its rows, unlike the friends menu, which starts
// over.
void TestLobbyMenus::menusAccumulateAndAnnounceTheirRows()
{
    showMenu menu;
    QAbstractItemModelTester tester(&menu, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy insertions(&menu, &QAbstractItemModel::rowsInserted);
    menu.setupMenu("A|x|1");
    menu.setupMenu("B|y|2");
    QCOMPARE(describe(menu), QStringLiteral("B;x=1;y=2"));
    QCOMPARE(insertions.count(), 2);
    // One row was there already, so the new one is announced as row 1 to row 1.
    QCOMPARE(insertions.at(1).at(1).toInt(), 1);
    QCOMPARE(insertions.at(1).at(2).toInt(), 1);

    // An empty text changes nothing.
    menu.setupMenu(QString());
    QCOMPARE(describe(menu), QStringLiteral("B;x=1;y=2"));
    QCOMPARE(insertions.count(), 2);
}

void TestLobbyMenus::friendsMenuReplacesTheMenu()
{
    showMenu menu;
    QAbstractItemModelTester tester(&menu, QAbstractItemModelTester::FailureReportingMode::QtTest);
    menu.setupMenu("Old|a|1|b|2|c|3");
    // The spies are attached after the first fill, so they count only what the friends menu does.
    QSignalSpy removals(&menu, &QAbstractItemModel::rowsRemoved);
    QSignalSpy insertions(&menu, &QAbstractItemModel::rowsInserted);
    menu.setupFriendsMenu("Friends|pal|4242");
    QCOMPARE(describe(menu), QStringLiteral("Friends;pal=4242"));
    QCOMPARE(removals.count(), 1);
    QCOMPARE(removals.at(0).at(1).toInt(), 0);
    // The three old rows go in one notice, 0 to 2, and the new row is then announced at 0.
    QCOMPARE(removals.at(0).at(2).toInt(), 2);
    QCOMPARE(insertions.count(), 1);
    QCOMPARE(insertions.at(0).at(1).toInt(), 0);
    QCOMPARE(insertions.at(0).at(2).toInt(), 0);

    menu.setupFriendsMenu(QString()); // ignored
    QCOMPARE(describe(menu), QStringLiteral("Friends;pal=4242"));
    menu.setupFriendsMenu("Friends"); // no pair: the menu is emptied, nothing inserted
    QCOMPARE(describe(menu), QStringLiteral("Friends"));
    QCOMPARE(insertions.count(), 1);
}

void TestLobbyMenus::resetKeepsTheName()
{
    showMenu menu;
    QSignalSpy removals(&menu, &QAbstractItemModel::rowsRemoved);
    menu.reset();
    // Resetting an empty menu must stay silent, as there is no valid row range to announce.
    QCOMPARE(removals.count(), 0);
    menu.setupMenu("Lobby Links|a|1|b|2");
    menu.reset();
    QCOMPARE(removals.count(), 1);
    // Two rows were present, so the last one removed is row 1.
    QCOMPARE(removals.at(0).at(2).toInt(), 1);
    QCOMPARE(menu.rowCount(), 0);
    QCOMPARE(menu.getMenuName(), QStringLiteral("Links"));
    menu.setMenuName("Other");
    QCOMPARE(menu.getMenuName(), QStringLiteral("Other"));
}

void TestLobbyMenus::rolesAndCounts()
{
    showMenu menu;
    QCOMPARE(menu.columnCount(), 3);
    QCOMPARE(menu.rowCount(), 0);
    // The numbers follow on from Qt::UserRole, which is 256. QML delegates bind to the names, so a
    // changed name breaks them without a compile error.
    const QHash<int, QByteArray> roles = menu.roleNames();
    QCOMPARE(roles.value(257), QByteArray("IdRole"));
    QCOMPARE(roles.value(258), QByteArray("MenuTextRole"));
    QCOMPARE(roles.value(259), QByteArray("MenuActionRole"));
    QCOMPARE(roles.value(260), QByteArray("MenuStatusRole"));
    menu.setupMenu("A|x|1|y|2");
    // The id is simply the row number.
    QCOMPARE(menu.data(menu.index(1), showMenu::IdRole).toInt(), 1);
    // One past the last role: unknown roles give an invalid value, as do the display role and an
    // invalid index.
    QVERIFY(!menu.data(menu.index(0), 261).isValid());
    QVERIFY(!menu.data(menu.index(0), Qt::DisplayRole).isValid());
    QVERIFY(!menu.data(QModelIndex(), showMenu::MenuTextRole).isValid());
}

void TestLobbyMenus::openWebPage_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");

    QTest::newRow("web page") << "http://games.orvane.example/help.html" << true;
    QTest::newRow("secure web page") << "https://games.orvane.example/faq" << true;
    // QUrl turns the scheme into lower case when parsing, so capitals make no difference.
    QTest::newRow("scheme in capitals") << "HTTP://GAMES.ORVANE.EXAMPLE/" << true;
    QTest::newRow("the program's own link") << "rezozorovur2://10.0.0.1:5000/room" << true;
    QTest::newRow("local file") << "file:///etc/passwd" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("mail") << "mailto:someone@example.com" << false;
    QTest::newRow("another scheme") << "ftp://example.com/x" << false;
    QTest::newRow("a program's scheme") << "steam://run/1" << false;
    QTest::newRow("a bare path") << "/usr/bin/xterm" << false;
    QTest::newRow("web scheme without a host") << "http:///etc/passwd" << false;
    QTest::newRow("empty") << "" << false;
    // Friends menu rows carry a user id as their action, so a bare number can arrive here and must
    // not be opened.
    QTest::newRow("a friend's user id") << "4242" << false;
}

void TestLobbyMenus::openWebPage()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);

    showMenu menu;
    QAbstractItemModelTester tester(&menu, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList handedOn;
    // Replaces the real opener, so no browser starts and each address passed on is recorded.
    menu.setUrlOpener([&](const QUrl& url) {
        handedOn << url.toString();
        return true;
    });
    menu.setupMenu("Links|a|1|b|2|c|3");
    QSignalSpy changed(&menu, &QAbstractItemModel::dataChanged);
    // Has to be registered before the call. It also makes the test fail if the warning never
    // comes, so a refusal cannot go unreported.
    if (!opened)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a web page"));
    QCOMPARE(menu.openWebPage(address), opened);
    QCOMPARE(handedOn.size(), opened ? 1 : 0);
    // One notice over the rows that exist, column 0.
    QCOMPARE(changed.count(), 1);
    const QModelIndex from = changed.at(0).at(0).value<QModelIndex>();
    const QModelIndex to = changed.at(0).at(1).value<QModelIndex>();
    QCOMPARE(from, menu.index(0, 0));
    QCOMPARE(to, menu.index(2, 0));

    // An empty menu has no row to name.
    showMenu empty;
    empty.setUrlOpener([](const QUrl&) { return true; });
    QSignalSpy emptyChanged(&empty, &QAbstractItemModel::dataChanged);
    // Each registration covers one message, so the second call needs its own.
    if (!opened)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("not a web page"));
    QCOMPARE(empty.openWebPage(address), opened);
    // The address is still opened or refused as before; only the notice is left out.
    QCOMPARE(emptyChanged.count(), 0);
}

void TestLobbyMenus::lobbyWindowFillsTheServerMenus()
{
    // Declared before the lobby, so it is destroyed after the lobby that points to it.
    ZANTableIndex model(2);
    ZANMobileLobby lobby;
    lobby.setLobbyTables(&model);
    QSignalSpy inserted(&model.menu1(), &QAbstractItemModel::rowsInserted);
    // The server's menu lines come in UTF-8: "Café", "Ölmühle" and "Москва".
    QByteArray first("Lobby Links|Caf\xc3\xa9|http://games.orvane.example/cafe");
    // The closing bar leaves an empty field after the last text, so that row gets an empty action.
    // The lobby's methods take a writable char pointer, which the byte array's data supplies.
    QByteArray second("Tournaments/Events|\xc3\x96lm\xc3\xbchle|http://games.orvane.example/cup|"
                      "\xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0|");
    lobby.NewMenuItem(first.data());
    lobby.NewMenu2Item(second.data());
    // The two bytes C3 A9 must arrive as the single character U+00E9; reading them as Latin-1
    // would give two characters.
    QCOMPARE(describe(model.menu1()), QStringLiteral("Links;Caf\u00e9=http://games.orvane.example/cafe"));
    QCOMPARE(describe(model.menu2()),
             QStringLiteral("Tours;\u00d6lm\u00fchle=http://games.orvane.example/cup;"
                            "\u041c\u043e\u0441\u043a\u0432\u0430="));
    // No text: an empty line, which names no menu and adds no row.
    lobby.NewMenuItem(nullptr);
    QCOMPARE(describe(model.menu1()), QStringLiteral("Links;Caf\u00e9=http://games.orvane.example/cafe"));
    // Still one notice, from the first line; the null call added none.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model.getMenu1Name(), QStringLiteral("Links"));
    QCOMPARE(model.getMenu2Name(), QStringLiteral("Tours"));
    QCOMPARE(model.getRemoveFriendsMenuName(), QString());
    // A new room's reset empties the menus and keeps their names.
    model.reset();
    QCOMPARE(model.menu1().rowCount(), 0);
    QCOMPARE(model.menu2().rowCount(), 0);
    QCOMPARE(model.getMenu1Name(), QStringLiteral("Links"));
    // Takes the model away from the lobby before both locals are destroyed.
    lobby.setLobbyTables(nullptr);
}

QTEST_MAIN(TestLobbyMenus)
#include "tst_lobbymenus.moc"
