"""Two engines of one program log in over two connections and both stop in
the same turn, each with a packet from the server it has not read: once
each says it is about to stop (0x302), the peer sends it one more packet
(0x300). Both goodbyes (4) must reach the peer and both connections must
close cleanly (a reset shows in the record as a read error)."""

from zanpeer import cmd_from_signature
from zanpeer.server import expect_login, grant_login, handshake
from zanpeer.names import EngineCmd

IDS = {"lobby": 0x00011111, "friends": 0x00022222}


def run(peer):
    conns = [peer.accept(timeout=10), peer.accept(timeout=10)]
    for conn in conns:
        handshake(conn)
        # The client acknowledges the handshake right behind its login, so
        # the skip must be in place before the login is read.
        conn.skip(EngineCmd.Ack)
    for conn in conns:
        _, login = expect_login(conn)
        grant_login(conn, login["nick"], IDS[login["nick"]])
    for conn in conns:
        conn.expect(commands=[0x302], timeout=20)
        conn.send(conn.packet(commands=[cmd_from_signature(0x300, "BL", b"x" * 2000, 1)]))
    for conn in conns:
        while True:
            r = conn.recv(timeout=20, what="the goodbye")
            if EngineCmd.Goodbye in r.numbers:
                break
        conn.expect_closed(timeout=10)
    peer.note("goodbyes", count=len(conns))
