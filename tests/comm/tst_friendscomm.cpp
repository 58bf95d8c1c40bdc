// The friends role at unit level: every request as it leaves the slot
// (opened and decoded again by the packet layer), its refusals, the batches
// (conference, delete list, import file), the friends login grant and every
// friends event to its report. The slot writes into memory; received
// commands are handed to the role's command handler directly.

#include "fakeclock.h"
#include "logcapture.h"
#include "memorytransport.h"
#include "recordingfriendswindow.h"
#include "writtenpackets.h"
#include "zan_conn.h"
#include "zan_friendscomm.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <vector>

using Op = std::function<void(ZAN_FriendsComm&)>;
using Build = std::function<void(ZAN_Cmd*)>;
Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(Build)

namespace {

constexpr uint32_t kMe = 0x1234;
constexpr int64_t kNow = 1765500000;
constexpr long kPacketDate = 1765400000;
const QString kServer = QStringLiteral("90000000/0: ");
const QString kNoPermission = QStringLiteral("Msg_ShowMessageBox(You do not have permissions to enable your chat.,Cannot Chat)");
const QString kGagged = QStringLiteral("Msg_ShowMessageBox(You cannot chat when you have been gagged.,Cannot Chat)");
const QString kOffline = QStringLiteral("Msg_ShowMessageBox(You cannot chat when you are offline or DND.,Cannot Chat)");

} // namespace

class TestFriendsComm : public QObject
{
    Q_OBJECT

private:
    FakeClock* m_clock = nullptr;
    RecordingFriendsWindow* m_window = nullptr;
    ZAN_FriendsComm* m_role = nullptr;
    MemoryWire* m_wire = nullptr;
    ZAN_Conn* m_conn = nullptr;
    QTemporaryDir* m_dir = nullptr;

    // Requests written since the last call.
    QStringList sent()
    {
        const QStringList texts = requestTexts(writtenPackets(m_wire->written));
        m_wire->written.clear();
        return texts;
    }

    // A command as the friends server sends it, handed to the role.
    void receive(const Build& build, uint8_t addressType = 0, uint32_t sender = 0x90000000)
    {
        ZAN_Packet packet;
        packet.InitThisPacketTo(kMe, addressType, nullptr, sender, kPacketDate, 1000);
        ZAN_Cmd* cmd = packet.NewCommand();
        build(cmd);
        m_role->HandleCommand(&packet, cmd, m_conn);
    }

    void grant(uint32_t flags, uint32_t ownId = kMe, uint16_t friendsLimit = 100)
    {
        receive([=](ZAN_Cmd* c) {
            c->SetCommand_3S3L3W(10, "me", "grant text", "Friends", ownId, 0, flags, 3, 4, friendsLimit);
        });
    }

    // The server gags the user for this many seconds from now.
    void gag(uint32_t seconds)
    {
        receive([=](ZAN_Cmd* c) { c->SetCommand_SXL(0x103, "gagged", 0, seconds); });
    }

    QString writeFile(const QByteArray& content)
    {
        static int n = 0;
        const QString path = m_dir->filePath(QString("import%1.txt").arg(++n));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return QString();
        return path;
    }

    // Every packet the request wrote must have opened and decoded whole.
    void verifyAllDecoded()
    {
        for (const WrittenPacket& p : writtenPackets(m_wire->written))
            QVERIFY2(p.unpacked > 0, qPrintable(p.text()));
    }

