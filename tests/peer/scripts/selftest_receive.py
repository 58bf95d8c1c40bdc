"""Loopback self-test: take `count` packets of any content under the given
policies, optionally after sending one packet, then wait for the close.

Arguments: count (1), chain and integrity policies ("fail"), send_first (0).
"""

from zanpeer import cmd_simple


def run(peer):
    conn = peer.accept(timeout=5)
    conn.policy(chain=peer.args.get("chain", "fail"), integrity=peer.args.get("integrity", "fail"))
    if int(peer.args.get("send_first", 0)):
        conn.send(conn.packet(commands=[cmd_simple(0x400)]))
    for _ in range(int(peer.args.get("count", 1))):
        conn.expect(timeout=5)
    conn.expect_closed(timeout=5)
