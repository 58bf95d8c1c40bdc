"""Loopback self-test: reassembly of split and merged client writes, split
and merged peer writes, and the chain fields of both sides."""

from zanpeer import cmd_from_signature, cmd_simple
from zanpeer.names import ServerCmd


def run(peer):
    conn = peer.accept(timeout=5)
    first = conn.expect(commands=[ServerCmd.WhereIs])
    if first.get(ServerCmd.WhereIs, "SL") != ["ab", 7]:
        peer.fail("command 0x215 carried %r" % (first.get(ServerCmd.WhereIs, "SL"),))
    conn.expect(commands=[0x216])
    conn.expect(commands=[0x217])

    split = int(peer.args.get("split", 7))
    conn.send(conn.packet(commands=[cmd_from_signature(0x300, "2SL", "hello", "world", 42)]), split=split)
    conn.send(conn.packet(commands=[cmd_simple(0x301)]), conn.packet(commands=[cmd_simple(0x302)]), merge=True)
    conn.send(conn.packet(commands=[cmd_simple(0x303)]), conn.packet(commands=[cmd_simple(0x304)]),
              merge=True, split=50)

    conn.expect(commands=[0x305])
    if conn.chain.unacked:
        peer.fail("the client acknowledged the last packet, %d still kept" % len(conn.chain.unacked))
    conn.expect_closed(timeout=5)
