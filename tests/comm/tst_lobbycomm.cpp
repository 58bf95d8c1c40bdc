// The lobby role's requests: for every request and every permission word
// that matters, whether it is sent and, when it is, its destination, address
// type, number and fields read by the protocol's signature letters; then the
// rules around them: the "Cannot Chat" refusals, the gag and boot tiers, the
// own player level, the sit throttle and the sound pause on the test clock,
// the idle counter and the every-second task.
//
// What would go on the wire is taken at the one point every request leaves
// the role: each command is packed into its wire form, unpacked again and
// read by the signature letters of the row.

#include "fakeclock.h"
#include "lobbyrequestrows.h"
#include "lobbyrecorder.h"
#include "logcapture.h"
#include "zan_cmd.h"
#include "zan_lobbycomm.h"
#include "zan_packet.h"

#include <QVector>
#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// The decimal form 4660 appears inside expected texts such as CanIMoveModeratedNode(99, 3, 4660)
// and the sound fields, so a new value here means changing those strings too.
constexpr uint32_t kOwnId = 4660;
// The test clock starts at this second in every test row, and expected dates are written as kNow
// plus the seconds ticked.
constexpr int64_t kNow = 1765500000;
constexpr uint32_t kAll = kLobbyAllRights;

// One request as it would travel.
struct Sent
{
    // The defaults also serve as the answer when value(0) is asked of an empty list: such an entry
    // has no fields and so fails the comparison with real ones.
    uint32_t destination = 0;
    uint8_t addressType = 0;
    int number = 0;
    QString fields; // items in letter order, as LobbyRecorder writes arguments
};

// Reads a command's items by signature letters: per kind, the single items
// in letter order, then an array takes the rest of its kind. Answers null
// text when the command does not have exactly that shape.
QString readBySignature(const ZAN_Cmd& c, const QString& sig)
{
    // One letter of the expanded signature; array marks an item that takes a variable number of
    // values.
    struct Item { QChar letter; bool array; };
    QVector<Item> items;
    // Expands the signature to one item per letter. A single digit repeats the letter after it and
    // an 'A' turns the letter after it into an array, so "2SX2L2W" becomes S, S, X, L, L, W, W.
    for (int i = 0; i < sig.size(); ++i) {
        int repeat = 1;
        if (sig[i].isDigit())
            repeat = sig[i++].digitValue();
        const bool array = sig[i] == 'A';
        if (array)
            ++i;
        for (int r = 0; r < repeat; ++r)
            items.append({sig[i], array});
    }
    // The kind index is shared by singles, arrays, have, next and the switch in one(): 0 shorts, 1
    // longs, 2 64-bit longs, 3 buffers. Both S and B fall to 3, since a text and raw bytes travel
    // as the same kind. Keep all of these in the same order.
    auto kindOf = [](QChar l) { return l == 'W' ? 0 : l == 'L' ? 1 : l == 'X' ? 2 : 3; };
    int singles[4] = {}, arrays[4] = {};
    for (const Item& it : items)
        (it.array ? arrays : singles)[kindOf(it.letter)]++;
    const int have[4] = {c.GetNumShorts(), c.GetNumLongs(), c.GetNumLong64s(), c.GetNumBuffers()};
    for (int k = 0; k < 4; ++k) {
        // Without an array the count of a kind must match exactly; with one, any surplus over the
        // single items belongs to the array, which may also be empty. For "2SX2L2W" the command
        // must hold exactly 2 buffers, 1 64-bit long, 2 longs and 2 shorts.
        if (have[k] < singles[k] || (!arrays[k] && have[k] != singles[k]))
            return QString();
    }
    // No signature letter stands for a float or a double, so a command carrying either cannot
    // match a signature.
    if (c.GetNumFloats() || c.GetNumDoubles())
        return QString();
    // Turns item i of one kind into text. The letter matters only for buffers, where it decides
    // between raw bytes and a text.
    auto one = [&](int kind, int i, QChar letter) -> QString {
        switch (kind) {
        case 0: return QString::number(c.GetShort(uint16_t(i)));
        case 1: return QString::number(c.GetLong(uint16_t(i)));
        case 2: return QString::number(c.GetLong64(uint16_t(i)));
        default: {
            const uint32_t size = c.GetBufferSize(uint16_t(i));
            const char* data = c.GetBufferData(uint16_t(i));
            if (letter == 'B')
                return LobbyRecorder::bytes(size ? data : "", int(size));
            // An empty buffer reads as null, which keeps it apart from an empty text: that one
            // still carries its terminator and has size 1.
            if (size == 0)
                return QStringLiteral("null");
            // A text must end with its terminator and hold no other zero byte: "hi" travels as 3
            // bytes with strlen 2. The last byte is tested first, because strlen may only run once
            // a terminator within the buffer is certain.
            if (data[size - 1] != '\0' || std::strlen(data) != size - 1)
                return QStringLiteral("<not a text>");
            return LobbyRecorder::arg(data);
        }
        }
    };
    // Each kind has its own read position, so letters of different kinds may alternate in the
    // signature without disturbing one another.
    int next[4] = {};
    QStringList out;
    for (const Item& it : items) {
        const int k = kindOf(it.letter);
        if (!it.array) {
            out << one(k, next[k]++, it.letter);
            continue;
        }
        // The array starts behind all single items of its kind, wherever its letter stands in the
        // signature. It is written in brackets, for example [5, 6, 7], and as [] when nothing is
        // left for it.
        QStringList list;
        for (int i = singles[k]; i < have[k]; ++i)
            list << one(k, i, it.letter);
        out << '[' + list.join(", ") + ']';
    }
    return out.join(", ");
}

