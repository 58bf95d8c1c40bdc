// The roster model of the friends page: group order and headings, the
// placeholders of empty rosters, placement inside a group, the six roles,
// the online-only filter, the roster operations and their change signals,
// and the name look-ups the friend-action buttons use.

#include "friendslist.h"
#include "zanmobilefriends.h"

#include <QAbstractItemModelTester>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

PlayerItem member(uint32_t id, const char* name, const char* group, uint32_t status = Status_Online,
                  uint16_t sortOrder = 0, uint16_t icon = 7)
{
    return PlayerItem(id, name, group, status, 0, sortOrder, icon, 0);
}

// Every row as "H:<name>" for a heading or "<name>/<group>/<id>" for a member.
QStringList rows(const friendsList& model)
{
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex at = model.index(row, 0);
        const QString name = model.data(at, friendsList::UserNameRole).toString();
        const QString group = model.data(at, friendsList::GroupNameRole).toString();
        const int id = model.data(at, friendsList::UserIDRole).toInt();
        if (id == -1)
            out << "H:" + name;
        else
            out << QString("%1/%2/%3").arg(name, group).arg(id);
    }
    return out;
}

const QStringList kEmptySpecialGroups{"H:Blocked Players", "/Blocked Players/0", "H:Ignore In Lobby",
                                      "/Ignore In Lobby/0"};

} // namespace

class TestFriendsList : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_store;
    std::unique_ptr<ZANMobileFriends> m_window;
    std::unique_ptr<friendsList> m_model;
    std::unique_ptr<QAbstractItemModelTester> m_tester;

    friendsList& model() { return *m_model; }

