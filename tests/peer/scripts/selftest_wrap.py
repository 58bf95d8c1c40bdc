"""Loopback self-test: packet numbers run to 65533 and wrap to 1, on both sides."""

from zanpeer import cmd_simple


def run(peer):
    conn = peer.accept(timeout=5)
    conn.chain.next_pac_num = 65533
    conn.expect(commands=[0x40])
    conn.expect(commands=[0x41])
    conn.send(conn.packet(commands=[cmd_simple(0x50)]), conn.packet(commands=[cmd_simple(0x51)]))
    conn.expect_closed(timeout=5)