// The lobby role with its way out observed: each request packet is taken
// apart through its wire form instead of being sent.
class ObservedLobby : public ZAN_LobbyComm
{
public:
    using ZAN_LobbyComm::ZAN_LobbyComm;

    // Commands are kept as bytes because the signature needed to read them is known only to the
    // test, which passes it to taken() later.
    struct Packed
    {
        uint32_t destination;
        uint8_t addressType;
        QList<QByteArray> commands; // wire form of each command
    };
    QList<Packed> sent;

protected:
    // Stands in for the sending step: it notes the destination and address type, packs each
    // command of the packet's chain into a buffer of its calculated size and reports 1 to the
    // role. Nothing leaves the process.
    int SendRequestPacket(ZAN_Packet* packet) override
    {
        Packed p{packet->m_nDestination, packet->m_nBroadcast, {}};
        for (ZAN_Cmd* c = packet->m_pFirstCommand; c; c = c->m_pNext) {
            QByteArray wire(int(c->CalculateBufferSize()), '\0');
            c->Pack(wire.data());
            p.commands << wire;
        }
        sent << p;
        // The packet is emptied only after everything has been copied out of it; the loop above
        // walks commands that belong to it.
        packet->Reset();
        return 1;
    }
};

using Call = LobbyCall;

} // namespace

// Each slot with a _data partner runs once per row, and Qt Test calls init() and cleanup() around
// every row, so permissions, counters and recorded calls never carry over. A test sets the role's
// fields directly, makes the call, then compares what ObservedLobby packed and what LobbyRecorder
// noted.
class TestLobbyComm : public QObject
{
    Q_OBJECT

private:
    // These three are rebuilt by init() for every row. The role works against the window it was
    // constructed with, and the clock supplies its time.
    FakeClock* m_clock = nullptr;
    LobbyRecorder* m_window = nullptr;
    ObservedLobby* m_role = nullptr;

    // What the role handed over, read by `sig`.
    QList<Sent> taken(const QString& sig)
    {
        // The result has one entry per command, not per packet, so a size of 1 also shows that the
        // packet held a single command.
        QList<Sent> out;
        for (const ObservedLobby::Packed& p : m_role->sent) {
            for (const QByteArray& wire : p.commands) {
                ZAN_Cmd cmd;
                Sent s;
                s.destination = p.destination;
                s.addressType = p.addressType;
                // Unpacking must consume exactly the bytes that were packed. Otherwise the entry
                // gets a marker text and keeps number 0, so that a row fails on its comparison
                // instead of reading half a command.
                if (cmd.Unpack(wire.constData(), 0, uint32_t(wire.size())) != uint32_t(wire.size())) {
                    s.fields = "<does not unpack>";
                } else {
                    s.number = cmd.m_nCommand;
                    s.fields = readBySignature(cmd, sig);
                }
                out << s;
            }
        }
        // Reading empties the record, so the next check sees only requests made after this one.
        m_role->sent.clear();
        return out;
    }

    // Counts packets and forgets them, for tests that care only whether something was sent. As
    // with taken(), a second call in a row answers 0.
    int sentCount()
    {
        const int n = m_role->sent.size();
        m_role->sent.clear();
        return n;
    }

    // Seconds pass on the test clock; the engine's poll runs the role's
    // every-second task once for each new second it sees.
    void tick(int seconds = 1)
    {
        // Time moves in steps of one second with a poll after each, so that tick(10) gives the
        // every-second task ten runs. tick(0) neither moves the clock nor polls.
        for (int i = 0; i < seconds; ++i) {
            m_clock->advanceMs(1000);
            m_role->Poll();
        }
    }

private slots:
    void init()
    {
        // The clock is created before the role and deleted after it, so it is in place for the
        // role's whole life.
        m_clock = new FakeClock(kNow);
        m_window = new LobbyRecorder;
        m_role = new ObservedLobby(m_window);
        // The id, the nick "me" and the icon number 3 come back in the expected fields of sent
        // requests, for example in soundPause().
        m_role->m_nMyId = kOwnId;
        m_role->m_pMyNick = strdup("me");
        m_role->m_nMyIconNumber = 3;
        QCOMPARE(m_role->Initialize(kOwnId, 2), 0);
        // Tests start with all rights and usually replace only the current word. The login word is
        // the one RestoreOriginalPermissions() goes back to, so it is set as well.
        m_role->m_nCurrentPermissions = m_role->m_nLoginPermissions = kAll;
    }

    void cleanup()
    {
        // Teardown runs against the order of creation: the role goes before the window it was
        // given, and the packet pools are destroyed last, once no role is left to use a packet.
        delete m_role;
        delete m_window;
        delete m_clock;
        ZAN_Packet::DestroyMemoryPools();
    }

    // Every request, with each permission bit that allows it on its own and
    // with a word holding every bit but those.
    void requestOnTheWire_data()
    {
        addLobbyRequestRows();
    }

