// The table model's menu answers: which entries a member sees for each
// permission word, which entries are checked and what setting a check sends
// and changes, and what each directly run entry sends. Requests are taken
// where they leave the lobby protocol object and read back from their wire
// form.

#include "fakeclock.h"
#include "menuids.h"
#include "observedroom.h"
#include "zan_cmd.h"
#include "zan_lobbycomm.h"
#include "zan_packet.h"
#include "zanmobilelobby.h"
#include "zantableindex.h"

#include <QtTest>

#include <memory>

namespace {

// 4660 is 0x1234, so the member's own id shows up as "0x1234" in the expected requests below.
constexpr uint32_t kOwnId = 4660;
// All bits but the top one, so the word still fits a positive int; pageQuestions() relies on that
// when it casts it.
constexpr uint32_t kAllRights = 0x7FFFFFFF;

// Each command that would go, as "0xNUM(long, long, ...)".
QString describeSent(const ZAN_Cmd& back)
{
    // The text holds just the command number and its longs, in wire order, in lowercase hex
    // without padding. A command without longs ends in empty parentheses, as in "0x492()".
    QStringList longs;
    for (int i = 0; i < back.GetNumLongs(); ++i)
        longs << QStringLiteral("0x%1").arg(back.GetLong(uint16_t(i)), 0, 16);
    return QStringLiteral("0x%1(%2)").arg(back.m_nCommand, 0, 16).arg(longs.join(", "));
}
using ObservedRoom = ObservedRoomOf<describeSent>;

// Must format numbers as describeSent() does, because expected strings are built with it and
// compared as plain text.
QString hex(uint32_t v)
{
    return QStringLiteral("0x%1").arg(v, 0, 16);
}

} // namespace

// Qt Test runs the private slots in turn, once per row where a matching _data slot exists, and
// calls cleanup() after each run. A test builds its world with start(), acts on the model, then
// compares what taken() returns with the expected request texts.
class tst_TableMenus : public QObject
{
    Q_OBJECT

private:
    // Declaration order matters: members are destroyed in reverse, so the model goes before the
    // lobby it is connected to, and the clock goes last. start() and cleanup() reset them in that
    // same order.
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<ZANMobileLobby> lobby;
    std::unique_ptr<ZANTableIndex> model;
    // Borrowed pointer: start() hands ownership of the room to the lobby, so this has to be
    // cleared whenever the lobby or its connection goes.
    ObservedRoom* room = nullptr;

    // A lobby window and table model; with a room connection (the member's
    // permission word `permits`, the room type `type`) when `connected`.
    void start(bool connected, uint32_t permits = kAllRights, uint32_t type = 0)
    {
        // Takes down whatever an earlier run left, dependents first. This is needed after
        // visibility(), for which cleanup() leaves everything standing.
        model.reset();
        lobby.reset();
        clock.reset();
        // The clock is in place before the lobby and model are built, and it outlives both.
        clock = std::make_unique<FakeClock>();
        lobby = std::make_unique<ZANMobileLobby>();
        model = std::make_unique<ZANTableIndex>(2);
        // Lobby and model are linked in both directions before the tables are set up.
        model->connectMobileLobby(lobby.get());
        lobby->setLobbyTables(model.get());
        // Tables 1 to 12 exist after this; tableGag() uses 12 as a valid table and 13 as one past
        // the end.
        model->setupTableIndex(1, 12);
        // The previous room belonged to the lobby that was just destroyed. Without a connection
        // this stays null, and taken() checks for that.
        room = nullptr;
        if (!connected)
            return;
        // The raw pointer is kept before the move further down, since the unique_ptr is empty
        // after it.
        auto observed = std::make_unique<ObservedRoom>(lobby.get());
        room = observed.get();
        room->m_nMyId = kOwnId;
        QCOMPARE(room->Initialize(kOwnId, 2), 0);
        // Both words start out equal. visibility() and gagTiers() later change just the current
        // one, which is enough to alter what the menu shows.
        room->m_nCurrentPermissions = room->m_nLoginPermissions = permits;
        room->m_nLobbyType = type;
        lobby->setClientComm(std::move(observed));
    }

