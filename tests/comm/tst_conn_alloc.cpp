// The connection slot when memory runs out. This executable is linked with
// realloc and calloc wrapped (see CMakeLists.txt), so a test can make the
// next allocations of the library fail.

#include "connfixture.h"
#include "fakeclock.h"
#include "logcapture.h"
#include "memorytransport.h"

#include <QtTest>

#include <cstddef>

namespace {
// Each counter is the number of coming calls that fail, not a flag: at 1 the next call gets a null
// pointer and the one after it is served again. Zero leaves the allocator alone.
int g_failReallocs = 0;
int g_failCallocs = 0;
}

extern "C" {
void* __real_realloc(void* p, size_t size);
void* __real_calloc(size_t count, size_t size);

// The linker sends the calls to realloc here and keeps the real one reachable under the __real_
// name; this needs the unmangled names that extern "C" gives.
void* __wrap_realloc(void* p, size_t size)
{
    if (g_failReallocs > 0) {
        --g_failReallocs;
        // The old block is left as it is, as with a true failure of realloc: it is still valid and
        // still belongs to the caller.
        return nullptr;
    }
    return __real_realloc(p, size);
}

void* __wrap_calloc(size_t count, size_t size)
{
    if (g_failCallocs > 0) {
        --g_failCallocs;
        return nullptr;
    }
    return __real_calloc(count, size);
}
}

// Each test prepares its slot with memory available, arms one counter right before the call under
// test, and then checks the return value, the log and what the slot still holds. Arming earlier
// would spend the failure on the preparation.
class TestConnAlloc : public QObject
{
    Q_OBJECT

private:
    FakeClock* m_clock = nullptr;
    ConnTestBed m_bed;
    RecordingEngine* m_engine = nullptr;
    MemoryWire* m_wire = nullptr;
    ZAN_Conn* m_conn = nullptr;

private slots:
    void init()
    {
        g_failReallocs = 0;
        g_failCallocs = 0;
        m_clock = new FakeClock(1765500000);
        QVERIFY(m_bed.setUp(1));
        m_engine = m_bed.engine;
        m_conn = m_bed.conn;
        // The wire stays the test's own and outlives the slot's teardown, so its released flag can
        // still be read when the connection has given up its transport.
        m_wire = new MemoryWire;
        m_conn->m_pSocket = new MemoryTransport(m_wire);
    }

    void cleanup()
    {
        // A test that stopped at a failed check may leave a counter armed, and the teardown would
        // then run into the failure.
        g_failReallocs = 0;
        g_failCallocs = 0;
        // The counts are taken here but compared last: a failed QCOMPARE returns at once and would
        // skip the deletes.
        const ConnTestBed::Outstanding left = m_bed.tearDown();
        m_engine = nullptr;
        m_conn = nullptr;
        delete m_wire;
        delete m_clock;
        QCOMPARE(left.buffers, 0u);
        QCOMPARE(left.packets, 0u);
    }

    // A receive that cannot get its memory gives the stream up instead of
    // waiting on it for ever; the connection goes on to the reconnection.
    void receiveWithoutMemoryGivesUpTheStream_data()
    {
        QTest::addColumn<bool>("growth"); // else the receive buffer itself
        QTest::newRow("no receive buffer") << false;
        QTest::newRow("no room for a long packet") << true;
    }

    void receiveWithoutMemoryGivesUpTheStream()
    {
        QFETCH(bool, growth);
        LogCapture log;
        PeerSim peer;
        PeerSim::Shape shape;
        // The size picks the allocation that is hit: 200 bytes with calloc failing stops at the
        // receive buffer itself, 5000 bytes with realloc failing stops when that buffer has to
        // grow.
        shape.totalSize = growth ? 5000 : 200;
        m_wire->deliver(peer.next(shape));
        if (growth)
            g_failReallocs = 1;
        else
            g_failCallocs = 1;
        QCOMPARE(m_conn->ReceivePackedPacket(), -2);
        QVERIFY(log.contains("***Error - Can't Reallocate ZAN_Buffer in ReceiveBuffer\n"));
        QCOMPARE(m_conn->m_nState, -2);
        QCOMPARE(ZAN_Comm_Api::m_LostConnections, 1);
        QVERIFY(m_wire->released);
        QVERIFY(!m_conn->m_pReceiveBuffer);
    }

    void idSetWithoutMemoryIsEmptied_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");
        QTest::newRow("AddFriend") << "AddFriend" << "***Error!!! - Unable to reallocate memory in AddFriend!\n";
        QTest::newRow("AddBlocked") << "AddBlocked" << "***Error!!! - Unable to reallocate memory in AddBlocked!\n";
        QTest::newRow("AddConvo") << "AddConvo" << "***Error!!! - Unable to reallocate memory in AddConvo!\n";
        QTest::newRow("RemoveFriend") << "RemoveFriend"
                                      << "***Error!!! - Unable to reallocate memory in RemoveFriend!\n";
        QTest::newRow("RemoveBlocked") << "RemoveBlocked"
                                       << "***Error!!! - Unable to reallocate memory in RemoveFriend!\n";
        QTest::newRow("RemoveConvo") << "RemoveConvo"
                                     << "***Error!!! - Unable to reallocate memory in RemoveConvo!\n";
    }

    void idSetWithoutMemoryIsEmptied()
    {
        QFETCH(QString, operation);
        QFETCH(QString, message);
        LogCapture log;
        // Three ids in each set, nine in all.
        for (uint32_t id : {1u, 2u, 3u}) {
            m_conn->AddFriend(id);
            m_conn->AddBlocked(id);
            m_conn->AddConvo(id);
        }
        g_failReallocs = 1;
        bool done = false;
        // No set here can reach 99, so a count that was never read cannot pass for an emptied set.
        uint32_t left = 99;
        if (operation == "AddFriend") {
            done = m_conn->AddFriend(4);
            left = m_conn->m_nNumFriends;
        } else if (operation == "AddBlocked") {
            done = m_conn->AddBlocked(4);
            left = m_conn->m_nNumBlocked;
        } else if (operation == "AddConvo") {
            done = m_conn->AddConvo(4);
            left = m_conn->m_nNumConvos;
        } else if (operation == "RemoveFriend") {
            done = m_conn->RemoveFriend(2);
            left = m_conn->m_nNumFriends;
        } else if (operation == "RemoveBlocked") {
            done = m_conn->RemoveBlocked(2);
            left = m_conn->m_nNumBlocked;
        } else {
            done = m_conn->RemoveConvo(2);
            left = m_conn->m_nNumConvos;
        }
        QVERIFY(!done);
        // The failed set loses its three old ids as well; it does not fall back to its former
        // content.
        QCOMPARE(left, 0u);
        QVERIFY(log.contains(message));
        // The other sets are untouched.
        const uint32_t total = m_conn->m_nNumFriends + m_conn->m_nNumBlocked + m_conn->m_nNumConvos;
        // Nine ids less the three of the emptied set.
        QCOMPARE(total, 6u);
    }
};

QTEST_GUILESS_MAIN(TestConnAlloc)
#include "tst_conn_alloc.moc"