    void requestOnTheWire()
    {
        // The type in each QFETCH must be the type the column was added with, since Qt Test checks
        // it at run time. A column changed in the shared rows must be changed in both tests that
        // read them.
        QFETCH(uint, permissions);
        QFETCH(Call, call);
        QFETCH(bool, sent);
        QFETCH(uint, destination);
        QFETCH(int, addressType);
        QFETCH(int, number);
        QFETCH(QString, sig);
        QFETCH(QString, fields);
        m_role->m_nCurrentPermissions = permissions;
        call(*m_role);
        const QList<Sent> got = taken(sig);
        if (!sent) {
            QCOMPARE(got.size(), 0);
            // A refused request reports nothing, chat-like ones aside.
            if (number != 0x410 && number != 0x411 && number != 0x413)
                QCOMPARE(m_window->calls.filter("Msg_"), QStringList());
            return;
        }
        // Exactly one command may come out; a call that sent its request twice would show up here
        // as 2.
        QCOMPARE(got.size(), 1);
        QCOMPARE(got[0].destination, uint32_t(destination));
        QCOMPARE(int(got[0].addressType), addressType);
        QCOMPARE(got[0].number, number);
        QCOMPARE(got[0].fields, fields);
        QCOMPARE(m_window->calls.filter("Msg_").size(), 0);
    }

    // Every request for the server goes to the id the server's handshake
    // reply named, the one the login went to; the rest go where they did.
    void requestGoesToTheServersOwnId_data()
    {
        addLobbyRequestRows();
    }

    void requestGoesToTheServersOwnId()
    {
        QFETCH(uint, permissions);
        QFETCH(Call, call);
        QFETCH(bool, sent);
        QFETCH(uint, destination);
        QFETCH(QString, sig);
        // Any id that differs from ZAN_UpstreamServerId would do. The difference is what shows
        // that the role uses the id stored in m_nUpstreamServerId and not the constant.
        const uint32_t serversOwnId = 0x9000ABCD;
        m_role->m_nUpstreamServerId = serversOwnId;
        m_role->m_nCurrentPermissions = permissions;
        call(*m_role);
        const QList<Sent> got = taken(sig);
        QCOMPARE(got.size(), sent ? 1 : 0);
        // Rows written with the constant must now carry the server's own id, while a row with
        // another destination, such as a member's id, must keep it unchanged.
        if (sent)
            QCOMPARE(got[0].destination, destination == ZAN_UpstreamServerId ? serversOwnId : uint32_t(destination));
    }

    // The chat-like requests refuse with a message box, in this order.
    void chatRefusals_data()
    {
        // The order under test is the chat right 0x8 first, then moderation, then the gag. Rows in
        // which several reasons hold at once show which one wins, because exactly one box is
        // expected.
        QTest::addColumn<Call>("call");
        QTest::addColumn<uint>("permissions");
        QTest::addColumn<uint>("lobbyType");
        QTest::addColumn<bool>("moderationAllows");
        QTest::addColumn<qint64>("gagEnd");
        QTest::addColumn<QString>("refusal");

        const Call chat = [](ZAN_LobbyComm& r) { r.Snd_Chat("hi", 0); };
        const Call tableChat = [](ZAN_LobbyComm& r) { r.Snd_TableChat("hi", 0, 12); };
        const Call sound = [](ZAN_LobbyComm& r) { r.Snd_PlayUserSound('1', 0, 12); };
        const QString noRight = "You do not have permissions to enable your chat.";
        const QString moderated = "You cannot chat unless your are 'Asking' or 'Moderating'.";
        const QString gagged = "You cannot chat when you have been gagged.";
        const qint64 later = kNow + 30;
        // The flag tells whether the moderation rule applies. It does for room chat only; table
        // chat and sounds pass it and go on to the gag check.
        const struct { const char* name; Call call; bool moderation; } kinds[] = {
            {"room chat", chat, true}, {"table chat", tableChat, false}, {"user sound", sound, false}};
        for (const auto& k : kinds) {
            QTest::addRow("%s: allowed", k.name) << k.call << 0x8u << 0u << true << qint64(0) << QString();
            QTest::addRow("%s: without 0x8", k.name) << k.call << (kAll & ~0x8u) << 0u << true << qint64(0) << noRight;
            // All three reasons are present here: no 0x8, a moderated room (0x200) without leave
            // to speak, and a gag with 30 s to run. The lack of the right must be the one
            // reported.
            QTest::addRow("%s: without 0x8, also gagged", k.name)
                << k.call << 0x1u << 0x200u << false << later << noRight;
            QTest::addRow("%s: moderated room, not asking", k.name)
                << k.call << 0x8u << 0x200u << false << qint64(0) << (k.moderation ? moderated : QString());
            QTest::addRow("%s: moderated room, asking", k.name)
                << k.call << 0x8u << 0x200u << true << qint64(0) << QString();
            // Room chat stops at moderation, while the other two kinds get as far as the gag, so
            // the same state gives two different texts.
            QTest::addRow("%s: moderated room, not asking, gagged", k.name)
                << k.call << 0x8u << 0x200u << false << later << (k.moderation ? moderated : gagged);
            QTest::addRow("%s: gagged", k.name) << k.call << 0x8u << 0u << true << later << gagged;
            // The clock stands at kNow throughout, so an end one second earlier is over, while an
            // end equal to kNow still refuses. An end of 0 lies far in the past and means no gag.
            QTest::addRow("%s: gag ended", k.name) << k.call << 0x8u << 0u << true << qint64(kNow - 1) << QString();
            // A gag holds through its last second, in the lobby as with friends.
            QTest::addRow("%s: gag ends now", k.name) << k.call << 0x8u << 0u << true << qint64(kNow) << gagged;
        }
    }

