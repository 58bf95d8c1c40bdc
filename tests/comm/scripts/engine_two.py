"""Two engines of one program (lobby and friends) log in over two
connections. The lobby's engine goes (goodbye, close); the friends
engine must still be able to send."""

from zanpeer.server import expect_after_hellos, expect_login, grant_login, handshake
from zanpeer.names import EngineCmd

IDS = {"lobby": 0x00011111, "friends": 0x00022222}


def run(peer):
    conns = [peer.accept(timeout=10), peer.accept(timeout=10)]
    by_nick = {}
    for conn in conns:
        handshake(conn)
        # The client acknowledges the handshake right behind its login, so
        # the skip must be in place before the login is read.
        conn.skip(EngineCmd.Ack)
    for conn in conns:
        _, login = expect_login(conn)
        by_nick[login["nick"]] = conn
        grant_login(conn, login["nick"], IDS[login["nick"]])
    if sorted(by_nick) != ["friends", "lobby"]:
        peer.fail("logins from %s" % sorted(by_nick))
    lobby, friends = by_nick["lobby"], by_nick["friends"]
    expect_after_hellos(lobby, commands=[EngineCmd.Goodbye], timeout=20)
    lobby.expect_closed(timeout=10)
    friends.expect(commands=[0x320], timeout=20)
    friends.expect(commands=[EngineCmd.Goodbye], timeout=20)
    friends.expect_closed(timeout=10)
