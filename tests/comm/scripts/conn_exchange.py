"""A connection slot and the peer exchange packets both ways. Every client
packet is checked against the chain and its acknowledgement (the default
policy fails the run on any fault); the peer's packets arrive split into
small pieces, merged into one write, and one of them long enough to take
several reads."""

from zanpeer import cmd_from_signature, cmd_simple
from zanpeer.names import EngineCmd

LONG = bytes(range(256)) * 80


def run(peer):
    conn = peer.accept(timeout=5)
    # Alive heartbeats the client sends while the long packet trickles in.
    conn.skip(EngineCmd.Heartbeat)
    for i in range(10):
        got = conn.expect(commands=[0x500], timeout=5)
        if got.get(0x500, "SL") != ["client", i]:
            peer.fail("client packet %d carried %r" % (i, got.get(0x500, "SL")))
    conn.send(conn.packet(commands=[cmd_from_signature(0x501, "SL", "peer", 0)]), split=7)
    conn.send(*[conn.packet(commands=[cmd_from_signature(0x501, "SL", "peer", i)]) for i in (1, 2, 3)],
              merge=True, split=40)
    conn.send(conn.packet(commands=[cmd_from_signature(0x502, "B", LONG)]), split=1500, delay=0.02)
    conn.expect(commands=[0x503], timeout=5)
    if conn.chain.unacked:
        peer.fail("the client's last packet left %d of ours unacknowledged" % len(conn.chain.unacked))
    conn.send(conn.packet(commands=[cmd_simple(0x504)]))
    conn.expect_closed(timeout=5)