    void chatRefusals()
    {
        QFETCH(Call, call);
        QFETCH(uint, permissions);
        QFETCH(uint, lobbyType);
        QFETCH(bool, moderationAllows);
        QFETCH(qint64, gagEnd);
        QFETCH(QString, refusal);
        m_role->m_nCurrentPermissions = permissions;
        m_role->m_nLobbyType = lobbyType;
        m_role->m_nGagEnd = gagEnd;
        m_window->moderatedChatAllowed = moderationAllows;
        call(*m_role);
        QStringList boxes = m_window->calls.filter("Msg_ShowMessageBox");
        if (refusal.isEmpty()) {
            QCOMPARE(boxes, QStringList());
            QCOMPARE(sentCount(), 1);
        } else {
            // Comparing the whole list demands a single box with this exact text and title, so a
            // second box would fail the row as well.
            QCOMPARE(boxes, QStringList{QString(R"(Msg_ShowMessageBox("%1", "Cannot Chat"))").arg(refusal)});
            QCOMPARE(sentCount(), 0);
        }
    }

    void gagTiers_data()
    {
        QTest::addColumn<uint>("permissions");
        QTest::addColumn<uint>("seconds");
        QTest::addColumn<bool>("sent");
        // Each tier is tried at its limit and one second above it: 300 s with the gag right 0x2000
        // alone, 3600 s with 0x20000 added, 604800 s (seven days) with 0x100000 added, and no
        // limit with the administrator bit 0x10000000.
        QTest::newRow("300 s, gag right only") << 0x2000u << 300u << true;
        QTest::newRow("301 s, gag right only") << 0x2000u << 301u << false;
        // As a plain number this would be far above 300, yet it passes: 0xFFFFFFFF means forever
        // and is not measured against the tiers. Zero passes at the lowest tier too.
        QTest::newRow("forever, gag right only") << 0x2000u << 0xFFFFFFFFu << true;
        QTest::newRow("0 s, gag right only") << 0x2000u << 0u << true;
        QTest::newRow("301 s, 0x20000") << 0x22000u << 301u << true;
        QTest::newRow("3600 s, 0x20000") << 0x22000u << 3600u << true;
        QTest::newRow("3601 s, 0x20000") << 0x22000u << 3601u << false;
        QTest::newRow("3601 s, 0x100000") << 0x102000u << 3601u << true;
        QTest::newRow("604800 s, 0x100000") << 0x102000u << 604800u << true;
        QTest::newRow("604801 s, 0x100000") << 0x102000u << 604801u << false;
        QTest::newRow("604801 s, administrator") << 0x10002000u << 604801u << true;
        // The higher bits only raise the limit. Without 0x2000 itself even 60 s is refused, for
        // the administrator too.
        QTest::newRow("administrator without the gag right") << 0x10000000u << 60u << false;
        QTest::newRow("boot right does not gag") << 0x10000u << 60u << false;
    }

    void gagTiers()
    {
        QFETCH(uint, permissions);
        QFETCH(uint, seconds);
        QFETCH(bool, sent);
        m_role->m_nCurrentPermissions = permissions;
        m_role->GagUser("bob", "x", seconds);
        QCOMPARE(sentCount(), sent ? 1 : 0);
    }

    void bootTiers_data()
    {
        QTest::addColumn<uint>("permissions");
        QTest::addColumn<uint>("seconds");
        QTest::addColumn<bool>("sent");
        // The gag right 0x2000 alone allows a boot only for 0 s or forever; 60 s, which lies
        // between them, is refused. Timed boots start with the boot right 0x10000.
        QTest::newRow("0 s, gag right") << 0x2000u << 0u << true;
        QTest::newRow("forever, gag right") << 0x2000u << 0xFFFFFFFFu << true;
        QTest::newRow("60 s, gag right") << 0x2000u << 60u << false;
        QTest::newRow("60 s, boot right") << 0x10000u << 60u << true;
        QTest::newRow("300 s, boot right") << 0x10000u << 300u << true;
        QTest::newRow("301 s, boot right") << 0x10000u << 301u << false;
        // 0x22000 is 0x2000 with 0x20000: the longer tier opens timed boots to a holder of the gag
        // right, with no boot right in the word.
        QTest::newRow("60 s, gag right and 0x20000") << 0x22000u << 60u << true;
        // Here the boot right 0x10000 is the base and the added bits raise its limit as they do
        // for gags: 0x30000 up to 3600 s, 0x110000 up to 604800 s, 0x10010000 without limit.
        QTest::newRow("3600 s, 0x20000") << 0x30000u << 3600u << true;
        QTest::newRow("3601 s, 0x20000") << 0x30000u << 3601u << false;
        QTest::newRow("604800 s, 0x100000") << 0x110000u << 604800u << true;
        QTest::newRow("604801 s, 0x100000") << 0x110000u << 604801u << false;
        QTest::newRow("604801 s, administrator") << 0x10010000u << 604801u << true;
        QTest::newRow("administrator alone") << 0x10000000u << 0u << false;
    }