    static void requestTable()
    {
        QTest::addColumn<Op>("op");
        QTest::addColumn<uint32_t>("needs");
        QTest::addColumn<QString>("refusal"); // the message of a refusal; empty: silent
        QTest::addColumn<QStringList>("packets");

        const QString chat = "811 W:3,4 L:0x37,0x1234,0xf00 X:" + QString::number(kNow) + " S:me,hi";
        QTest::newRow("private chat")
            << Op([](ZAN_FriendsComm& r) { r.Snd_FriendsChat(0x37, 0, nullptr, "hi", 0xF00); }) << 0x20u
            << kNoPermission << QStringList{"37/0: " + chat};
        QTest::newRow("conference chat")
            << Op([](ZAN_FriendsComm& r) { r.Snd_FriendsChat(0x37, 4, nullptr, "hi", 0xF00); }) << 0x20u
            << kNoPermission << QStringList{"37/4: " + chat};
        QTest::newRow("add to conversation")
            << Op([](ZAN_FriendsComm& r) { r.Snd_Ask2Add2Convo(0x99, 4, "bob"); }) << 0x20u << kNoPermission
            << QStringList{kServer + "813 W:4 L:0x99 S:bob"};
        QTest::newRow("add to conversation, negative kind")
            << Op([](ZAN_FriendsComm& r) { r.Snd_Ask2Add2Convo(0x99, char(-2), "bob"); }) << 0x20u
            << kNoPermission << QStringList{kServer + "813 W:65534 L:0x99 S:bob"};
        QTest::newRow("talk by id") << Op([](ZAN_FriendsComm& r) { r.Snd_Ask2Talk2Id(7); }) << 0x20u
                                    << kNoPermission << QStringList{kServer + "870 L:0x7"};
        QTest::newRow("talk by nick") << Op([](ZAN_FriendsComm& r) { r.Snd_Ask2Talk2Nick("bob"); }) << 0x20u
                                      << kNoPermission << QStringList{kServer + "874 S:bob"};
        QTest::newRow("broadcast kind 1") << Op([](ZAN_FriendsComm& r) { r.Snd_Ask2Broadcast(1, "news"); })
                                          << 0x8000000u << kNoPermission << QStringList{kServer + "872 L:0x1 S:news"};
        QTest::newRow("broadcast kind 5") << Op([](ZAN_FriendsComm& r) { r.Snd_Ask2Broadcast(5, "news"); })
                                          << 0x100u << kNoPermission << QStringList{kServer + "872 L:0x5 S:news"};
        QTest::newRow("broadcast kind 10") << Op([](ZAN_FriendsComm& r) { r.Snd_Ask2Broadcast(10, "news"); })
                                           << 0x100u << kNoPermission << QStringList{kServer + "872 L:0xa S:news"};
        QTest::newRow("conversation to chat") << Op([](ZAN_FriendsComm& r) { r.Snd_Convo2Chat(1, 2); }) << 0x1u
                                              << QString() << QStringList{kServer + "816 L:0x1,0x2"};
        QTest::newRow("leave chat") << Op([](ZAN_FriendsComm& r) { r.Snd_LeaveChat(0x99, 4); }) << 0x1u << QString()
                                    << QStringList{"99/4: 812 W:4 L:0x1234,0x99"};
        QTest::newRow("leave chat, negative kind")
            << Op([](ZAN_FriendsComm& r) { r.Snd_LeaveChat(0x99, char(-2)); }) << 0x1u << QString()
            << QStringList{"99/fe: 812 W:65534 L:0x1234,0x99"};
        QTest::newRow("chat length, private") << Op([](ZAN_FriendsComm& r) { r.Snd_ChatBufferLen(0x37, 0, 120); })
                                              << 0x1u << QString() << QStringList{"37/0: 817 L:0x37,0x1234,0x78"};
        QTest::newRow("chat length, conference")
            << Op([](ZAN_FriendsComm& r) { r.Snd_ChatBufferLen(0x99, 4, 5); }) << 0x1u << QString()
            << QStringList{"99/4: 817 L:0x99,0x1234,0x5"};
        QTest::newRow("own status") << Op([](ZAN_FriendsComm& r) { r.Snd_SetMyStatus(17); }) << 0x1u << QString()
                                    << QStringList{"1234/7: 201 W:17 L:0x1234", "1234/97: 201 W:17 L:0x1234"};
        QTest::newRow("request status") << Op([](ZAN_FriendsComm& r) { r.Snd_RequestStatus(7); }) << 0x1u
                                        << QString() << QStringList{kServer + "878 L:0x7"};
        QTest::newRow("request user info") << Op([](ZAN_FriendsComm& r) { r.Snd_RequestUserInfo(1, 2); }) << 0x1u
                                           << QString() << QStringList{kServer + "87a L:0x1,0x2"};
        QTest::newRow("where is") << Op([](ZAN_FriendsComm& r) { r.Snd_AskWhereIs("bob"); }) << 0x80u << QString()
                                  << QStringList{kServer + "215 L:0x1234 S:bob"};
        QTest::newRow("add friend") << Op([](ZAN_FriendsComm& r) { r.Snd_Ask2AddFriend("bob", "Pals"); }) << 0x10u
                                    << QString() << QStringList{kServer + "841 S:bob,Pals"};
        QTest::newRow("remove friend") << Op([](ZAN_FriendsComm& r) { r.Snd_Ask2RemoveFriendId(7); }) << 0x10u
                                       << QString() << QStringList{kServer + "845 L:0x7"};
        QTest::newRow("block") << Op([](ZAN_FriendsComm& r) { r.Snd_Ask2Block("bob"); }) << 0x10u << QString()
                               << QStringList{kServer + "851 S:bob"};
        QTest::newRow("block by id") << Op([](ZAN_FriendsComm& r) { r.Snd_Ask2BlockId(7); }) << 0x10u << QString()
                                     << QStringList{kServer + "855 L:0x7"};
        QTest::newRow("unblock by id") << Op([](ZAN_FriendsComm& r) { r.Snd_Ask2UnBlockId(7); }) << 0x10u
                                       << QString() << QStringList{kServer + "856 L:0x7"};
        QTest::newRow("ignore") << Op([](ZAN_FriendsComm& r) { r.Snd_Ask2Ignore("bob"); }) << 0x10u << QString()
                                << QStringList{kServer + "861 S:bob"};
        QTest::newRow("ignore by id") << Op([](ZAN_FriendsComm& r) { r.Snd_Ask2IgnoreId(7); }) << 0x10u
                                      << QString() << QStringList{kServer + "865 L:0x7"};
        QTest::newRow("unignore by id") << Op([](ZAN_FriendsComm& r) { r.Snd_Ask2UnIgnoreId(7); }) << 0x10u
                                        << QString() << QStringList{kServer + "866 L:0x7"};
        QTest::newRow("delete all friends") << Op([](ZAN_FriendsComm& r) { r.Snd_Ask2DeleteAllFriends(); }) << 0u
                                            << QString() << QStringList{kServer + "881 L:0x1234,0x1"};
        QTest::newRow("delete all blocked") << Op([](ZAN_FriendsComm& r) { r.Snd_Ask2DeleteAllBlocked(); }) << 0u
                                            << QString() << QStringList{kServer + "881 L:0x1234,0x2"};
        QTest::newRow("delete all ignored") << Op([](ZAN_FriendsComm& r) { r.Snd_Ask2DeleteAllIgnored(); }) << 0u
                                            << QString() << QStringList{kServer + "881 L:0x1234,0x4"};
    }

private slots:
    void init()
    {
        m_clock = new FakeClock(kNow);
        m_window = new RecordingFriendsWindow;
        m_role = new ZAN_FriendsComm(m_window);
        QCOMPARE(m_role->Initialize(kMe, 2), 0);
        m_wire = new MemoryWire;
        m_conn = &m_role->m_pConnections[0];
        m_conn->m_pSocket = new MemoryTransport(m_wire);
        m_conn->m_nPeerId = 0x90000000;
        m_conn->m_bUpstream = true;
        m_conn->m_nState = 8;
        m_conn->m_nLastSent = kNow;
        m_conn->m_nLastHeard = kNow;
        m_role->CheckSockets();
        m_role->RefreshDateTime();
        m_dir = new QTemporaryDir;
        grant(0x10 | 0x1 | 0x20 | 0x80);
        QCOMPARE(m_conn->m_nState, 9);
        // Status notices and chats to a kind go out as broadcasts, which a
        // slot takes only once the server has given it a presence.
        m_conn->m_nState = 16;
        m_window->clear();
        m_wire->written.clear();
    }

    void cleanup()
    {
        // The server is gone before the role and asked not to be called
        // back: no goodbye to wait for, no reconnection.
        m_conn->m_bHold = 1;
        m_conn->CloseConnection(true);
        delete m_role;
        m_role = nullptr;
        delete m_wire;
        delete m_window;
        delete m_dir;
        delete m_clock;
    }

    // ------------------------------------------------------------ requests

    void requestsGoOutInTheirWireForm_data() { requestTable(); }
    void requestsGoOutInTheirWireForm()
    {
        QFETCH(Op, op);
        QFETCH(uint32_t, needs);
        QFETCH(QStringList, packets);
        // Exactly the bits the request needs, and no others.
        m_role->m_nCurrentPermissions = needs;
        op(*m_role);
        verifyAllDecoded();
        const QList<WrittenPacket> written = writtenPackets(m_wire->written);
        for (const WrittenPacket& p : written)
            QCOMPARE(p.sender, kMe);
        QCOMPARE(sent(), packets);
        QCOMPARE(m_window->calls, QStringList());
    }

