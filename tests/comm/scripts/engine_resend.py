"""The peer asks a logged-in client for a resend after taking 0x310: the
client sends 0x311 and 0x312 again, in order, chained on from 0x310, and
its next new packet chains on without a break. A resend request when
everything is acknowledged gets an ACK-only packet."""

from zanpeer import ACK, cmd_simple
from zanpeer.server import expect_after_hellos, expect_login, grant_login, handshake
from zanpeer.names import EngineCmd

USER_ID = 0x00012345
# Any data from the server (the test reads no items of it): the client
# takes it, then everything is acknowledged.
PEER_DATA = 0x403


def run(peer):
    conn = peer.accept(timeout=10)
    handshake(conn)
    # The client acknowledges the handshake right behind its login, so
    # the skip must be in place before the login is read.
    conn.skip(EngineCmd.Ack)
    _, login = expect_login(conn)
    grant_login(conn, login["nick"], USER_ID)
    kept = expect_after_hellos(conn, commands=[0x310]).packet.signature()
    conn.expect(commands=[0x311])
    conn.expect(commands=[0x312])
    conn.chain.recv_sig = kept
    conn.send_nack()
    conn.expect(commands=[0x311])
    conn.expect(commands=[0x312])
    conn.expect(commands=[0x313])
    # Acknowledges everything, then asks again: nothing is left to resend.
    conn.send(conn.packet(commands=[cmd_simple(PEER_DATA)]))
    conn.send_nack()
    conn.expect(commands=[], negots=[ACK])
    conn.expect(commands=[0x314])
    if conn.chain_breaks:
        peer.fail("chain breaks: %s" % conn.chain_breaks)
    conn.expect(commands=[EngineCmd.Goodbye])
    conn.expect_closed(timeout=10)