    void bootTiers()
    {
        QFETCH(uint, permissions);
        QFETCH(uint, seconds);
        QFETCH(bool, sent);
        m_role->m_nCurrentPermissions = permissions;
        m_role->BootUser("bob", "x", seconds);
        QCOMPARE(sentCount(), sent ? 1 : 0);
    }

    // Without the administrator bit a member may only clear his own level.
    void ownPlayerLevel_data()
    {
        QTest::addColumn<uint>("permissions");
        QTest::addColumn<QString>("nick");
        QTest::addColumn<int>("level");
        QTest::addColumn<uint>("value1");
        QTest::addColumn<uint>("value2");
        QTest::addColumn<uint>("value3");
        QTest::addColumn<bool>("sent");
        // A member's own reset needs all of this together: 0x40 without the staff bit 0x400, his
        // own nick, level -1, and 0xFFFF in value1 and value3. value2 is free. Each refused row
        // below breaks just one of these conditions.
        QTest::newRow("own reset") << 0x40u << "me" << -1 << 0xFFFFu << 7u << 0xFFFFu << true;
        QTest::newRow("own reset, any value2") << 0x40u << "me" << -1 << 0xFFFFu << 0xFFFFu << 0xFFFFu << true;
        QTest::newRow("staff may not") << 0x440u << "me" << -1 << 0xFFFFu << 7u << 0xFFFFu << false;
        QTest::newRow("without 0x40") << 0x8u << "me" << -1 << 0xFFFFu << 7u << 0xFFFFu << false;
        QTest::newRow("another nick") << 0x40u << "bob" << -1 << 0xFFFFu << 7u << 0xFFFFu << false;
        QTest::newRow("another level") << 0x40u << "me" << 3 << 0xFFFFu << 7u << 0xFFFFu << false;
        QTest::newRow("value1 set") << 0x40u << "me" << -1 << 1u << 7u << 0xFFFFu << false;
        QTest::newRow("value3 set") << 0x40u << "me" << -1 << 0xFFFFu << 7u << 1u << false;
        QTest::newRow("administrator, anybody") << 0x10000000u << "bob" << 3 << 1u << 2u << 3u << true;
    }

    void ownPlayerLevel()
    {
        QFETCH(uint, permissions);
        QFETCH(QString, nick);
        QFETCH(int, level);
        QFETCH(uint, value1);
        QFETCH(uint, value2);
        QFETCH(uint, value3);
        QFETCH(bool, sent);
        m_role->m_nCurrentPermissions = permissions;
        // The temporary from toLatin1() lives until the end of this full expression, so its
        // pointer is valid for the whole call.
        m_role->Snd_Ask2SetPlayerLevel(nick.toLatin1().constData(), level, uint16_t(value1), uint16_t(value2),
                                       uint16_t(value3));
        QCOMPARE(sentCount(), sent ? 1 : 0);
    }

    // Without the right to move anybody, the window decides per member.
    void moveNodeAsksTheWindow()
    {
        m_role->m_nCurrentPermissions = 0x1;
        m_window->mayMoveNode = true;
        m_role->Snd_Ask2MoveNode(99, 3, 5);
        // The window is asked with the first two arguments and the member's own id; the 5 of the
        // request does not appear in the question.
        QCOMPARE(m_window->calls, QStringList{"CanIMoveModeratedNode(99, 3, 4660)"});
        QCOMPARE(sentCount(), 1);
        m_window->calls.clear();
        m_window->mayMoveNode = false;
        m_role->Snd_Ask2MoveNode(99, 3, 5);
        QCOMPARE(m_window->calls, QStringList{"CanIMoveModeratedNode(99, 3, 4660)"});
        QCOMPARE(sentCount(), 0);
        m_window->calls.clear();
        // With 0x400000 the request goes out although the window would still answer no, and the
        // empty call list shows it was not even asked.
        m_role->m_nCurrentPermissions = 0x400000;
        m_role->Snd_Ask2MoveNode(99, 3, 5);
        QCOMPARE(m_window->calls, QStringList());
        QCOMPARE(sentCount(), 1);
    }

    void keysOutsideTheSoundsDoNothing_data()
    {
        QTest::addColumn<int>("key");
        // The accepted keys are '0' to '9', codes 48 to 57. The rows take the neighbours on both
        // sides, '/' (47) and ':' (58), and values further away.
        QTest::newRow("letter") << int('a');
        QTest::newRow("below '0'") << int('/');
        QTest::newRow("above '9'") << int(':');
        QTest::newRow("negative") << -1;
    }

    void keysOutsideTheSoundsDoNothing()
    {
        QFETCH(int, key);
        // With no chat right a valid key would bring up a message box. The empty call list at the
        // end therefore shows that the key is checked before the right.
        m_role->m_nCurrentPermissions = 0; // not even a refusal
        m_role->Snd_PlayUserSound(key, 0, 12);
        m_role->m_nCurrentPermissions = 0x8;
        m_role->Snd_PlayUserSound(key, 0, 12);
        QCOMPARE(sentCount(), 0);
        QCOMPARE(m_window->calls, QStringList());
        // An ignored key must not start the pause either, or it would hold up the next real sound.
        QCOMPARE(m_role->m_nSoundPause, 0);
    }