    // Requests for the server go to the id its handshake reply named, the
    // one the login went to.
    void requestsGoToTheServersOwnId_data() { requestTable(); }
    void requestsGoToTheServersOwnId()
    {
        QFETCH(Op, op);
        QFETCH(uint32_t, needs);
        QFETCH(QStringList, packets);
        m_role->m_nUpstreamServerId = 0x9000ABCD;
        m_role->m_nCurrentPermissions = needs;
        op(*m_role);
        QStringList expected;
        for (const QString& p : packets)
            expected << (p.startsWith(kServer) ? "9000abcd/0: " + p.mid(kServer.size()) : p);
        QCOMPARE(sent(), expected);
    }

    void requestsWithoutTheirPermissionSendNothing_data() { requestTable(); }
    void requestsWithoutTheirPermissionSendNothing()
    {
        QFETCH(Op, op);
        QFETCH(uint32_t, needs);
        QFETCH(QString, refusal);
        QFETCH(QStringList, packets);
        if (needs == 0) {
            // Nothing to lack: the request goes out even with no bit at all.
            m_role->m_nCurrentPermissions = 0;
            op(*m_role);
            QCOMPARE(sent(), packets);
            return;
        }
        m_role->m_nCurrentPermissions = ~needs;
        op(*m_role);
        QCOMPARE(sent(), QStringList());
        QCOMPARE(m_window->calls, refusal.isEmpty() ? QStringList() : QStringList{refusal});
    }

    void chatRefusals_data()
    {
        QTest::addColumn<Op>("op");
        QTest::addColumn<uint32_t>("word");
        QTest::addColumn<bool>("gagged");
        QTest::addColumn<uint32_t>("status");
        QTest::addColumn<QString>("refusal"); // empty: the request goes out

        const Op chat = [](ZAN_FriendsComm& r) { r.Snd_FriendsChat(0x37, 0, nullptr, "hi", 0); };
        const Op convo = [](ZAN_FriendsComm& r) { r.Snd_Ask2Add2Convo(0x99, 4, "bob"); };
        const Op talkId = [](ZAN_FriendsComm& r) { r.Snd_Ask2Talk2Id(7); };
        const Op talkNick = [](ZAN_FriendsComm& r) { r.Snd_Ask2Talk2Nick("bob"); };
        QTest::newRow("chat while gagged") << chat << 0x20u << true << 16u << kGagged;
        QTest::newRow("chat while DND") << chat << 0x20u << false << 18u << QString();
        QTest::newRow("conversation while gagged") << convo << 0x20u << true << 16u << kGagged;
        QTest::newRow("talk while busy") << talkId << 0x20u << false << 17u << QString();
        QTest::newRow("talk while DND") << talkId << 0x20u << false << 18u << kOffline;
        QTest::newRow("talk while appearing offline") << talkNick << 0x20u << false << 19u << kOffline;
        QTest::newRow("talk while invisible") << talkNick << 0x20u << false << 20u << QString();
        QTest::newRow("talk while gagged and DND") << talkId << 0x20u << true << 18u << kGagged;
        QTest::newRow("talk without permission, gagged and DND") << talkNick << 0u << true << 18u << kNoPermission;
        QTest::newRow("broadcast 5 while gagged")
            << Op([](ZAN_FriendsComm& r) { r.Snd_Ask2Broadcast(5, "x"); }) << 0x100u << true << 16u << kGagged;
        QTest::newRow("broadcast of an unknown kind with every bit")
            << Op([](ZAN_FriendsComm& r) { r.Snd_Ask2Broadcast(3, "x"); }) << 0xFFFFFFFFu << false << 16u
            << kNoPermission;
        QTest::newRow("broadcast 1 with the bit of kind 5")
            << Op([](ZAN_FriendsComm& r) { r.Snd_Ask2Broadcast(1, "x"); }) << 0x100u << false << 16u << kNoPermission;
        QTest::newRow("broadcast 10 with the bit of kind 1")
            << Op([](ZAN_FriendsComm& r) { r.Snd_Ask2Broadcast(10, "x"); }) << 0x8000000u << false << 16u
            << kNoPermission;
    }

    void chatRefusals()
    {
        QFETCH(Op, op);
        QFETCH(uint32_t, word);
        QFETCH(bool, gagged);
        QFETCH(uint32_t, status);
        QFETCH(QString, refusal);
        if (gagged)
            gag(60);
        m_role->Set_MyOnlineStatus(status);
        m_role->m_nCurrentPermissions = word;
        m_window->clear();
        op(*m_role);
        if (refusal.isEmpty()) {
            QCOMPARE(sent().size(), 1);
            QCOMPARE(m_window->calls, QStringList());
        } else {
            QCOMPARE(sent(), QStringList());
            QCOMPARE(m_window->calls, QStringList{refusal});
        }
    }

    void gagHoldsThroughItsLastSecond()
    {
        // A gag of 0 seconds ends now: the current second is still gagged.
        gag(0);
        m_role->Snd_Ask2Talk2Id(7);
        QCOMPARE(m_window->calls, QStringList{kGagged});
        QCOMPARE(sent(), QStringList());
        m_window->clear();
        m_clock->advanceMs(1000);
        m_role->RefreshDateTime();
        m_role->Snd_Ask2Talk2Id(7);
        QCOMPARE(m_window->calls, QStringList());
        QCOMPARE(sent(), QStringList{kServer + "870 L:0x7"});
        // The notice itself tells the window nothing.
        gag(30);
        QCOMPARE(m_window->calls, QStringList());
    }

    void chatCarriesItsGroupList()
    {
        uint32_t groups[] = {3, 0x37, 0x38, 0x39};
        m_role->Snd_FriendsChat(0, 0x0A, groups, "all of you", 7);
        const QList<WrittenPacket> written = writtenPackets(m_wire->written);
        QCOMPARE(written.size(), 1);
        QVERIFY(written[0].unpacked > 0);
        QCOMPARE(written[0].type, uint8_t(0x0A));
        QCOMPARE(written[0].groups, (QList<uint32_t>{0x37, 0x38, 0x39}));
        QCOMPARE(written[0].commands.size(), 1);
        QVERIFY(written[0].commands[0].endsWith("S:me,all of you"));
    }