private slots:
    void initTestCase()
    {
        QVERIFY(m_store.isValid());
        // The window writes its geometry when it goes: keep that out of the
        // user's own store.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_store.path());
    }

    void init()
    {
        m_window = std::make_unique<ZANMobileFriends>();
        m_model = std::make_unique<friendsList>();
        m_model->getParentFriendsIndex(m_window.get());
        m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                              QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    void cleanup()
    {
        m_tester.reset();
        m_model.reset();
        m_window.reset();
    }

    void shapeAndRoleNames()
    {
        const QHash<int, QByteArray> roles = model().roleNames();
        QCOMPARE(roles.size(), 6);
        QCOMPARE(roles.value(257), QByteArray("IdRole"));
        QCOMPARE(roles.value(258), QByteArray("UserNameRole"));
        QCOMPARE(roles.value(259), QByteArray("IconStatusRole"));
        QCOMPARE(roles.value(260), QByteArray("IconPlayerRole"));
        QCOMPARE(roles.value(261), QByteArray("GroupNameRole"));
        QCOMPARE(roles.value(262), QByteArray("UserIDRole"));
        // A new model shows nothing until it is first rebuilt.
        QCOMPARE(model().rowCount(), 0);
        QCOMPARE(model().columnCount(), 1);
        QVERIFY(!model().data(model().index(0, 0), friendsList::UserNameRole).isValid());
    }

    void emptyRostersShowTwoHeadingsWithBlankRows()
    {
        model().defaultGroupPopList();
        QCOMPARE(rows(model()), kEmptySpecialGroups);
        const QModelIndex blank = model().index(1, 0);
        QCOMPARE(model().data(blank, friendsList::UserNameRole).toString(), QString());
        QCOMPARE(model().data(blank, friendsList::UserIDRole).toUInt(), 0u);
        QCOMPARE(model().data(blank, friendsList::IconStatusRole).toString(), QString("Ico__Overlay_Offline.png"));
        QCOMPARE(model().getBlockedFriendsCount(), 0);
        QCOMPARE(model().getIgnoredFriendsCount(), 0);
    }

    void groupsFollowCodeUnitOrderAroundTheSpecialGroups()
    {
        model().addToFriendsList(member(1, "Ann", "Pals"));
        model().addToFriendsList(member(2, "Bea", "buddies"));
        model().addToFriendsList(member(3, "Cy", "1st"));
        // Without its underscores this is an ordinary friends group.
        model().addToFriendsList(member(4, "Di", "Blocked Players"));
        model().addToBlockedList(member(5, "Ed", "Pals"));
        model().defaultGroupPopList();
        QCOMPARE(rows(model()), (QStringList{"H:1st", "Cy/1st/3", "H:Blocked Players", "Di/Blocked Players/4",
                                             "H:Pals", "Ann/Pals/1", "H:Blocked Players", "Ed/Blocked Players/5",
                                             "H:Ignore In Lobby", "/Ignore In Lobby/0", "H:buddies",
                                             "Bea/buddies/2"}));
        // A blocked player is never taken for a friend, nor a friend for a
        // blocked player.
        QVERIFY(model().inBlockedList("ed"));
        QVERIFY(!model().inFriendsList("Ed"));
        QVERIFY(model().inFriendsList("DI"));
        QVERIFY(!model().inBlockedList("Di"));
        QVERIFY(!model().inIgnoreList("Di"));
        QVERIFY(!model().inFriendsList("nobody"));
    }

    void placementWithinAGroup()
    {
        // Higher sort order first; equal ones by name without case, with "_"
        // read as a blank (so "a_b" sorts before "aa").
        model().addToFriendsList(member(1, "zed", "Pals", Status_Online, 0));
        model().addToFriendsList(member(2, "aa", "Pals", Status_Online, 0));
        model().addToFriendsList(member(3, "a_b", "Pals", Status_Online, 0));
        model().addToFriendsList(member(4, "Boss", "Pals", Status_Online, 50));
        model().addToFriendsList(member(5, "Mid", "Pals", Status_Online, 10));
        model().addToFriendsList(member(6, "AB", "Pals", Status_Online, 0));
        model().defaultGroupPopList();
        const QStringList shown = rows(model()).mid(1, 6);
        QCOMPARE(shown, (QStringList{"Boss/Pals/4", "Mid/Pals/5", "a_b/Pals/3", "aa/Pals/2", "AB/Pals/6",
                                     "zed/Pals/1"}));
        QCOMPARE(model().getGroupList("Pals"), (QList<unsigned long>{4, 5, 3, 2, 6, 1}));
        QCOMPARE(model().getGroupList("pals"), QList<unsigned long>());
    }

    void roles_data()
    {
        QTest::addColumn<uint32_t>("status");
        QTest::addColumn<uint16_t>("icon");
        QTest::addColumn<QString>("statusPicture");
        QTest::addColumn<QString>("playerPicture");
        QTest::newRow("online") << 16u << uint16_t(7) << "Ico__Overlay_Online.png" << "7.png";
        QTest::newRow("busy") << 17u << uint16_t(12) << "Ico__Overlay_Busy.png" << "12.png";
        QTest::newRow("dnd") << 18u << uint16_t(1) << "Ico__Overlay_DND.png" << "1.png";
        QTest::newRow("appear offline") << 19u << uint16_t(3) << "Ico__Overlay_Offline.png" << "3.png";
        QTest::newRow("offline") << 0u << uint16_t(3) << "Ico__Overlay_Offline.png" << "3.png";
        QTest::newRow("unknown status") << 20u << uint16_t(3) << "Ico__Overlay_Online.png" << "3.png";
        // The icon number is read as a signed 16-bit value and shown as its size.
        QTest::newRow("negative icon") << 16u << uint16_t(0xFFFB) << "Ico__Overlay_Online.png" << "5.png";
        QTest::newRow("lowest icon") << 16u << uint16_t(0x8000) << "Ico__Overlay_Online.png" << "32768.png";
    }

    void roles()
    {
        QFETCH(uint32_t, status);
        QFETCH(uint16_t, icon);
        QFETCH(QString, statusPicture);
        QFETCH(QString, playerPicture);
        model().addToFriendsList(member(0x80001234u, "Ann", "Pals", status, 0, icon));
        model().defaultGroupPopList();
        const QModelIndex heading = model().index(0, 0);
        QCOMPARE(model().data(heading, friendsList::IdRole).toInt(), 0);
        QCOMPARE(model().data(heading, friendsList::UserNameRole).toString(), QString("Pals"));
        QCOMPARE(model().data(heading, friendsList::GroupNameRole).toString(), QString("Pals"));
        QCOMPARE(model().data(heading, friendsList::IconStatusRole).toString(), QString());
        QCOMPARE(model().data(heading, friendsList::IconPlayerRole).toString(), QString("0.png"));
        QCOMPARE(model().data(heading, friendsList::UserIDRole), QVariant(-1));
        const QModelIndex row = model().index(1, 0);
        QCOMPARE(model().data(row, friendsList::IdRole).toInt(), 1);
        QCOMPARE(model().data(row, friendsList::UserNameRole).toString(), QString("Ann"));
        QCOMPARE(model().data(row, friendsList::GroupNameRole).toString(), QString("Pals"));
        QCOMPARE(model().data(row, friendsList::IconStatusRole).toString(), statusPicture);
        QCOMPARE(model().data(row, friendsList::IconPlayerRole).toString(), playerPicture);
        // The full unsigned id, not a negative number.
        QCOMPARE(model().data(row, friendsList::UserIDRole).toUInt(), 0x80001234u);
        QCOMPARE(model().data(row, friendsList::UserIDRole).toLongLong(), 0x80001234LL);
        QVERIFY(!model().data(row, friendsList::UserIDRole + 1).isValid());
        QVERIFY(!model().data(row, Qt::DisplayRole).isValid());
    }

    void onlineOnlyFilterHidesOfflineMembersAndPlaceholders()
    {
        model().addToFriendsList(member(1, "Ann", "Pals", Status_Online));
        model().addToFriendsList(member(2, "Bob", "Pals", Status_AppearOffline));
        model().addToFriendsList(member(3, "Cy", "Pals", Status_Busy));
        model().addToFriendsList(member(4, "Di", "Pals", 0));
        m_window->systemOptions = 0x10000;
        model().defaultGroupPopList();
        // The placeholders are offline too, so the empty special groups vanish.
        QCOMPARE(rows(model()), (QStringList{"H:Pals", "Ann/Pals/1", "Cy/Pals/3"}));
        // The counts are of the rosters, hidden members included.
        QCOMPARE(model().getFriendsPlayerCount(), 4);
        QCOMPARE(model().getOnlineFriendsCount(), 2);
        // A hidden friend still leaves his roster when the server removes him.
        model().removeFromFriendsList(2);
        QCOMPARE(model().getFriendsPlayerCount(), 3);
        m_window->systemOptions = 0;
        model().defaultGroupPopList();
        QCOMPARE(rows(model()).mid(0, 4), (QStringList{"H:Pals", "Ann/Pals/1", "Cy/Pals/3", "Di/Pals/4"}));
    }

    void everyRowIsHiddenWithoutAnOnlineMember()
    {
        m_window->systemOptions = 0x10000;
        model().addToFriendsList(member(1, "Ann", "Pals", 0));
        model().defaultGroupPopList();
        QCOMPARE(model().rowCount(), 0);
        model().defaultGroupPopList();
        QCOMPARE(model().rowCount(), 0);
    }

    void aFriendAddedToAnEmptyModelIsShownAtTheNextRebuild()
    {
        QSignalSpy inserted(&model(), &QAbstractItemModel::rowsInserted);
        model().addToFriendsList(member(1, "Ann", "Pals"));
        // Friends wait for the next rebuild.
        QCOMPARE(model().rowCount(), 0);
        QCOMPARE(inserted.count(), 0);
        model().defaultGroupPopList();
        QCOMPARE(rows(model()).mid(0, 2), (QStringList{"H:Pals", "Ann/Pals/1"}));
        QCOMPARE(inserted.count(), 1);
    }

    void rebuildAnnouncesRemovalThenInsertion()
    {
        model().addToFriendsList(member(1, "Ann", "Pals"));
        model().defaultGroupPopList();
        QCOMPARE(model().rowCount(), 6);
        QStringList order;
        connect(&model(), &QAbstractItemModel::rowsRemoved, this,
                [&](const QModelIndex&, int first, int last) { order << QString("removed %1-%2").arg(first).arg(last); });
        connect(&model(), &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex&, int first, int last) { order << QString("inserted %1-%2").arg(first).arg(last); });
        model().addToBlockedList(member(2, "Bob", "Pals"));
        QCOMPARE(order, (QStringList{"removed 0-5", "inserted 0-5"}));
        order.clear();
        model().addToIgnoreList(member(3, "Cy", "Pals"));
        QCOMPARE(order, (QStringList{"removed 0-5", "inserted 0-5"}));
        QCOMPARE(rows(model()), (QStringList{"H:Pals", "Ann/Pals/1", "H:Blocked Players", "Bob/Blocked Players/2",
                                             "H:Ignore In Lobby", "Cy/Ignore In Lobby/3"}));
        order.clear();
        model().resetFriends();
        QCOMPARE(order, (QStringList{"removed 0-5"}));
        QCOMPARE(model().rowCount(), 0);
        QCOMPARE(model().getFriendsPlayerCount(), 0);
        QCOMPARE(model().getBlockedFriendsCount(), 0);
        QCOMPARE(model().getIgnoredFriendsCount(), 0);
        order.clear();
        model().resetFriends();
        QCOMPARE(order, QStringList());
    }

    void removingTheLastBlockedPlayerKeepsTheHeading()
    {
        model().addToBlockedList(member(2, "Bob", "Pals"));
        model().addToIgnoreList(member(3, "Cy", "Pals"));
        QCOMPARE(model().getBlockedFriendsCount(), 1);
        // A second add of the same id changes nothing.
        QSignalSpy removed(&model(), &QAbstractItemModel::rowsRemoved);
        model().addToBlockedList(member(2, "Bobby", "Pals"));
        QCOMPARE(removed.count(), 0);
        model().removeFromBlockedList(2);
        QCOMPARE(rows(model()), (QStringList{"H:Blocked Players", "/Blocked Players/0", "H:Ignore In Lobby",
                                             "Cy/Ignore In Lobby/3"}));
        model().removeFromIgnoreList(3);
        QCOMPARE(rows(model()), kEmptySpecialGroups);
        // Ids on no roster change nothing and announce nothing.
        removed.clear();
        model().removeFromBlockedList(99);
        model().removeFromIgnoreList(99);
        model().removeFromFriendsList(99);
        QCOMPARE(removed.count(), 0);
    }

    void statusUpdates()
    {
        model().addToFriendsList(member(1, "Ann", "Pals", Status_Online));
        model().addToBlockedList(member(2, "Bob", "Pals", Status_Online));
        model().defaultGroupPopList();
        QCOMPARE(model().getOnlineFriendsCount(), 1);
        QSignalSpy inserted(&model(), &QAbstractItemModel::rowsInserted);
        // Only friends are looked up: a blocked player's status is not kept.
        model().updateFriendsStatus(2, Status_Offline);
        model().updateFriendsStatus(77, Status_Busy);
        QCOMPARE(inserted.count(), 0);
        model().updateFriendsStatus(1, Status_DoNotDisturb);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(model().data(model().index(1, 0), friendsList::IconStatusRole).toString(),
                 QString("Ico__Overlay_DND.png"));
        model().updateFriendsStatus(1, Status_AppearOffline);
        QCOMPARE(model().getOnlineFriendsCount(), 0);
    }

    void clearTreeEmptiesTheChosenRosters()
    {
        model().addToFriendsList(member(1, "Ann", "Pals"));
        model().addToBlockedList(member(2, "Bob", "Pals"));
        model().addToIgnoreList(member(3, "Cy", "Pals"));
        model().clearTree(ClearBlocked);
        QCOMPARE(model().getBlockedFriendsCount(), 0);
        QCOMPARE(model().getFriendsPlayerCount(), 1);
        QCOMPARE(rows(model()), (QStringList{"H:Pals", "Ann/Pals/1", "H:Blocked Players", "/Blocked Players/0",
                                             "H:Ignore In Lobby", "Cy/Ignore In Lobby/3"}));
        model().clearTree(ClearFriends);
        QCOMPARE(model().getFriendsPlayerCount(), 0);
        QVERIFY(!model().inFriendsList("Ann"));
        model().addToIgnoreList(member(4, "Di", "Pals"));
        model().clearTree(ClearAll);
        QCOMPARE(rows(model()), kEmptySpecialGroups);
        QCOMPARE(model().getIgnoredFriendsCount(), 0);
    }

    void nameLookups()
    {
        model().addToFriendsList(member(1, "Ann", "Pals"));
        model().addToBlockedList(member(2, "Bob", "Pals"));
        model().addToIgnoreList(member(3, "Cy", "Pals"));
        // The friends roster is searched first, without case.
        model().addToIgnoreList(member(4, "ann", "Pals"));
        QCOMPARE(model().getLobbyUseridByPlayerName("ANN"), 1ul);
        QCOMPARE(model().getLobbyUseridByPlayerName("bob"), 2ul);
        QCOMPARE(model().getLobbyUseridByPlayerName("cy"), 3ul);
        QCOMPARE(model().getLobbyUseridByPlayerName("nobody"), friendsList::kNoUser);
        QCOMPARE(model().getLobbyUseridByPlayerName(""), friendsList::kNoUser);
        // Names by id come from the friends roster only.
        QCOMPARE(model().getLobbyPlayerNamebyUserid(1), QString("Ann"));
        QCOMPARE(model().getLobbyPlayerNamebyUserid(2), QString());
        QCOMPARE(model().normalizeUserName("aNN"), QString("Ann"));
        QCOMPARE(model().normalizeUserName("Stranger"), QString("Stranger"));
        QCOMPARE(model().normalizeUserName("BOB"), QString("BOB"));
    }

    void groupOrderIsStoredExceptThree()
    {
        QCOMPARE(model().getGroupOrder(), 0);
        model().groupPopList(-1);
        QCOMPARE(model().getGroupOrder(), -1);
        model().defaultGroupPopList();
        QCOMPARE(model().getGroupOrder(), -1);
        model().groupPopList(2);
        QCOMPARE(model().getGroupOrder(), 2);
    }
};

QTEST_MAIN(TestFriendsList)
#include "tst_friendslist.moc"