    // One sound, then nothing until two seconds have passed.
    void soundPause()
    {
        m_role->m_nCurrentPermissions = 0x8;
        m_role->Snd_PlayUserSound('7', 0, 12);
        // The delimiter ~ is needed because the text itself contains a parenthesis followed by a
        // quote, which would end a plain raw string. In the fields, 55 is the code of '7', 3 the
        // icon number and 12 the table.
        QCOMPARE(taken("2SX2L2W").value(0).fields,
                 R"~("me", "<Baby Cry> (Alt+7)", )~" + QString::number(kNow) + ", 4660, 55, 3, 12");
        m_role->Snd_PlayUserSound('1', 0, 12);
        QCOMPARE(sentCount(), 0);
        tick();
        // More polls within the same second are not more seconds.
        m_role->Poll();
        m_role->Poll();
        m_role->Snd_PlayUserSound('1', 0, 12);
        QCOMPARE(sentCount(), 0);
        tick();
        // This goes through at kNow + 2 although sounds were dropped at kNow and kNow + 1; had a
        // drop restarted the pause, it would be refused.
        m_role->Snd_PlayUserSound('1', 0, 12);
        QCOMPARE(taken("2SX2L2W").value(0).fields,
                 R"~("me", "<Applause> (Alt+1)", )~" + QString::number(kNow + 2) + ", 4660, 49, 3, 12");
        // A dropped sound reports nothing and does not start a new pause.
        QCOMPARE(m_window->calls.filter("Msg_").size(), 0);
        // The sound at kNow + 2 started a pause of its own, which two more seconds use up.
        tick(2);
        m_role->Snd_PlayUserSound('2', 0, 12);
        QCOMPARE(sentCount(), 1);
    }

    void labelsOfTheSounds()
    {
        // The index is the digit of the key, so the order of this list matters.
        const char* expected[] = {"<Fog Horn> (Alt+0)", "<Applause> (Alt+1)", "<Boathorn> (Alt+2)",
                                  "<Thunderclap> (Alt+3)", "<Bird> (Alt+4)", "<Yahoooo> (Alt+5)",
                                  "<Junglebird> (Alt+6)", "<Baby Cry> (Alt+7)", "<Laugh> (Alt+8)",
                                  "<Toilet flush> (Alt+9)"};
        m_role->m_nCurrentPermissions = 0x8;
        for (int k = 0; k < 10; ++k) {
            // Clearing the pause by hand lets all ten sounds go out without moving the clock.
            m_role->m_nSoundPause = 0;
            m_role->Snd_PlayUserSound('0' + k, 0, 1);
            const QList<Sent> got = taken("2SX2L2W");
            QCOMPARE(got.size(), 1);
            QVERIFY2(got[0].fields.startsWith(QString(R"("me", "%1", )").arg(expected[k])), qPrintable(got[0].fields));
        }
    }

    // Two unsits in a row block sitting for about ten seconds; one does not.
    void sitThrottle_data()
    {
        QTest::addColumn<uint>("permissions");
        QTest::addColumn<int>("unsits");
        QTest::addColumn<int>("wait");
        QTest::addColumn<bool>("sent");
        // The rows fit a counter that gains 10 per unsit up to 20, loses 1 per second and blocks
        // sitting above 10. Two unsits give 20: after 9 s it stands at 11 and refuses, after 10 s
        // at 10 and allows. A third unsit adds nothing, so 10 s are enough there too.
        QTest::newRow("one unsit, sit at once") << 0x2u << 1 << 0 << true;
        QTest::newRow("two unsits, sit at once") << 0x2u << 2 << 0 << false;
        QTest::newRow("two unsits, sit 5 s later") << 0x2u << 2 << 5 << false;
        QTest::newRow("two unsits, sit 9 s later") << 0x2u << 2 << 9 << false;
        QTest::newRow("two unsits, sit 10 s later") << 0x2u << 2 << 10 << true;
        QTest::newRow("three unsits cap at 20") << 0x2u << 3 << 10 << true;
        QTest::newRow("staff unsit freely") << 0x402u << 3 << 0 << true;
        // A refused unsit still counts.
        QTest::newRow("refused unsits count") << 0x0u << 2 << 0 << false;
    }

    void sitThrottle()
    {
        QFETCH(uint, permissions);
        QFETCH(int, unsits);
        QFETCH(int, wait);
        QFETCH(bool, sent);
        m_role->m_nCurrentPermissions = permissions;
        for (int i = 0; i < unsits; ++i)
            m_role->Snd_UnsitAtTable(12);
        // Unsitting needs 0x2 or 0x4 and is not throttled itself, so either all of the unsits went
        // out or none did.
        QCOMPARE(sentCount(), permissions & 0x6 ? unsits : 0);
        tick(wait);
        // The right to sit is added for this last step, so that in the row with no rights a
        // refusal can only come from the throttle.
        m_role->m_nCurrentPermissions = permissions | 0x2;
        m_role->Snd_SitAtTable(12, 1);
        QCOMPARE(sentCount(), sent ? 1 : 0);
    }

