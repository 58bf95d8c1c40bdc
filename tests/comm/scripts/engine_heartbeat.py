"""Heartbeats at the interval the server gives (1 s): the peer answers the
first ones, then falls silent; the client keeps sending one a second
and then gives the connection up (closes its socket)."""

from zanpeer import cmd_simple
from zanpeer.server import collect_until_closed, expect_login, grant_login, handshake
from zanpeer.names import EngineCmd

USER_ID = 0x00012345


def run(peer):
    answered = int(peer.args.get("answered", "3"))
    conn = peer.accept(timeout=10)
    handshake(conn, interval=1)
    # The client acknowledges the handshake right behind its login, so
    # the skip must be in place before the login is read.
    conn.skip(EngineCmd.Ack)
    _, login = expect_login(conn)
    grant_login(conn, login["nick"], USER_ID)
    beats = []
    while len(beats) < answered:
        r = conn.expect(commands=[EngineCmd.Heartbeat], timeout=20)
        beats.append(r.packet.date)
        conn.send(conn.packet(commands=[cmd_simple(EngineCmd.Ack)]))
    silent = collect_until_closed(conn, timeout=30)
    if any(r.numbers != [EngineCmd.Heartbeat] for r in silent):
        peer.fail("expected only heartbeats while silent, got %s" % [r.summary() for r in silent])
    peer.note("heartbeats", answered=beats, unanswered=[r.packet.date for r in silent])