    void requestsOutsideTheirRange_data()
    {
        QTest::addColumn<Op>("op");
        QTest::newRow("status 15") << Op([](ZAN_FriendsComm& r) { r.Snd_SetMyStatus(15); });
        QTest::newRow("status 20 (invisible)") << Op([](ZAN_FriendsComm& r) { r.Snd_SetMyStatus(20); });
        QTest::newRow("chat length, kind 1") << Op([](ZAN_FriendsComm& r) { r.Snd_ChatBufferLen(0x37, 1, 3); });
        QTest::newRow("chat length, kind 10") << Op([](ZAN_FriendsComm& r) { r.Snd_ChatBufferLen(0x37, 10, 3); });
        QTest::newRow("chat length, kind -4") << Op([](ZAN_FriendsComm& r) { r.Snd_ChatBufferLen(0x37, -4, 3); });
        QTest::newRow("no delete list") << Op([](ZAN_FriendsComm& r) { r.Snd_Ask2DeleteList(nullptr); });
        QTest::newRow("no conference list") << Op([](ZAN_FriendsComm& r) { r.Snd_StartConference(nullptr); });
    }

    void requestsOutsideTheirRange()
    {
        QFETCH(Op, op);
        m_role->m_nCurrentPermissions = 0xFFFFFFFF;
        op(*m_role);
        QCOMPARE(sent(), QStringList());
        QCOMPARE(m_window->calls, QStringList());
    }

    // --------------------------------------------------------- conference

    void conference_data()
    {
        QTest::addColumn<QList<uint32_t>>("ids");
        QTest::addColumn<QStringList>("nicks"); // by position; "" has none
        QTest::addColumn<uint32_t>("word");
        QTest::addColumn<bool>("gagged");
        QTest::addColumn<QStringList>("packets");
        QTest::addColumn<QStringList>("messages");

        const uint32_t both = 0x20 | 0x80;
        QTest::newRow("one member") << QList<uint32_t>{7} << QStringList{""} << both << false
                                    << QStringList{kServer + "870 L:0x7"} << QStringList();
        QTest::newRow("one member, talk refused")
            << QList<uint32_t>{7} << QStringList{""} << 0x80u << false << QStringList() << QStringList{kNoPermission};
        QTest::newRow("two members") << QList<uint32_t>{7, 8} << QStringList{"", "bob"} << both << false
                                     << QStringList{kServer + "870 L:0x7; 813 W:0 L:0x7 S:bob"} << QStringList();
        QTest::newRow("two members, second unknown")
            << QList<uint32_t>{7, 8} << QStringList{"", ""} << both << false << QStringList() << QStringList();
        QTest::newRow("three members")
            << QList<uint32_t>{7, 8, 9} << QStringList{"", "bob", "carl"} << both << false
            << QStringList{kServer + "818 L:0x7; 870 L:0x7; 813 W:0 L:0x7 S:bob; 813 W:0 L:0x7 S:carl; 819"}
            << QStringList();
        QTest::newRow("four members, one unknown")
            << QList<uint32_t>{7, 8, 9, 10} << QStringList{"", "bob", "", "dan"} << both << false
            << QStringList{kServer + "818 L:0x7; 870 L:0x7; 813 W:0 L:0x7 S:bob; 813 W:0 L:0x7 S:dan; 819"}
            << QStringList();
        QTest::newRow("three members, none known")
            << QList<uint32_t>{7, 8, 9} << QStringList{"", "", ""} << both << false
            << QStringList{kServer + "818 L:0x7; 870 L:0x7; 819"} << QStringList();
        QTest::newRow("nobody") << QList<uint32_t>{} << QStringList{} << both << false << QStringList()
                                << QStringList();
        QTest::newRow("without 0x80") << QList<uint32_t>{7, 8} << QStringList{"", "bob"} << 0x20u << false
                                      << QStringList() << QStringList();
        QTest::newRow("gagged") << QList<uint32_t>{7, 8, 9} << QStringList{"", "bob", "carl"} << both << true
                                << QStringList() << QStringList();
    }

    void conference()
    {
        QFETCH(QList<uint32_t>, ids);
        QFETCH(QStringList, nicks);
        QFETCH(uint32_t, word);
        QFETCH(bool, gagged);
        QFETCH(QStringList, packets);
        QFETCH(QStringList, messages);
        if (gagged)
            gag(60);
        for (int i = 0; i < ids.size(); ++i)
            if (!nicks[i].isEmpty())
                m_window->nicks.insert(ids[i], nicks[i].toLatin1());
        std::vector<uint32_t> list{uint32_t(ids.size())};
        for (uint32_t id : ids)
            list.push_back(id);
        m_role->m_nCurrentPermissions = word;
        m_window->clear();
        m_role->Snd_StartConference(list.data());
        QCOMPARE(sent(), packets);
        const QStringList reports = m_window->calls.filter(QRegularExpression("^Msg_"));
        QCOMPARE(reports, messages);
    }

    // --------------------------------------------------------- delete list

    void deleteListBatches_data()
    {
        QTest::addColumn<int>("ids");
        QTest::addColumn<QList<int>>("perPacket"); // ids in each packet
        QTest::newRow("none") << 0 << QList<int>{0};
        QTest::newRow("one") << 1 << QList<int>{1};
        QTest::newRow("24") << 24 << QList<int>{24};
        QTest::newRow("25") << 25 << QList<int>{25, 0};
        QTest::newRow("26") << 26 << QList<int>{25, 1};
        QTest::newRow("50") << 50 << QList<int>{25, 25, 0};
        QTest::newRow("51") << 51 << QList<int>{25, 25, 1};
    }

    void deleteListBatches()
    {
        QFETCH(int, ids);
        QFETCH(QList<int>, perPacket);
        m_role->m_nCurrentPermissions = 0;
        std::vector<uint32_t> list;
        for (int i = 0; i < ids; ++i)
            list.push_back(uint32_t(0x100 + i));
        list.push_back(0);
        m_role->Snd_Ask2DeleteList(list.data());
        const QList<WrittenPacket> written = writtenPackets(m_wire->written);
        QCOMPARE(written.size(), perPacket.size());
        uint32_t next = 0x100;
        for (int p = 0; p < written.size(); ++p) {
            QStringList expected;
            if (p == 0)
                expected << "882";
            for (int i = 0; i < perPacket[p]; ++i)
                expected << "845 L:0x" + QString::number(next++, 16);
            if (p == written.size() - 1)
                expected << "883";
            QCOMPARE(written[p].to, 0x90000000u);
            QCOMPARE(written[p].type, uint8_t(0));
            QCOMPARE(written[p].commands, expected);
        }
    }

    // --------------------------------------------------------- import file

    void importFixture()
    {
        const QString path = QFINDTESTDATA("data/friends_import.txt");
        QVERIFY(!path.isEmpty());
        QCOMPARE(m_role->ImportFriendsListFile(path.toLocal8Bit().constData()), 0);
        QCOMPARE(sent(), (QStringList{
                             kServer + "882; 841 S:Alice,Card Sharks; 841 S:bob,Friend; 881 L:0x1234,0x1; "
                                       "851 S:dave; 853 S:erin",
                             kServer + "861 S:frank; 863 S:gina; 843 S:hank; 881 L:0x1234,0x2; 881 L:0x1234,0x4",
                             kServer + "883",
                         }));
    }