    // A line sent earns 600 s against the idle limit; other requests do not.
    void idleCounter_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<Call>("call");
        QTest::addColumn<int>("after");
        const Call chat = [](ZAN_LobbyComm& r) { r.Snd_Chat("hi", 0); };
        // The credit stops at zero: 250 less 600 gives 0, while 1000 gives 400 and 700 gives 100.
        QTest::newRow("chat from 250") << 250 << chat << 0;
        QTest::newRow("chat from 1000") << 1000 << chat << 400;
        QTest::newRow("table chat") << 700 << Call([](ZAN_LobbyComm& r) { r.Snd_TableChat("x", 0, 1); }) << 100;
        QTest::newRow("sound") << 700 << Call([](ZAN_LobbyComm& r) { r.Snd_PlayUserSound('1', 0, 1); }) << 100;
        QTest::newRow("game message") << 700 << Call([](ZAN_LobbyComm& r) { r.Snd_GameMessage(1, 2, 3, "", 0); })
                                      << 100;
        QTest::newRow("game message to one") << 700
                                             << Call([](ZAN_LobbyComm& r) { r.Snd_GameMessage2(9, 1, 2, 3, "", 0); })
                                             << 100;
        QTest::newRow("sit") << 700 << Call([](ZAN_LobbyComm& r) { r.Snd_SitAtTable(1, 1); }) << 100;
        QTest::newRow("unsit") << 700 << Call([](ZAN_LobbyComm& r) { r.Snd_UnsitAtTable(1); }) << 100;
        QTest::newRow("thumbs-up") << 700 << Call([](ZAN_LobbyComm& r) { r.Snd_ThumbsUpAtTable(1, 1); }) << 100;
        QTest::newRow("start") << 700 << Call([](ZAN_LobbyComm& r) { r.Snd_StartGameAtTable(1, 1); }) << 100;
        QTest::newRow("options do not count") << 700
                                              << Call([](ZAN_LobbyComm& r) { r.Snd_OptionsChanged(1, 1, 1, 1, 0); })
                                              << 700;
        // The call drops the rights itself just before chatting, because this test has no
        // permissions column. init() restores them for the next row.
        QTest::newRow("refused chat does not count") << 700 << Call([](ZAN_LobbyComm& r) {
            r.m_nCurrentPermissions = 0;
            r.Snd_Chat("hi", 0);
        }) << 700;
    }

    void idleCounter()
    {
        QFETCH(int, before);
        QFETCH(Call, call);
        QFETCH(int, after);
        // No tick runs between here and the comparison, so the call alone accounts for the change.
        m_role->m_nIdleCounter = before;
        call(*m_role);
        QCOMPARE(m_role->m_nIdleCounter, after);
    }

    // The every-second task, in its order: idle limit, table time-outs,
    // then the window's tick with the current date.
    void everySecondTask_data()
    {
        QTest::addColumn<uint>("permissions");
        QTest::addColumn<uint>("idleLimit");
        QTest::addColumn<uint>("tableLimit");
        QTest::addColumn<int>("idleBefore");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("idleAfter");
        // tick() moves the clock before it polls, so the window gets the second after kNow.
        const QString tick = QString("EverySecondTimerTick(%1)").arg(kNow + 1);
        // With an idle limit of 0 the counter does not move at all: 5 stays 5.
        QTest::newRow("no limits") << 0x1u << 0u << 0u << 5 << QStringList{tick} << 5;
        QTest::newRow("below the idle limit") << 0x1u << 600u << 0u << 5 << QStringList{tick} << 6;
        // The counter is raised before it is compared, so 599 becomes 600 and reaches the limit
        // within this same second.
        QTest::newRow("idle limit reached") << 0x1u << 600u << 0u << 599
                                            << QStringList{"Msg_NormalCloseWindow()", tick} << 600;
        // Asking the window to close does not reset the counter. It goes on to 701, and the
        // request is repeated.
        QTest::newRow("past the idle limit, asked again") << 0x1u << 600u << 0u << 700
                                                          << QStringList{"Msg_NormalCloseWindow()", tick} << 701;
        QTest::newRow("table limit") << 0x1u << 0u << 120u << 0 << QStringList{"CheckForTableTimeouts()", tick} << 0;
        QTest::newRow("both") << 0x1u << 600u << 120u << 599
                              << QStringList{"Msg_NormalCloseWindow()", "CheckForTableTimeouts()", tick} << 600;
        // The bit 0x40000000 switches off both limits and also stops the idle counter at 599; the
        // window's own tick still comes.
        QTest::newRow("exempt") << 0x40000001u << 600u << 120u << 599 << QStringList{tick} << 599;
    }

    void everySecondTask()
    {
        QFETCH(uint, permissions);
        QFETCH(uint, idleLimit);
        QFETCH(uint, tableLimit);
        QFETCH(int, idleBefore);
        QFETCH(QStringList, calls);
        QFETCH(int, idleAfter);
        m_role->m_nCurrentPermissions = permissions;
        m_role->m_nRoomIdleLimit = idleLimit;
        m_role->Set_TableInactivityTimer(tableLimit);
        m_role->m_nIdleCounter = idleBefore;
        tick();
        // The whole list is compared, so both an extra call and a changed order fail the row.
        QCOMPARE(m_window->calls, calls);
        QCOMPARE(m_role->m_nIdleCounter, idleAfter);
    }

    void invisibleEntryTakesRightsAway()
    {
        m_role->m_nLoginPermissions = 0xFFFFFFFF;
        m_role->RestrictInvisiblePermissions();
        // Starting from all bits set, the missing ones are 0x80008C0E. They include 0x8 for chat
        // and 0x2 and 0x4 for tables, which is why the sit and the chat below send nothing.
        QCOMPARE(m_role->m_nCurrentPermissions, 0x7FFF73F1u);
        m_role->Snd_SitAtTable(1, 1);
        m_role->Snd_Chat("hi", 0);
        QCOMPARE(sentCount(), 0);
        m_role->RestoreOriginalPermissions();
        QCOMPARE(m_role->m_nCurrentPermissions, 0xFFFFFFFFu);
        m_role->Snd_SitAtTable(1, 1);
        QCOMPARE(sentCount(), 1);
    }

    void deletingOnAMembersMachineIsNotOffered()
    {
        // Neither a member's id nor 0 as the destination leads to a request, even with all the
        // rights granted by init().
        m_role->Snd_DeleteFileFrom(8, 99, "a.txt");
        m_role->Snd_DeleteFileFrom(8, 0, "a.txt");
        QCOMPARE(sentCount(), 0);
    }

    void ignorersList()
    {
        const uint32_t ids[] = {5, 6, 7};
        m_role->Set_Ignorers(ids, 3);
        QCOMPARE(LobbyRecorder::ids(int(m_role->Get_NumIgnorers()), m_role->Get_Ignorers()), QString("[5, 6, 7]"));
        // A count of 0 clears the list whatever the pointer says, and afterwards the getter
        // answers null instead of an empty array.
        m_role->Set_Ignorers(ids, 0);
        QCOMPARE(m_role->Get_NumIgnorers(), 0u);
        QVERIFY(!m_role->Get_Ignorers());
    }

    // A directory entry for this member is described by the window, with
    // the file's full path; the description goes back to the window.
    void directoryEntry_data()
    {
        QTest::addColumn<uint>("to");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<bool>("named");
        QTest::addColumn<QStringList>("calls");
        // The recipient 0 stands for this member, just as his own id does. An entry without a name
        // skips the path and the description, and is passed on with size 0 although 4096 was
        // given.
        QTest::newRow("own, without a name") << 0u << "/d" << false
                                             << QStringList{R"(OnGetDirectory(8, "music", 2, null, null, 0))"};
        // The order is part of the rule: ask for the path, get the description for the joined
        // path, hand both to the window, and only then give the description's memory back.
        QTest::newRow("own, joined with a slash")
            << 0u << "/d" << true
            << QStringList{"OnSetFileTransferPath(8)", R"(OnGetDescription(8, "/d/a.mp3"))",
                           R"(OnGetDirectory(8, "music", 2, "a.mp3", "about", 4096))", "OnFreeMemory(8)"};
        // A directory that already ends with a slash gets no second one, so the path is again
        // /d/a.mp3.
        QTest::newRow("own id, directory ends with a slash")
            << kOwnId << "/d/" << true
            << QStringList{"OnSetFileTransferPath(8)", R"(OnGetDescription(8, "/d/a.mp3"))",
                           R"(OnGetDirectory(8, "music", 2, "a.mp3", "about", 4096))", "OnFreeMemory(8)"};
        QTest::newRow("another member's") << 99u << "/d" << true << QStringList{};
    }

    void directoryEntry()
    {
        QFETCH(uint, to);
        QFETCH(QString, directory);
        QFETCH(bool, named);
        QFETCH(QStringList, calls);
        const QByteArray dir = directory.toLatin1();
        // The named byte array outlives the call below, so the pointer stays valid for as long as
        // the role may read it.
        m_window->transferPath = dir.constData();
        m_role->Process_GetDirectoryEntry(8, to, 2, "music", named ? "a.mp3" : nullptr, 4096);
        // For another member only the directory calls are compared with the empty list; other
        // calls to the window are left open.
        if (to != 0 && to != kOwnId) // the engine answers that member; this window lists nothing
            QCOMPARE(m_window->calls.filter("OnGetDirectory"), calls);
        else
            QCOMPARE(m_window->calls, calls);
        // Every description the window handed out must have come back to it, and in rows that ask
        // for none both sides stay equal as well.
        QCOMPARE(m_window->memoryBack, m_window->descriptionsOut);
    }

    void filePathOfATransfer()
    {
        m_window->transferPath = "/x";
        // Wrapping both sides in QByteArray compares the characters and not the addresses.
        QCOMPARE(QByteArray(m_role->HandleSetFilePath(true, 5)), QByteArray("/x"));
        QCOMPARE(m_window->calls, QStringList{"OnSetFileTransferPath(5)"});
        m_window->calls.clear();
        // Request 0 is the client role's own answer; the window is not asked.
        m_role->HandleSetFilePath(false, 0);
        QCOMPARE(m_window->calls, QStringList());
    }
};

// The guiless main runs the tests with a QCoreApplication, so no display is needed. The moc
// include must follow the class, because a Q_OBJECT class defined in a .cpp file needs its
// generated code compiled in the same unit.
QTEST_GUILESS_MAIN(TestLobbyComm)
#include "tst_lobbycomm.moc"