    QStringList taken()
    {
        // With no room there is nothing to record requests, so the answer is an empty list.
        if (!room)
            return {};
        // Copy first, then clear: a call returns what was sent since the previous call, which lets
        // moderation() and enterTogglesVisibility() check one step at a time.
        const QStringList out = room->sent;
        room->sent.clear();
        return out;
    }

private slots:
    void cleanup()
    {
        // The visibility rows share one room: only the permission word changes.
        if (QTest::currentTestFunction() == QByteArray("visibility"))
            return;
        // Same order as in start(), with the borrowed room pointer dropped before its owner goes.
        // The packet pools are destroyed last, when the objects of the test no longer exist.
        room = nullptr;
        model.reset();
        lobby.reset();
        clock.reset();
        ZAN_Packet::DestroyMemoryPools();
    }

    // ---- visibility

    void visibility_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<uint>("permits");
        QTest::addColumn<bool>("shown");

        // Each group of ids with the bits that show it: every bit alone
        // shows every id of the group; every other bit together hides it.
        struct Group
        {
            // The bits are alternatives, not a combination: one of them is enough to show the ids.
            QVector<int> ids;
            QVector<uint> bits;
        };
        const QVector<Group> groups = {
            {{8, 9, 10, 11, 19}, {0x1000}},
            {{12, 13}, {0x800}},
            {{14, 16}, {0x400}},
            {{15}, {0x200000}},
            {{17, 18, 101}, {0x8000}},
            {{20, 27}, {0x2000}},
            {{21, 38}, {0x10000000, 0x100000, 0x20000}},
            {{22, 23, 24, 39, 40, 41}, {0x10000000, 0x100000}},
            {{25, 26, 28, 29, 30, 31, 32, 33, 34, 35, 42, 43, 67, 68, 69, 70, 71, 72, 73, 74, 75, 79, 80, 81, 82, 83,
              84, 85, 86, 87, 89},
             {0x10000000}},
            {{36, 44}, {0x10000, 0x2000}},
            {{37}, {0x10000}},
            {{45}, {0x40000}},
            {{46}, {0x4000000}},
            {{47}, {0x4000}},
            {{48, 49, 50, 51, 52, 53, 54, 55, 58, 59, 60, 61, 62, 63, 64, 65, 66}, {0x10000000, 0x2000000, 0x800000}},
            {{56, 57}, {0x10000000, 0x800000}},
            {{76}, {0x10000000, 0x1000000}},
            {{77, 78}, {0x10000000, 0x40000}},
            {{88}, {0x400000}},
            {{91}, {0x40000000}},
        };
        // Expands a group into one row per id and bit, plus one "without" row per id. For id 36
        // with bits 0x10000 and 0x2000 that gives two shown rows and a hidden one whose word is
        // 0xFFFEDFFF, everything except 0x12000.
        for (const Group& g : groups) {
            uint all = 0;
            for (uint bit : g.bits)
                all |= bit;
            for (int id : g.ids) {
                for (uint bit : g.bits)
                    QTest::addRow("%d with 0x%x", id, bit) << id << bit << true;
                QTest::addRow("%d without", id) << id << (0xFFFFFFFFu & ~all) << false;
            }
        }
        // Shown to everyone, with no rights at all.
        for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 90, 92, 93, 94, 95, 96, 97, 98, 99, 100, 104, 500})
            QTest::addRow("%d always", id) << id << 0u << true;
        // The broadcast entries follow the friends connection's word, and
        // there is none here.
        QTest::addRow("102 without a friends connection") << 102 << 0xFFFFFFFFu << false;
        QTest::addRow("103 without a friends connection") << 103 << 0xFFFFFFFFu << false;
    }
    void visibility()
    {
        QFETCH(int, id);
        QFETCH(uint, permits);
        QFETCH(bool, shown);
        // The first row makes the connection and later rows reuse it, which spares a full rebuild
        // for each of the many rows.
        if (!room)
            start(true, permits);
        // The model has to read the word afresh on each question; an answer cached from an earlier
        // row would fail here.
        room->m_nCurrentPermissions = permits;
        QCOMPARE(model->isMenuVisible(id), shown);
        // Lacking a right hides an entry but never greys it out: the enabled answer is true for
        // hidden rows too.
        QVERIFY(model->isMenuEnabled(id));
    }

    void withoutConnectionOnlyTheFreeEntriesShow()
    {
        start(false);
        for (int id = 0; id < MenuId::Count; ++id) {
            // Ids 0 to 7, 90 and 92 to 100 need no right. The others below Count depend on a
            // permission word, and with no connection there is none to grant them.
            const bool free = id < 8 || id == 90 || (id >= 92 && id <= 100);
            // The loop has no data rows, so the id is passed as the message to tell which entry
            // failed.
            QVERIFY2(model->isMenuVisible(id) == free, qPrintable(QString::number(id)));
        }
        // The group-by-playing mark comes from the room's type, so without a room it has to read
        // as unchecked.
        QVERIFY(!model->isMenuChecked(MenuId::ID_FILE_GROUP_BY_PLAYING));
    }

    void gagTiers()
    {
        start(true, 0x2000);
        QVERIFY(model->isMenuVisible(MenuId::ID_GAG5));
        QVERIFY(model->isMenuVisible(MenuId::ID_UNGAG));
        QVERIFY(!model->isMenuVisible(MenuId::ID_GAG60));
        QVERIFY(!model->isMenuVisible(MenuId::ID_BOOT60));
        // Adds to the word rather than replacing it, giving 0x22000: the longer gag and the boot
        // entry appear on top of what 0x2000 already showed.
        room->m_nCurrentPermissions |= 0x20000;
        QVERIFY(model->isMenuVisible(MenuId::ID_GAG60));
        QVERIFY(model->isMenuVisible(MenuId::ID_BOOT60));
    }

    // ---- check marks

    void checkMarks_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<uint>("optionsBefore");
        QTest::addColumn<bool>("checkedBefore");
        QTest::addColumn<bool>("val");
        QTest::addColumn<uint>("optionsAfter");
        QTest::addColumn<QStringList>("sent");
        // The lobby window's sort method afterwards; -1 is the value the test
        // starts from, so -1 means the entry left it alone.
        QTest::addColumn<int>("sortMethod");

        const QString own = hex(kOwnId);
        // Builds the expected option request: own id, the mask of the bit concerned, then that
        // bit's new value within the mask. opt(0x2, 0) gives "0x108(0x1234, 0x2, 0x0)", which
        // clears bit 0x2.
        auto opt = [&](uint32_t mask, uint32_t value) {
            return QStringLiteral("0x108(%1, %2, %3)").arg(own, hex(mask), hex(value));
        };
        // The sound bits are stored inverted: a set bit means the sound is off. Checking the entry
        // therefore clears 0x2, taking 0x3 to 0x1, and unchecking it sets the bit again.
        QTest::newRow("game sounds on") << int(MenuId::ID_GAME_SOUNDS) << 0x3u << false << true << 0x1u
                                        << QStringList{opt(0x2, 0)} << -1;
        QTest::newRow("game sounds off") << int(MenuId::ID_GAME_SOUNDS) << 0x0u << true << false << 0x2u
                                         << QStringList{opt(0x2, 0x2)} << -1;
        // Table sounds use bit 0x1, inverted in the same way. Here 0x3 becomes 0x2, so the game
        // sounds bit must survive.
        QTest::newRow("table sounds on") << int(MenuId::ID_TABLE_SOUNDS) << 0x3u << false << true << 0x2u
                                         << QStringList{opt(0x1, 0)} << -1;
        QTest::newRow("table sounds off") << int(MenuId::ID_TABLE_SOUNDS) << 0x2u << true << false << 0x3u
                                          << QStringList{opt(0x1, 0x1)} << -1;
        // Unlike the sounds, this bit is stored directly: checked means set.
        QTest::newRow("announce results on") << int(MenuId::ID_FILE_ANNOUNCERESULTS) << 0x0u << false << true
                                             << 0x10000000u << QStringList{opt(0x10000000, 0x10000000)} << -1;
        // Bit 0x1 is set beforehand to show that unchecking clears just 0x10000000 and leaves its
        // neighbours alone.
        QTest::newRow("announce results off") << int(MenuId::ID_FILE_ANNOUNCERESULTS) << 0x10000001u << true << false
                                              << 0x1u << QStringList{opt(0x10000000, 0)} << -1;
        // The two sort bits exclude each other, so one check sends two requests, and their order
        // is part of the expectation: the rival bit is cleared before the new one is set. The sort
        // method becomes 1 for ratings and 2 for ranking.
        QTest::newRow("sort by ratings clears ranking first")
            << int(MenuId::ID_FILE_SORT_BY_RATINGS) << 0x40000000u << false << true << 0x20000000u
            << QStringList{opt(0x40000000, 0), opt(0x20000000, 0x20000000)} << 1;
        QTest::newRow("sort by ranking clears ratings first")
            << int(MenuId::ID_FILE_SORT_BY_RANKING) << 0x20000000u << false << true << 0x40000000u
            << QStringList{opt(0x20000000, 0), opt(0x40000000, 0x40000000)} << 2;
        // Unchecking clears the bit with a single request and does not touch the sort method,
        // which stays at the starting -1.
        QTest::newRow("sort by ratings off") << int(MenuId::ID_FILE_SORT_BY_RATINGS) << 0x20000002u << true << false
                                             << 0x2u << QStringList{opt(0x20000000, 0)} << -1;
        QTest::newRow("sort by ranking off") << int(MenuId::ID_FILE_SORT_BY_RANKING) << 0x40000000u << true << false
                                             << 0x0u << QStringList{opt(0x40000000, 0)} << -1;
        QTest::newRow("unknown id ignored") << int(MenuId::ID_GAG5) << 0x3u << false << true << 0x3u << QStringList() << -1;
    }
    void checkMarks()
    {
        QFETCH(int, id);
        QFETCH(uint, optionsBefore);
        QFETCH(bool, checkedBefore);
        QFETCH(bool, val);
        QFETCH(uint, optionsAfter);
        QFETCH(QStringList, sent);
        QFETCH(int, sortMethod);
        start(true);
        lobby->systemOptions = optionsBefore;
        // A value that neither sort entry sets, so an unwanted change of the sort method is
        // noticed.
        lobby->setSortMethod(-1);
        QCOMPARE(model->isMenuChecked(id), checkedBefore);
        model->setMenuChecked(id, val);
        // Compared as hex text so that a failure prints readable bit masks.
        QCOMPARE(hex(lobby->systemOptions), hex(optionsAfter));
        QCOMPARE(taken(), sent);
        QCOMPARE(lobby->getSortMethod(), sortMethod);
        // An id without a check setting sends nothing and stays unchecked whatever val says, so
        // the read-back applies just to rows that expect a request.
        if (!sent.isEmpty())
            QCOMPARE(model->isMenuChecked(id), val);
        // At most one of the two orders is ever checked.
        QVERIFY(!(model->isMenuChecked(MenuId::ID_FILE_SORT_BY_RATINGS)
                  && model->isMenuChecked(MenuId::ID_FILE_SORT_BY_RANKING)));
    }

    void groupByPlaying()
    {
        // Type bit 0x10 is what makes the entry start out checked.
        start(true, kAllRights, 0x10);
        QVERIFY(model->isMenuChecked(MenuId::ID_FILE_GROUP_BY_PLAYING));
        // Setting the mark regroups the local population list: off gives GroupByLists, on gives
        // GroupByTables.
        model->setMenuChecked(MenuId::ID_FILE_GROUP_BY_PLAYING, false);
        QCOMPARE(model->population().getGroupOrder(), populationList::GroupByLists);
        model->setMenuChecked(MenuId::ID_FILE_GROUP_BY_PLAYING, true);
        QCOMPARE(model->population().getGroupOrder(), populationList::GroupByTables);
        // Nothing is stored or sent.
        QCOMPARE(taken(), QStringList());
        QCOMPARE(room->m_nLobbyType, 0x10u);
    }

    void tableGag_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<bool>("val");
        QTest::addColumn<QStringList>("sent");
        // The request carries the table number and the wanted state, 1 for gag and 0 for ungag;
        // table 12 appears as 0xc.
        QTest::newRow("gag table 3") << 3 << true << QStringList{"0x11d(0x3, 0x1)"};
        QTest::newRow("ungag table 12") << 12 << false << QStringList{"0x11d(0xc, 0x0)"};
        QTest::newRow("no table 0") << 0 << true << QStringList();
    }
    void tableGag()
    {
        QFETCH(int, table);
        QFETCH(bool, val);
        QFETCH(QStringList, sent);
        start(true);
        // Set directly on the table, standing in for the room's answer, so that there is a gagged
        // table to read back.
        model->table(3)->gagged = 1;
        QVERIFY(model->isMenuChecked(MenuId::ID_TABLE_GAG, 3));
        QVERIFY(!model->isMenuChecked(MenuId::ID_TABLE_GAG, 4));
        QVERIFY(!model->isMenuChecked(MenuId::ID_TABLE_GAG, 13)); // past the room's tables
        QVERIFY(!model->isMenuChecked(MenuId::ID_TABLE_GAG, -1));
        model->setMenuChecked(MenuId::ID_TABLE_GAG, val, table);
        QCOMPARE(taken(), sent);
        // The flag changes with the room's echo, not here.
        QCOMPARE(model->isMenuChecked(MenuId::ID_TABLE_GAG, 3), true);
    }

    void moderation()
    {
        start(true, kAllRights, 0x10);
        QVERIFY(!model->isMenuChecked(MenuId::ID_SETMODERATE));
        // The entry is a toggle. The first run switches moderation on, adds 0x200 to the request
        // and puts the moderated grouping in force at once, without waiting for the room.
        model->handleMenu(MenuId::ID_SETMODERATE);
        QVERIFY(model->isMenuChecked(MenuId::ID_SETMODERATE));
        QCOMPARE(model->population().getGroupOrder(), populationList::GroupModeratedRoom);
        // The room keeps its own bit 0x10; the request carries the rest.
        QCOMPARE(taken(), QStringList{"0x483(0x200)"});
        // The second run undoes it: the request value falls to 0, and the list returns to
        // GroupByTables, the grouping that fits the room's type bit 0x10.
        model->handleMenu(MenuId::ID_SETMODERATE);
        QVERIFY(!model->isMenuChecked(MenuId::ID_SETMODERATE));
        QCOMPARE(model->population().getGroupOrder(), populationList::GroupByTables);
        QCOMPARE(taken(), QStringList{"0x483(0x0)"});
    }

    void moderationNeedsTheRight()
    {
        // The word is 0x7FBFFFFF, every right in kAllRights except 0x400000. handleMenu() must
        // check the right itself, beyond hiding the entry, and refuse before it changes the mark
        // or sends anything.
        start(true, kAllRights & ~0x400000u, 0x10);
        model->handleMenu(MenuId::ID_SETMODERATE);
        QVERIFY(!model->isMenuChecked(MenuId::ID_SETMODERATE));
        QCOMPARE(taken(), QStringList());
    }

    // ---- entries run directly

    void handleMenu_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QStringList>("sent");
        const QString own = hex(kOwnId);
        QTest::newRow("results") << int(MenuId::ID_RESULTS) << QStringList{"0x492()"};
        QTest::newRow("remove greet") << int(MenuId::ID_UNGREET) << QStringList{"0x458()"};
        QTest::newRow("time stamp") << int(MenuId::ID_TIMESTAMP) << QStringList{"0x20()"};
        QTest::newRow("clear chat") << int(MenuId::ID_CLEARCHAT) << QStringList{"0x451()"};
        QTest::newRow("silence") << int(MenuId::ID_SILENCE) << QStringList{"0x455()"};
        QTest::newRow("unsilence") << int(MenuId::ID_UNSILENCE) << QStringList{"0x456()"};
        QTest::newRow("event icon count") << int(MenuId::ID_GETEVENTICONCOUNT) << QStringList{"0x211()"};
        // This one carries a single long of 0, unlike the neighbouring commands that go without
        // longs.
        QTest::newRow("restore all icons") << int(MenuId::ID_RESTOREALLICONS) << QStringList{"0x212(0x0)"};
        QTest::newRow("restore flags") << int(MenuId::ID_RESTOREFLAGS) << QStringList{"0x21a()"};
        // One entry, two requests in a fixed order: the re-initialise command first, then the same
        // enter request that ID_ENTER sends from the visible state.
        QTest::newRow("re-initialise, then enter invisibly")
            << int(MenuId::ID_REINITIALIZE) << QStringList{"0x10c()", "0xc(" + own + ")"};
        QTest::newRow("enter invisibly") << int(MenuId::ID_ENTER) << QStringList{"0xc(" + own + ")"};
        // Exit is included to show that handleMenu() neither sends anything for it nor drops the
        // connection, which the test checks at its end.
        QTest::newRow("exit sends nothing") << int(MenuId::ID_EXIT) << QStringList();
        QTest::newRow("copy sends nothing") << int(MenuId::ID_EDIT_COPY) << QStringList();
        QTest::newRow("gag sends nothing") << int(MenuId::ID_GAG5) << QStringList();
        QTest::newRow("save chat sends nothing") << int(MenuId::ID_FILE_SAVECHAT) << QStringList();
        QTest::newRow("unknown id sends nothing") << 104 << QStringList();
    }
    void handleMenu()
    {
        QFETCH(int, id);
        QFETCH(QStringList, sent);
        start(true);
        model->handleMenu(id);
        QCOMPARE(taken(), sent);
        // Nothing of this closes the room.
        QVERIFY(lobby->lobbyComm());
    }

    void enterTogglesVisibility()
    {
        start(true);
        const QString own = hex(kOwnId);
        QVERIFY(model->isVisible());
        // The member starts visible, so the first run sends 0xc and the next one 0xb; the model's
        // own visible state decides which.
        model->handleMenu(MenuId::ID_ENTER);
        QCOMPARE(taken(), QStringList{"0xc(" + own + ")"});
        // In invisibly: chat is taken away.
        QVERIFY(!model->isVisible());
        model->handleMenu(MenuId::ID_ENTER);
        QCOMPARE(taken(), QStringList{"0xb(" + own + ")"});
        QVERIFY(model->isVisible());
        // Going in invisibly takes rights out of the current word, so coming back must restore it
        // completely, to the value start() stored.
        QCOMPARE(room->m_nCurrentPermissions, kAllRights);
    }

    void friendsMenu()
    {
        start(true);
        QCOMPARE(model->friendsMenu().rowCount(), 0);
        // Nobody of either kind: the menu keeps what it had.
        model->setupFriendsMenu(0);
        model->setupFriendsMenu(1);
        QCOMPARE(model->friendsMenu().rowCount(), 0);
        QCOMPARE(model->getRemoveFriendsMenuName(), QString());

        // The name is assigned separately, after construction with empty strings, and it is the
        // text the menu row is expected to show.
        PlayerItem dora(0x2001, "", "", 16, 0, 0, 1, 0);
        dora.name = QStringLiteral("dora");
        model->population().addtoLobbyList(dora);
        model->setupFriendsMenu(1);
        QCOMPARE(model->getRemoveFriendsMenuName(), QStringLiteral("Friends"));
        QCOMPARE(model->friendsMenu().rowCount(), 1);
        QCOMPARE(model->friendsMenu().data(model->friendsMenu().index(0, 0), showMenu::MenuTextRole).toString(),
                 QStringLiteral("dora"));
        // The action is the player's id as decimal text: 0x2001 reads "8193".
        QCOMPARE(model->friendsMenu().data(model->friendsMenu().index(0, 0), showMenu::MenuActionRole).toString(),
                 QString::number(0x2001));
    }

    // What the lobby page asks whenever the population changes: the head
    // count, the member's own rights (0 once the room connection is gone)
    // and the stored form of a typed name.
    void pageQuestions_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<uint>("permits");
        QTest::addColumn<int>("expectedPermits");
        // start() returns before it uses the permission word when not connected, so the 0x8 of
        // this row must not show up in the answer.
        QTest::newRow("no room") << false << 0x8u << 0;
        QTest::newRow("plain member") << true << 0x8u << 0x8;
        QTest::newRow("all rights") << true << kAllRights << int(kAllRights);
        // The page's int property takes the top bit as a sign; the bits are kept.
        QTest::newRow("top bit") << true << 0x80000408u << int(0x80000408u);
    }
    void pageQuestions()
    {
        QFETCH(bool, connected);
        QFETCH(uint, permits);
        QFETCH(int, expectedPermits);
        start(connected, permits);
        // In the top bit row 0x80000408 comes back as the int -2147482616, which is the same 32
        // bits.
        QCOMPARE(model->getMyPermits(), expectedPermits);
        QCOMPARE(model->getLobbyPlayerCount(), 0);
        // A name nobody in the lobby has gives an empty string, not the typed text.
        QCOMPARE(model->getNormalizedUsername(QStringLiteral("dora")), QString());
        const char* names[] = {"Dora", "eve", "Frank"};
        for (uint32_t i = 0; i < 3; ++i) {
            PlayerItem p(0x3000 + i, "", "", 16, 0, 0, 1, 0);
            p.name = QString::fromLatin1(names[i]);
            model->population().addtoLobbyList(p);
        }
        QCOMPARE(model->getLobbyPlayerCount(), 3);
        // The match ignores case and returns the spelling stored with the player.
        QCOMPARE(model->getNormalizedUsername(QStringLiteral("dORA")), QStringLiteral("Dora"));
        // The whole name has to match; a leading part such as "Dor" finds nobody.
        QCOMPARE(model->getNormalizedUsername(QStringLiteral("Dor")), QString());
        // Ids run from 0x3000 in the order of the names, so this removes "eve" and leaves two.
        model->population().removeFromLobby(0x3001);
        QCOMPARE(model->getLobbyPlayerCount(), 2);
        if (connected) {
            // Stopping drops the connection while the model lives on. The borrowed pointer is
            // cleared at once, and the rights must then read 0 instead of the last known word.
            lobby->StopZANCommunications();
            room = nullptr;
            QCOMPARE(model->getMyPermits(), 0);
        }
    }

    void withoutConnectionNothingIsSent()
    {
        start(false);
        // Runs every id below Count, including those that would be hidden, to show that
        // handleMenu() copes with a missing connection and does not open one.
        for (int id = 0; id < MenuId::Count; ++id)
            model->handleMenu(id);
        QVERIFY(!lobby->lobbyComm());
    }
};

// Supplies main(), which runs the slots of the class. The moc include after it is needed because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(tst_TableMenus)
#include "tst_tablemenus.moc"
