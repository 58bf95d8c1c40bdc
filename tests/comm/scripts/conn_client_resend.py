"""The peer asks the client for a resend after taking 0x520, as if 0x521
had arrived damaged. The client sends 0x521 and 0x522 again, chained on
from 0x520, and its next new packet must chain on from the resent ones:
a packet number used twice is a chain break, which fails the run."""

from zanpeer import cmd_simple


def run(peer):
    conn = peer.accept(timeout=5)
    # From the packet itself: the peer's reader may have taken 0x521 already.
    kept = conn.expect(commands=[0x520], timeout=5).packet.signature()
    conn.expect(commands=[0x521], timeout=5)
    conn.expect(commands=[0x522], timeout=5)
    # Forget the last two, as a server that dropped them would, and ask.
    conn.chain.recv_sig = kept
    conn.send_nack()
    conn.expect(commands=[0x521], timeout=5)
    conn.expect(commands=[0x522], timeout=5)
    conn.expect(commands=[0x523], timeout=5)
    conn.send(conn.packet(commands=[cmd_simple(0x524)]))
    conn.expect_closed(timeout=5)