    void importFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<uint32_t>("friendCount");
        QTest::addColumn<uint32_t>("friendsLimit");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("packets");
        QTest::addColumn<QString>("log");

        QByteArray ten;
        QString tenFriends = kServer + "882";
        for (int i = 0; i < 10; ++i) {
            ten += "Friend: f" + QByteArray::number(i) + "\n";
            tenFriends += "; 841 S:f" + QString::number(i) + ",Friend";
        }
        QTest::newRow("ten friends reach the weight")
            << ten << 0u << 100u << 0 << QStringList{tenFriends, kServer + "883"} << QString();
        QTest::newRow("nine friends fit one packet")
            << QByteArray(ten).replace("Friend: f9\n", "") << 0u << 100u << 0
            << QStringList{QString(tenFriends).replace("; 841 S:f9,Friend", "") + "; 883"} << QString();
        QTest::newRow("empty file") << QByteArray() << 0u << 100u << 0 << QStringList{kServer + "882; 883"}
                                    << QString();
        QTest::newRow("limit reached")
            << QByteArray("Friend: a\nFriend: b\nFriend: c\nBlocked: d\n") << 1u << 3u << 2
            << QStringList{kServer + "882; 841 S:a,Friend; 841 S:b,Friend; 851 S:d; 883"} << QString();
        QTest::newRow("delete restarts the count")
            << QByteArray("Friend: a\nDeleteFriends:\nFriend: b\nFriend: c\nFriend: d\n") << 2u << 2u << 2
            << QStringList{kServer + "882; 881 L:0x1234,0x1; 841 S:b,Friend; 841 S:c,Friend; 883"} << QString();
        QTest::newRow("trailing line without its end")
            << QByteArray("Blocked: a\nIgnored: b") << 0u << 100u << 0
            << QStringList{kServer + "882; 851 S:a; 861 S:b; 883"} << QString();
        QTest::newRow("carriage returns")
            << QByteArray("Friend: a , G \r\nUnIgnore: b\r\n") << 0u << 100u << 0
            << QStringList{kServer + "882; 841 S:a,G; 863 S:b; 883"} << QString();
        QTest::newRow("empty group after a comma")
            << QByteArray("Friend: a,\n") << 0u << 100u << 0 << QStringList{kServer + "882; 841 S:a,; 883"}
            << QString();
        const QByteArray nick511(511 - 8, 'x');
        QTest::newRow("line of 511 characters")
            << QByteArray("Friend: " + nick511 + "\n") << 0u << 100u << 0
            << QStringList{kServer + "882; 841 S:" + QString::fromLatin1(nick511) + ",Friend; 883"} << QString();
        // Read in pieces of 511, the tail of this line would be a line of its
        // own asking to befriend "mallory".
        const QByteArray pad(511 - 9, 'y');
        QTest::newRow("longer line skipped whole")
            << QByteArray("Blocked: " + pad + "Friend: mallory\nUnBlock: zed\n") << 0u << 100u << 0
            << QStringList{kServer + "882; 853 S:zed; 883"} << "line 1 is longer than 511 characters";
        QTest::newRow("line of 512 characters")
            << QByteArray("Blocked: " + pad + "z\n") << 0u << 100u << 0 << QStringList{kServer + "882; 883"}
            << "line 1 is longer than 511 characters";
    }

    void importFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(uint32_t, friendCount);
        QFETCH(uint32_t, friendsLimit);
        QFETCH(int, result);
        QFETCH(QStringList, packets);
        QFETCH(QString, log);
        // The server's own count and limit, as it reports them.
        receive([=](ZAN_Cmd* c) { c->SetCommand_L(0x869, friendCount); });
        receive([=](ZAN_Cmd* c) { c->SetCommand_2L(0x10D, kMe, friendsLimit); });
        m_wire->written.clear();
        const QString path = writeFile(content);
        QVERIFY(!path.isEmpty());
        LogCapture capture;
        QCOMPARE(m_role->ImportFriendsListFile(path.toLocal8Bit().constData()), result);
        QCOMPARE(sent(), packets);
        if (log.isEmpty())
            QVERIFY2(!capture.contains("longer than"), qPrintable(capture.all()));
        else
            QCOMPARE(capture.count(log), 1);
    }

    void unreadableImport_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("missing file") << "missing.txt";
        QTest::newRow("directory") << ".";
        QTest::newRow("no path") << QString();
    }

    void unreadableImport()
    {
        QFETCH(QString, path);
        const QByteArray local = m_dir->filePath(path).toLocal8Bit();
        QCOMPARE(m_role->ImportFriendsListFile(path.isNull() ? nullptr : local.constData()), 1);
        QCOMPARE(m_wire->written, QByteArray());
    }

    // --------------------------------------------------------- login grant

    void friendsGrantLogsIn_data()
    {
        QTest::addColumn<uint32_t>("flags");
        QTest::newRow("friends bit") << 0x10u;
        QTest::newRow("friends and lobby bits") << 0x11u;
        QTest::newRow("friends bit among others") << 0x30u;
    }

    void friendsGrantLogsIn()
    {
        QFETCH(uint32_t, flags);
        LogCapture capture(9);
        m_conn->m_nState = 8;
        m_role->m_nLoginPermissions = 0x77;
        receive([=](ZAN_Cmd* c) {
            c->SetCommand_3S3L3W(10, "newnick", "0123456789ABCDEFXYZ", "Friends Room", kMe + 1, 0x40, flags, 5, 6, 7);
        });
        QCOMPARE(m_conn->m_nState, 9);
        QCOMPARE(m_role->m_nMyId, kMe + 1);
        QCOMPARE(QByteArray(m_role->Get_MyNick()), QByteArray("newnick"));
        QCOMPARE(m_role->m_nCurrentPermissions, flags);
        QCOMPARE(m_role->m_nLoginPermissions, 0x77u);
        QCOMPARE(m_role->m_nMySortOrder, uint16_t(5));
        QCOMPARE(m_role->m_nMyIconNumber, uint16_t(6));
        QCOMPARE(m_role->m_nFriendsLimit, uint16_t(7));
        QCOMPARE(m_conn->m_nGrant, flags);
        QCOMPARE(m_conn->m_nLevel, uint16_t(5));
        QCOMPARE(m_conn->m_nGrantWord2, uint16_t(6));
        QCOMPARE(m_conn->m_nGrantWord3, uint16_t(7));
        QCOMPARE(QByteArray(m_role->m_szGrantText), QByteArray("0123456789ABCDEF"));
        QCOMPARE(m_role->m_nLobbyType, 0x40u);
        QCOMPARE(QByteArray(m_role->Get_LobbyName()), QByteArray("Friends Room"));
        // Nothing of the client role's or the engine's own grant handling.
        QCOMPARE(m_window->calls, QStringList{"Set_WindowText(Orvane Friends)"});
        QVERIFY2(!capture.contains("Granting login"), qPrintable(capture.all()));
        QCOMPARE(sent(), QStringList());
    }

    // Neither user 0 nor a server id is a user: the own id stays, and
    // requests still go out from it.
    void grantToAnImpossibleIdKeepsTheOwnId_data()
    {
        QTest::addColumn<uint32_t>("ownId");
        QTest::newRow("user 0") << 0u;
        QTest::newRow("a server id") << 0x90000001u;
    }

    void grantToAnImpossibleIdKeepsTheOwnId()
    {
        QFETCH(uint32_t, ownId);
        LogCapture capture;
        m_conn->m_nState = 8;
        grant(0x10 | 0x1, ownId);
        QCOMPARE(m_conn->m_nState, 9);
        QCOMPARE(m_role->m_nMyId, kMe);
        QVERIFY2(capture.contains("Login grant with an impossible user id"), qPrintable(capture.all()));
        m_role->Snd_Ask2DeleteAllFriends();
        QCOMPARE(sent(), QStringList{kServer + "881 L:0x1234,0x1"});
    }

    void otherGrants_data()
    {
        QTest::addColumn<uint32_t>("flags");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QString>("log");
        const QString denied = "Login Denied to client with id 4660 (0x1234).\n";
        QTest::newRow("logging out") << 2u << QStringList{"Msg_Disconnect(text,Logging Out)"} << QString();
        QTest::newRow("no bits") << 0u << QStringList{"Msg_Disconnect(null,null)"} << denied;
        QTest::newRow("lobby bit only") << 1u << QStringList{"Msg_Disconnect(null,null)"} << denied;
        QTest::newRow("log in again and more") << 6u << QStringList{"Msg_Disconnect(null,null)"} << denied;
    }

    void otherGrants()
    {
        QFETCH(uint32_t, flags);
        QFETCH(QStringList, calls);
        QFETCH(QString, log);
        LogCapture capture;
        m_conn->m_nState = 8;
        receive([=](ZAN_Cmd* c) { c->SetCommand_3S3L3W(10, "newnick", "text", "Room", kMe + 1, 0, flags, 5, 6, 7); });
        QCOMPARE(m_window->calls, calls);
        QCOMPARE(m_role->m_nCurrentPermissions, 0u);
        QCOMPARE(m_role->m_nMyId, kMe);
        QCOMPARE(m_conn->m_nState, 8);
        if (!log.isEmpty())
            QCOMPARE(capture.count(log), 1);
    }

    void grantToLogInAgainSendsAFreshLogin_data()
    {
        QTest::addColumn<bool>("olderSlot");
        QTest::newRow("first connection") << false;
        QTest::newRow("after a loss") << true;
    }

    void grantToLogInAgainSendsAFreshLogin()
    {
        QFETCH(bool, olderSlot);
        ZAN_Conn* older = &m_role->m_pConnections[1];
        if (olderSlot) {
            // The slot this connection replaces, lost and waiting.
            older->m_nPeerId = 0x90000000;
            older->m_bUpstream = true;
            older->m_bHold = 1;
            older->m_nState = -2;
        }
        m_conn->m_nState = 8;
        receive([](ZAN_Cmd* c) { c->SetCommand_3S3L3W(10, "me", "", "", kMe, 0, 4, 0, 0, 0); });
        QCOMPARE(m_window->calls, QStringList{"Msg_ReInitialize()"});
        QCOMPARE(m_role->m_nCurrentPermissions, 0u);
        // The older slot is let go; its identity is not carried over.
        QCOMPARE(older->m_nState, 0);
        QCOMPARE(older->m_nPeerId, 0u);
        // The fresh login is the first one again: command 8.
        const QList<WrittenPacket> written = writtenPackets(m_wire->written);
        QCOMPARE(written.size(), 1);
        QCOMPARE(written[0].commands.size(), 1);
        QVERIFY2(written[0].commands[0].startsWith("8 "), qPrintable(written[0].commands[0]));
    }

    void unreadableGrantChangesNothing()
    {
        const uint32_t word = m_role->m_nCurrentPermissions;
        m_conn->m_nState = 8;
        LogCapture capture;
        receive([](ZAN_Cmd* c) { c->SetCommand_2S(10, "me", "text"); });
        QCOMPARE(m_window->calls, QStringList());
        QCOMPARE(m_role->m_nCurrentPermissions, word);
        QCOMPARE(m_conn->m_nState, 8);
        QVERIFY(capture.contains("mismatch"));
    }

    // --------------------------------------------------------- events

    void events_data()
    {
        QTest::addColumn<Build>("build");
        QTest::addColumn<int>("addressType");
        QTest::addColumn<QStringList>("calls");

        const QString now = QString::number(kNow);
        const QString sent = QString::number(kPacketDate);
        QTest::newRow("user left") << Build([](ZAN_Cmd* c) { c->SetCommand_SL(0x11, "bob", 7); }) << 0
                                   << QStringList{"Rcv_FriendStatus(7,0,0)"};
        QTest::newRow("user reconnected") << Build([](ZAN_Cmd* c) { c->SetCommand_L(0x19, 7); }) << 0
                                          << QStringList{"Rcv_UserReconnected(7," + now + ")"};
        QTest::newRow("chat line")
            << Build([](ZAN_Cmd* c) { c->SetCommand_2SX3L2W(0x811, "bob", "hi", 1765000000, 0x99, 7, 0xF00, 3, 4); })
            << 4 << QStringList{"Rcv_Friend_Chat(153,4,7,bob,hi,3840,3,4,1765000000)"};
        QTest::newRow("chat line from the server")
            << Build([](ZAN_Cmd* c) { c->SetCommand_2SX3L2W(0x811, "sys", "hi", 1765000000, 0x99, 0, 0, 3, 4); })
            << 4 << QStringList{"Rcv_Friend_Chat(153,1,0,sys,hi,0,3,4,1765000000)"};
        QTest::newRow("left chat") << Build([](ZAN_Cmd* c) { c->SetCommand_2LW(0x812, 7, 0x99, 4); }) << 4
                                   << QStringList{"Rcv_LeaveChat(7,153,4," + sent + ")"};
        QTest::newRow("joined conversation")
            << Build([](ZAN_Cmd* c) { c->SetCommand_S3L3W(0x814, "bob", 1, 2, 3, 4, 5, 6); }) << 0
            << QStringList{"Rcv_Add2Convo(2,4,1,bob,3,5,6," + sent + ")"};
        QTest::newRow("chat became conversation")
            << Build([](ZAN_Cmd* c) { c->SetCommand_S3L2W(0x815, "bob", 1, 2, 3, 4, 5); }) << 0
            << QStringList{"Rcv_Chat2Convo(1,2,bob,3,4,5)"};
        QTest::newRow("chat length") << Build([](ZAN_Cmd* c) { c->SetCommand_3L(0x817, 0x99, 7, 120); }) << 4
                                     << QStringList{"Rcv_ChatLen(153,4,7,120," + now + ")"};
        QTest::newRow("own chat length") << Build([](ZAN_Cmd* c) { c->SetCommand_3L(0x817, 0x99, kMe, 120); }) << 4
                                         << QStringList();
        QTest::newRow("friend added")
            << Build([](ZAN_Cmd* c) { c->SetCommand_2S3L3W(0x842, "bob", "Pals", kMe, 7, 0x30, 16, 3, 4); }) << 0
            << QStringList{"Rcv_FriendAdd(7,bob,Pals,16,48,3,4)"};
        QTest::newRow("friend added to another")
            << Build([](ZAN_Cmd* c) { c->SetCommand_2S3L3W(0x842, "bob", "Pals", kMe + 1, 7, 0x30, 16, 3, 4); })
            << 0 << QStringList();
        QTest::newRow("friend removed") << Build([](ZAN_Cmd* c) { c->SetCommand_2L(0x844, kMe, 7); }) << 0
                                        << QStringList{"Rcv_FriendRemove(7)"};
        QTest::newRow("friend removed from another")
            << Build([](ZAN_Cmd* c) { c->SetCommand_2L(0x844, kMe + 1, 7); }) << 0 << QStringList();
        QTest::newRow("blocked")
            << Build([](ZAN_Cmd* c) { c->SetCommand_S3L3W(0x852, "bob", kMe, 7, 0x30, 17, 3, 4); }) << 0
            << QStringList{"Rcv_FriendBlock(7,bob,17,48,3,4)"};
        QTest::newRow("blocked by another")
            << Build([](ZAN_Cmd* c) { c->SetCommand_S3L3W(0x852, "bob", kMe + 1, 7, 0x30, 17, 3, 4); }) << 0
            << QStringList();
        QTest::newRow("unblocked") << Build([](ZAN_Cmd* c) { c->SetCommand_2L(0x854, kMe, 7); }) << 0
                                   << QStringList{"Rcv_FriendUnBlock(7)"};
        QTest::newRow("ignored")
            << Build([](ZAN_Cmd* c) { c->SetCommand_S3L3W(0x862, "bob", kMe, 7, 0x30, 18, 3, 4); }) << 0
            << QStringList{"Rcv_FriendIgnore(7,bob,18,48,3,4)"};
        QTest::newRow("unignored") << Build([](ZAN_Cmd* c) { c->SetCommand_2L(0x864, kMe, 7); }) << 0
                                   << QStringList{"Rcv_FriendUnIgnore(7)"};
        QTest::newRow("unignored by another") << Build([](ZAN_Cmd* c) { c->SetCommand_2L(0x864, kMe + 1, 7); })
                                              << 0 << QStringList();
        QTest::newRow("talk granted") << Build([](ZAN_Cmd* c) { c->SetCommand_SL3W(0x871, "bob", 7, 16, 3, 4); })
                                      << 0 << QStringList{"Rcv_FriendGrantTalk2(7,bob,16,3,4)"};
        QTest::newRow("broadcast granted") << Build([](ZAN_Cmd* c) { c->SetCommand_SL(0x873, "news", 0x3000A); })
                                           << 0 << QStringList{"Rcv_FriendGrantBroadcast(10,news)"};
        QTest::newRow("status") << Build([](ZAN_Cmd* c) { c->SetCommand_LW(0x879, 7, 17); }) << 0
                                << QStringList{"Rcv_FriendStatus(7,17,1)"};
        QTest::newRow("user information")
            << Build([](ZAN_Cmd* c) { c->SetCommand_S3L2W(0x87B, "bob", 1, 2, 3, 4, 5); }) << 0
            << QStringList{"Rcv_UserInfoForAdd(1,2,bob,3,4,5)"};
        // Not the friends role's: the client role reports it.
        QTest::newRow("status notice handed on") << Build([](ZAN_Cmd* c) { c->SetCommand_LW(0x201, 7, 18); }) << 7
                                                 << QStringList{"Rcv_FriendStatus(7,18,0)"};
        QTest::newRow("gag notice") << Build([](ZAN_Cmd* c) { c->SetCommand_SXL(0x103, "quiet", 0, 60); }) << 0
                                    << QStringList();
    }

    void events()
    {
        QFETCH(Build, build);
        QFETCH(int, addressType);
        QFETCH(QStringList, calls);
        receive(build, uint8_t(addressType));
        QCOMPARE(m_window->calls, calls);
    }

    void malformedEventsAreDropped_data()
    {
        QTest::addColumn<Build>("build");
        QTest::newRow("chat line without its date")
            << Build([](ZAN_Cmd* c) { c->SetCommand_2S3L2W(0x811, "bob", "hi", 0x99, 7, 0, 3, 4); });
        QTest::newRow("friend added without a group")
            << Build([](ZAN_Cmd* c) { c->SetCommand_S3L3W(0x842, "bob", kMe, 7, 0x30, 16, 3, 4); });
        QTest::newRow("blocked short of a word")
            << Build([](ZAN_Cmd* c) { c->SetCommand_S3L2W(0x852, "bob", kMe, 7, 0x30, 17, 3); });
        QTest::newRow("status without its word") << Build([](ZAN_Cmd* c) { c->SetCommand_L(0x879, 7); });
        QTest::newRow("conversation join without nick")
            << Build([](ZAN_Cmd* c) { c->SetCommand_3L(0x814, 1, 2, 3); });
        QTest::newRow("player level without nick")
            << Build([](ZAN_Cmd* c) { c->SetCommand_2L(0x204, kMe, 0); });
    }

    void malformedEventsAreDropped()
    {
        QFETCH(Build, build);
        const uint32_t word = m_role->m_nCurrentPermissions;
        LogCapture capture;
        receive(build);
        QCOMPARE(m_window->calls, QStringList());
        QCOMPARE(m_role->m_nCurrentPermissions, word);
        QVERIFY2(capture.contains("mismatch"), qPrintable(capture.all()));
    }

    void playerLevel_data()
    {
        QTest::addColumn<uint32_t>("userId");
        QTest::addColumn<uint32_t>("permits");
        QTest::addColumn<uint32_t>("word");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("own, friends kept") << kMe << 0x30u << 0x30u
                                           << QStringList{"Rcv_SetPlayerLevel(me,4660,48,8,9,10)"};
        QTest::newRow("own, friends lost")
            << kMe << 0x21u << 0x21u << QStringList{"Msg_ForceCloseWindow()", "Rcv_SetPlayerLevel(me,4660,33,8,9,10)"};
        QTest::newRow("another member") << 7u << 0u << 0xB1u << QStringList{"Rcv_SetPlayerLevel(me,7,0,8,9,10)"};
    }

    void playerLevel()
    {
        QFETCH(uint32_t, userId);
        QFETCH(uint32_t, permits);
        QFETCH(uint32_t, word);
        QFETCH(QStringList, calls);
        m_role->m_nLoginPermissions = m_role->m_nCurrentPermissions;
        receive([=](ZAN_Cmd* c) { c->SetCommand_S2L3W(0x204, "me", userId, permits, 8, 9, 10); });
        QCOMPARE(m_window->calls, calls);
        QCOMPARE(m_role->m_nCurrentPermissions, word);
        QCOMPARE(m_role->m_nLoginPermissions, word);
        const bool own = userId == kMe;
        QCOMPARE(m_role->m_nMySortOrder, uint16_t(own ? 8 : 3));
        QCOMPARE(m_role->m_nMyIconNumber, uint16_t(own ? 9 : 4));
    }

    void listEventsKeepTheConnectionAlive_data()
    {
        QTest::addColumn<Build>("build");
        QTest::addColumn<bool>("keepAlive");
        QTest::newRow("friend added") << Build([](ZAN_Cmd* c) {
            c->SetCommand_2S3L3W(0x842, "bob", "Pals", kMe, 7, 0, 16, 3, 4);
        }) << true;
        QTest::newRow("friend removed") << Build([](ZAN_Cmd* c) { c->SetCommand_2L(0x844, kMe, 7); }) << true;
        QTest::newRow("blocked") << Build([](ZAN_Cmd* c) {
            c->SetCommand_S3L3W(0x852, "bob", kMe, 7, 0, 16, 3, 4);
        }) << true;
        QTest::newRow("unblocked") << Build([](ZAN_Cmd* c) { c->SetCommand_2L(0x854, kMe, 7); }) << true;
        QTest::newRow("ignored") << Build([](ZAN_Cmd* c) {
            c->SetCommand_S3L3W(0x862, "bob", kMe, 7, 0, 16, 3, 4);
        }) << true;
        QTest::newRow("unignored") << Build([](ZAN_Cmd* c) { c->SetCommand_2L(0x864, kMe, 7); }) << true;
        QTest::newRow("another's friend") << Build([](ZAN_Cmd* c) { c->SetCommand_2L(0x844, kMe + 1, 7); }) << false;
        QTest::newRow("status") << Build([](ZAN_Cmd* c) { c->SetCommand_LW(0x879, 7, 17); }) << false;
    }

    void listEventsKeepTheConnectionAlive()
    {
        QFETCH(Build, build);
        QFETCH(bool, keepAlive);
        // The slot has been quiet for a whole heartbeat interval.
        m_conn->m_nHeartbeatInterval = 10;
        m_conn->m_nLastSent = kNow - 10;
        receive(build);
        int acks = 0;
        for (const WrittenPacket& p : writtenPackets(m_wire->written))
            acks += p.commands.count("6");
        QCOMPARE(acks, keepAlive ? 1 : 0);
    }

    void friendsServerRestartReannouncesAndReports()
    {
        // Nothing has gone out yet while the window is told.
        int sentDuringReport = -1;
        m_window->onResetServer = [&] { sentDuringReport = writtenPackets(m_wire->written).size(); };
        receive([](ZAN_Cmd* c) { c->SetSimpleCommand(0x808); });
        QCOMPARE(m_window->calls, QStringList{"Rcv_FriendResetServer()"});
        QCOMPARE(sentDuringReport, 0);
        // The live slot is announced again right after the report, not left
        // in the shared packet for the next request to overwrite.
        QCOMPARE(sent(), QStringList{kServer + "208 L:0x90000000"});
    }

    // A window that answers the restart with a request of its own: that
    // request goes first, and the announcements still go out whole.
    void reannouncementsSurviveARequestDuringTheReport()
    {
        m_window->onResetServer = [this] { m_role->Snd_RequestStatus(0x77); };
        receive([](ZAN_Cmd* c) { c->SetSimpleCommand(0x808); });
        QCOMPARE(sent(), (QStringList{kServer + "878 L:0x77", kServer + "208 L:0x90000000"}));
    }

    void everySecondTicksTheWindow()
    {
        m_role->HandleEverySecondTasks();
        QCOMPARE(m_window->calls, QStringList{"EverySecondTimerTick(" + QString::number(kNow) + ")"});
    }

    void withoutAWindowNothingIsRead()
    {
        ZAN_FriendsComm bare(nullptr);
        bare.m_nMyId = kMe;
        bare.m_nCurrentPermissions = 0x30;
        bare.m_nLoginPermissions = 0x30;
        const Build level = [](ZAN_Cmd* c) { c->SetCommand_S2L3W(0x204, "me", kMe, 0x1, 8, 9, 10); };
        const Build gagNotice = [](ZAN_Cmd* c) { c->SetCommand_SXL(0x103, "quiet", 0, 60); };
        for (const Build& build : {level, gagNotice}) {
            ZAN_Packet packet;
            packet.InitThisPacketTo(kMe, 0, nullptr, 0x90000000, kPacketDate, 0);
            ZAN_Cmd* cmd = packet.NewCommand();
            build(cmd);
            bare.HandleCommand(&packet, cmd, nullptr);
        }
        QCOMPARE(bare.m_nCurrentPermissions, 0x30u);
        QCOMPARE(bare.m_nLoginPermissions, 0x30u);
        QCOMPARE(bare.m_nMySortOrder, uint16_t(0));
        QCOMPARE(bare.m_nGagEnd, int64_t(0));
        bare.HandleEverySecondTasks();
    }
};

QTEST_GUILESS_MAIN(TestFriendsComm)
#include "tst_friendscomm.moc"
