"""The peer breaks its own chain (fault=chain) or damages a packet on the
way (fault=checksum). The client must drop it, ask once for a resend, drop
the packet that follows it without asking again, and take the resent
packets in order."""

from zanpeer import NACK, WRONG, cmd_simple


def run(peer):
    conn = peer.accept(timeout=5)
    conn.send(conn.packet(commands=[cmd_simple(0x510)]))
    if peer.args.get("fault") == "checksum":
        conn.corrupt_next(byte=-6)
    else:
        conn.break_next(last_crc=WRONG)
    conn.send(conn.packet(commands=[cmd_simple(0x511)]))
    conn.send(conn.packet(commands=[cmd_simple(0x512)]))
    conn.expect(negots=[NACK], timeout=5)
    conn.resend_unacked()
    conn.expect(commands=[0x513], timeout=5)
    conn.send(conn.packet(commands=[cmd_simple(0x514)]))
    conn.expect_closed(timeout=5)
