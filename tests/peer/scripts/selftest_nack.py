"""Loopback self-test: a client packet out of chain is dropped and answered
with one NACK, as the server does; the resent packet is then accepted."""

from zanpeer import NACK, cmd_simple
from zanpeer.names import EngineCmd


def run(peer):
    conn = peer.accept(timeout=5)
    conn.policy(chain="nack")
    conn.expect(commands=[EngineCmd.Disconnect])
    # The out-of-chain packet 0x11 never reaches the script. The client's own
    # NACK after it chains to 0x11, but a negot-only packet is never a break.
    conn.expect(negots=[NACK])
    conn.expect(commands=[EngineCmd.AmNowInLobby])
    if len(conn.chain_breaks) != 1:
        peer.fail("expected one chain break, saw %r" % (conn.chain_breaks,))
    conn.send(conn.packet(commands=[cmd_simple(0x13)]))
    conn.expect_closed(timeout=5)
